// The application shell: sidebar, title bar, tab bar, header, the
// administrator warning and the page; navigation, search, shortcuts and the
// background work of the main window.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { hayModalAbierto } from "../componentes/dialogo";
import { leerPreferencias } from "../preferencias";
import { comandos } from "../servicios/comandos";
import { Buscador } from "./buscador";
import { programarTrabajos, type TrabajoDeFondo } from "./fondo";
import { BarraTitulo } from "./barra";
import { GuiaNovedades, useNovedades } from "../actualizacion/guia-dialogo";
import { Lateral, type CuentaWindows } from "./lateral";
import { BarraPestanas } from "./pestanas";
import {
  MEMORIA_VACIA,
  clicMenu,
  guardarContraido,
  guardarUltima,
  leerContraido,
  leerUltima,
  menuDePagina,
  paginaInicial,
  recordar,
  type Memoria,
} from "./navegacion";
import { COMPONENTES } from "./paginas";
import { AvisoReportes } from "../paginas/reportes/aviso";
import { pagina, type IdMenu } from "./tabla";
import type { ItemNombrado } from "./buscar";

export const AVISO_ADMIN =
  "La app está abierta sin permisos de administrador: crear puntos de restauración y algunas desinstalaciones no van a funcionar.";

export interface PropsShell {
  // The chosen user name of the account context (null: not known yet).
  usuario?: string | null;
  // The pages' named items for the search (tweaks, services, network).
  items?: readonly ItemNombrado[];
  // Background jobs of the pages (the review, the cloud backup, trackers).
  trabajos?: readonly TrabajoDeFondo[];
  // What is drawn over the shell with its navigation (the first-steps assistant).
  encima?: (ir: (id: string) => void) => ReactNode;
}

// The chosen user name, as the account context gives it to the shell.
export const ContextoUsuario = createContext<string | null>(null);

const sinModificadores = (e: KeyboardEvent) => (e.ctrlKey || e.metaKey) && !e.shiftKey && !e.altKey;

export function Shell(props: PropsShell) {
  const [actual, setActual] = useState(() => paginaInicial(leerPreferencias(), leerUltima()));
  const [memoria, setMemoria] = useState<Memoria>(() => recordar(MEMORIA_VACIA, actual));
  const [abierto, setAbierto] = useState<IdMenu | null>(() => menuDePagina(actual));
  const [contraido, setContraido] = useState(leerContraido);
  const [buscando, setBuscando] = useState(false);
  const [admin, setAdmin] = useState<boolean | null>(null);
  const [cuenta, setCuenta] = useState<CuentaWindows | "fallo" | null>(null);
  const contenido = useRef<HTMLElement>(null);
  const novedades = useNovedades();
  const usuarioCuenta = useContext(ContextoUsuario);

  const ir = useCallback((id: string) => {
    if (!pagina(id)) return;
    setActual(id);
    setMemoria((m) => recordar(m, id));
    const menu = menuDePagina(id);
    if (menu) setAbierto(menu);
  }, []);

  useEffect(() => {
    guardarUltima(actual);
    contenido.current?.scrollTo?.({ top: 0 });
  }, [actual]);

  useEffect(() => {
    let vigente = true;
    comandos.esAdmin().then(
      (v) => vigente && setAdmin(v === true),
      () => vigente && setAdmin(false),
    );
    comandos.usuario().then(
      (v) => {
        if (!vigente) return;
        const u = (v ?? {}) as { nombre?: unknown; foto?: unknown };
        setCuenta({ nombre: typeof u.nombre === "string" ? u.nombre : "", foto: typeof u.foto === "string" ? u.foto : null });
      },
      () => vigente && setCuenta("fallo"),
    );
    return () => {
      vigente = false;
    };
  }, []);

  const alternarMenu = useCallback(() => {
    setContraido((c) => {
      guardarContraido(!c);
      return !c;
    });
  }, []);

  useEffect(() => {
    const tecla = (e: KeyboardEvent) => {
      if (!sinModificadores(e)) return;
      const k = e.key.toLowerCase();
      if (k === "k") {
        e.preventDefault();
        if (!hayModalAbierto()) setBuscando(true);
      } else if (k === "b") {
        e.preventDefault();
        alternarMenu();
      }
    };
    window.addEventListener("keydown", tecla);
    return () => window.removeEventListener("keydown", tecla);
  }, [alternarMenu]);

  const trabajos = props.trabajos;
  useEffect(() => (trabajos && trabajos.length > 0 ? programarTrabajos(trabajos) : undefined), [trabajos]);

  const entrada = pagina(actual)!;
  const Componente = COMPONENTES[actual];
  const estadoMenu = useMemo(() => ({ actual, abierto, contraido, memoria }), [actual, abierto, contraido, memoria]);

  return (
    <div className={`shell${contraido ? " contraido" : ""}`}>
      <Lateral
        actual={actual}
        abierto={abierto}
        contraido={contraido}
        memoria={memoria}
        usuario={props.usuario ?? usuarioCuenta}
        cuenta={cuenta}
        onIr={ir}
        onMenu={(m) => {
          const r = clicMenu(estadoMenu, m);
          setAbierto(r.abierto);
          if (r.ir) ir(r.ir);
        }}
        onAlternar={alternarMenu}
      />
      <div className="columna">
        <BarraTitulo onBuscar={() => setBuscando(true)} onGuia={novedades.abrir} puntoGuia={novedades.punto} />
        {entrada.grupo && <BarraPestanas actual={actual} memoria={memoria} onIr={ir} />}
        <main className="contenido" ref={contenido}>
          {admin === false && (
            <p role="note" className="aviso-admin">
              {AVISO_ADMIN}
            </p>
          )}
          {actual !== "inicio" && (
            <header className={`encabezado${entrada.grupo ? " chico" : ""}`}>
              <entrada.icono size={entrada.grupo ? 18 : 22} aria-hidden="true" />
              <div>
                <h1>{entrada.titulo}</h1>
                <p className="bajada">{entrada.bajada}</p>
              </div>
            </header>
          )}
          {Componente ? <Componente ir={ir} /> : null}
        </main>
      </div>
      <GuiaNovedades estado={novedades} onIr={ir} />
      <AvisoReportes />
      <Buscador abierto={buscando} items={props.items ?? []} onCerrar={() => setBuscando(false)} onIr={(id) => (setBuscando(false), ir(id))} />
      {props.encima?.(ir)}
    </div>
  );
}
