// What each page id of the page table draws.
import { type ComponentType } from "react";
import { PaginaCuenta } from "../cuenta";
import { Configuracion } from "../paginas/configuracion";
import { Competitivo } from "../paginas/competitivo/pagina";
import "../paginas/herramientas-comun.css";
import { InicioWindows } from "../paginas/inicio-windows/pagina";
import { Descargas } from "../paginas/descargas/pagina";
import { Energia } from "../paginas/energia/pagina";
import { Fps } from "../paginas/fps/pagina";
import { Herramientas } from "../paginas/herramientas/pagina";
import { Desinstalador } from "../paginas/desinstalador/pagina";
import { Inicio } from "../paginas/inicio/pagina";
import { Ajustes } from "../paginas/ajustes";
import { Guardian } from "../paginas/guardian";
import { Red } from "../paginas/red";
import { Restauracion } from "../paginas/restauracion";
import { Revision } from "../paginas/revision/revision";
import { Servicios } from "../paginas/servicios";
import { PerfilesJuego } from "../paginas/juegos/pagina";
import { Perfil } from "../paginas/perfil/pagina";
import { Superposicion } from "../paginas/superposicion/pagina";
import { DeadlockBuilds } from "../deadlock/builds";
import { DeadlockCounters } from "../deadlock/counters-pagina";
import { DeadlockJugadores } from "../deadlock/jugadores";
import { DeadlockPartidas } from "../deadlock/partidas";
import { Jugadores } from "../cs2/jugadores";
import { Partidas } from "../cs2/partidas";
import { Reportados } from "../cs2/reportados";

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
  jugadores: Jugadores,
  partidas: Partidas,
  reportados: Reportados,
  juegos: PerfilesJuego,
  perfil: Perfil,
  competitivo: Competitivo,
  superposicion: Superposicion,
  fps: Fps,
  deadlockJugadores: DeadlockJugadores,
  deadlockPartidas: DeadlockPartidas,
  deadlockBuilds: DeadlockBuilds,
  deadlockCounters: DeadlockCounters,
};
