// What each page id draws. A page that is not built yet shows the frame
// with the answer of the command it will read: its failure text, or nothing.
import { Construction } from "lucide-react";
import { useEffect, useState, type ComponentType } from "react";
import { LineaMensaje, type Mensaje } from "../componentes/controles";
import { PaginaCuenta } from "../cuenta";
import { Configuracion } from "../paginas/configuracion";
import "../paginas/herramientas-comun.css";
import { InicioWindows } from "../paginas/inicio-windows/pagina";
import { Descargas } from "../paginas/descargas/pagina";
import { Energia } from "../paginas/energia/pagina";
import { Herramientas } from "../paginas/herramientas/pagina";
import { Desinstalador } from "../paginas/desinstalador/pagina";
import { Inicio } from "../paginas/inicio/pagina";
import { Ajustes } from "../paginas/ajustes";
import { Guardian } from "../paginas/guardian";
import { Red } from "../paginas/red";
import { Restauracion } from "../paginas/restauracion";
import { Revision } from "../paginas/revision/revision";
import { Servicios } from "../paginas/servicios";
import { DeadlockBuilds } from "../deadlock/builds";
import { DeadlockCounters } from "../deadlock/counters-pagina";
import { DeadlockJugadores } from "../deadlock/jugadores";
import { DeadlockPartidas } from "../deadlock/partidas";
import { comandos, textoDeFallo } from "../servicios/comandos";
import { pagina } from "./tabla";

export interface PropsPagina {
  ir: (id: string) => void;
}

export const COMPONENTES: Partial<Record<string, ComponentType<PropsPagina>>> = {
  configuracion: Configuracion,
  cuenta: PaginaCuenta,
  inicioWindows: InicioWindows,
  descargas: Descargas,
  energia: Energia,
  herramientas: Herramientas,
  desinstalador: Desinstalador,
  inicio: Inicio,
  revision: Revision,
  ajustes: Ajustes,
  servicios: Servicios,
  red: Red,
  guardian: Guardian,
  restauracion: Restauracion,
  deadlockJugadores: DeadlockJugadores,
  deadlockPartidas: DeadlockPartidas,
  deadlockBuilds: DeadlockBuilds,
  deadlockCounters: DeadlockCounters,
};

// The command each page reads first once it is built.
export const LECTURAS: Partial<Record<string, () => Promise<unknown>>> = {
  inicio: () => comandos.datosPc(),
  revision: () => comandos.revisionDatos(),
  ajustes: () => comandos.ajustesEstado(),
  servicios: () => comandos.serviciosEstado([]),
  red: () => comandos.redEstado(),
  energia: () => comandos.energiaListar(),
  inicioWindows: () => comandos.inicioListar(),
  herramientas: () => comandos.ramEstado(),
  descargas: () => comandos.descargasEstado(),
  desinstalador: () => comandos.appsListar(),
  guardian: () => comandos.guardianEstado(),
  restauracion: () => comandos.restauracionEstado(),
  competitivo: () => comandos.competitivoEstado(),
  superposicion: () => comandos.superposicionLeer(),
  fps: () => comandos.fpsMediciones(),
  juegos: () => comandos.juegos([]),
  perfil: () => comandos.horasLeer(),
};

export function EnConstruccion(props: { id: string }) {
  const p = pagina(props.id);
  const [mensaje, setMensaje] = useState<Mensaje>(null);
  useEffect(() => {
    setMensaje(null);
    const leer = LECTURAS[props.id];
    if (!leer) return;
    let vigente = true;
    leer().then(
      () => {},
      (e) => vigente && setMensaje({ texto: textoDeFallo(e), error: true }),
    );
    return () => {
      vigente = false;
    };
  }, [props.id]);
  const Icono = p?.icono ?? Construction;
  return (
    <div className="pagina en-construccion">
      <div className="en-construccion-cuerpo">
        <Icono size={40} aria-hidden="true" />
        <span className="chip">En construcción</span>
        <p>{(p?.titulo ?? props.id) + " llega en las próximas versiones."}</p>
      </div>
      <LineaMensaje mensaje={mensaje} />
    </div>
  );
}
