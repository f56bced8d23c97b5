// The sidebar: brand, collapse toggle, top-level pages, the five menus and
// the account box with its small menu.
import { ChevronDown, PanelLeftClose, PanelLeftOpen } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Consejo } from "../componentes/controles";
import { destinoGrupo, menuDePagina, type Memoria } from "./navegacion";
import { GRUPOS, MENUS, PAGINAS, pagina, paginasDeGrupo, type IdMenu, type Menu } from "./tabla";

export interface CuentaWindows {
  nombre: string;
  foto: string | null;
}

interface Props {
  actual: string;
  abierto: IdMenu | null;
  contraido: boolean;
  memoria: Memoria;
  usuario: string | null;
  cuenta: CuentaWindows | "fallo" | null;
  onIr: (id: string) => void;
  onMenu: (m: IdMenu) => void;
  onAlternar: () => void;
}

export function nombreCuenta(usuario: string | null, cuenta: CuentaWindows | "fallo" | null): string {
  if (usuario) return usuario;
  if (cuenta === "fallo") return "Invitado";
  if (cuenta === null) return "…";
  return cuenta.nombre || "…";
}

export function inicial(nombre: string): string {
  const c = Array.from(nombre.trim())[0];
  return c && nombre !== "…" && nombre !== "Invitado" ? c.toLocaleUpperCase("es-AR") : "?";
}

// The floating label of the collapsed sidebar, hidden 120 ms after the
// pointer leaves (so it can move onto the label) and on scrolling.
function useFlotante() {
  const [flotante, setFlotante] = useState<{ clave: string; arriba: number } | null>(null);
  const temporizador = useRef<ReturnType<typeof setTimeout> | null>(null);
  const cancelar = () => {
    if (temporizador.current) clearTimeout(temporizador.current);
    temporizador.current = null;
  };
  const mostrar = (clave: string, el: HTMLElement) => {
    cancelar();
    setFlotante({ clave, arriba: el.getBoundingClientRect().top });
  };
  const soltar = () => {
    cancelar();
    temporizador.current = setTimeout(() => setFlotante(null), 120);
  };
  useEffect(() => cancelar, []);
  return { flotante, mostrar, soltar, cancelar, ocultar: () => (cancelar(), setFlotante(null)) };
}

export function Lateral(props: Props) {
  const f = useFlotante();
  const [menuCuenta, setMenuCuenta] = useState(false);
  const caja = useRef<HTMLDivElement>(null);
  const menuActual = menuDePagina(props.actual);

  useEffect(() => setMenuCuenta(false), [props.actual]);
  useEffect(() => {
    if (!menuCuenta) return;
    const fuera = (e: MouseEvent) => !caja.current?.contains(e.target as Node) && setMenuCuenta(false);
    const esc = (e: KeyboardEvent) => e.key === "Escape" && setMenuCuenta(false);
    document.addEventListener("mousedown", fuera);
    document.addEventListener("keydown", esc);
    return () => {
      document.removeEventListener("mousedown", fuera);
      document.removeEventListener("keydown", esc);
    };
  }, [menuCuenta]);

  const flotar = (clave: string) =>
    props.contraido
      ? {
          onMouseEnter: (e: React.MouseEvent<HTMLElement>) => f.mostrar(clave, e.currentTarget),
          onFocus: (e: React.FocusEvent<HTMLElement>) => f.mostrar(clave, e.currentTarget),
          onMouseLeave: f.soltar,
          onBlur: f.soltar,
        }
      : {};

  function hijos(m: Menu) {
    if (m.grupos.length === 1) {
      return paginasDeGrupo(m.grupos[0]!).map((p) => ({ id: p.id, titulo: p.titulo, bajada: p.bajada, destino: p.id, activo: p.id === props.actual }));
    }
    return m.grupos.map((g) => ({
      id: g,
      titulo: GRUPOS[g].titulo,
      bajada: GRUPOS[g].titulo,
      destino: destinoGrupo(props.memoria, g),
      activo: pagina(props.actual)?.grupo === g,
    }));
  }

  const nombre = nombreCuenta(props.usuario, props.cuenta);
  const foto = props.cuenta && props.cuenta !== "fallo" ? props.cuenta.foto : null;
  const etiquetaAlternar = props.contraido ? "Expandir menú" : "Contraer menú";

  return (
    <aside className="lateral" aria-label="Menú" onScroll={f.ocultar}>
      <div className="lateral-cabeza">
        {!props.contraido && (
          <span className="marca">
            Ombrevale <span>Lumo</span>
          </span>
        )}
        <Consejo texto="Contraer menú (Ctrl+B)" lado="right">
          <button type="button" className="alternar" aria-label={etiquetaAlternar} aria-expanded={!props.contraido} onClick={props.onAlternar}>
            {props.contraido ? <PanelLeftOpen size={16} /> : <PanelLeftClose size={16} />}
          </button>
        </Consejo>
      </div>
      <nav className="lateral-menus">
        {PAGINAS.filter((p) => !p.grupo).map((p) => (
          <button
            key={p.id}
            type="button"
            className={`item${p.id === props.actual ? " activo" : ""}`}
            aria-current={p.id === props.actual ? "page" : undefined}
            aria-label={props.contraido ? p.titulo : undefined}
            onClick={() => props.onIr(p.id)}
            {...flotar(p.id)}
          >
            <p.icono size={17} aria-hidden="true" />
            {!props.contraido && <span>{p.titulo}</span>}
          </button>
        ))}
        {MENUS.map((m) => {
          const abierto = props.abierto === m.id && !props.contraido;
          return (
            <div key={m.id} className={`menu${menuActual === m.id ? " actual" : ""}`}>
              <button
                type="button"
                className="item menu-boton"
                aria-expanded={abierto}
                aria-label={props.contraido ? m.titulo : undefined}
                onClick={() => props.onMenu(m.id)}
                {...flotar(m.id)}
              >
                <m.icono size={17} aria-hidden="true" />
                {!props.contraido && <span>{m.titulo}</span>}
                {!props.contraido && <ChevronDown size={14} className={`flecha${abierto ? " abierta" : ""}`} aria-hidden="true" />}
              </button>
              {abierto && (
                <div className="menu-hijos">
                  {hijos(m).map((h) => (
                    <Consejo key={h.id} texto={h.bajada} lado="right">
                      <button
                        type="button"
                        className={`hijo${h.activo ? " activo" : ""}`}
                        aria-current={h.activo ? "page" : undefined}
                        onClick={() => props.onIr(h.destino)}
                      >
                        {h.titulo}
                      </button>
                    </Consejo>
                  ))}
                </div>
              )}
              {props.contraido && f.flotante?.clave === m.id && (
                <div className="flotante" style={{ top: f.flotante.arriba }} onMouseEnter={f.cancelar} onMouseLeave={f.soltar}>
                  <div className="flotante-titulo">{m.titulo}</div>
                  {hijos(m).map((h) => (
                    <button key={h.id} type="button" className={`hijo${h.activo ? " activo" : ""}`} onClick={() => (f.ocultar(), props.onIr(h.destino))}>
                      {h.titulo}
                    </button>
                  ))}
                </div>
              )}
            </div>
          );
        })}
        {props.contraido && f.flotante && pagina(f.flotante.clave) && (
          <div className="flotante" style={{ top: f.flotante.arriba }} onMouseEnter={f.cancelar} onMouseLeave={f.soltar}>
            <div className="flotante-titulo">{pagina(f.flotante.clave)!.titulo}</div>
          </div>
        )}
      </nav>
      <div className="cuenta-caja" ref={caja}>
        <button type="button" className="cuenta-boton" aria-haspopup="menu" aria-expanded={menuCuenta} onClick={() => setMenuCuenta((v) => !v)}>
          {foto ? <img src={foto} alt="" className="avatar" /> : <span className="avatar">{inicial(nombre)}</span>}
          {!props.contraido && <span className="cuenta-nombre">{nombre}</span>}
        </button>
        {menuCuenta && (
          <div role="menu" className="cuenta-menu">
            {["cuenta", "-", "perfil", "configuracion"].map((id) =>
              id === "-" ? (
                <div key="sep" role="separator" className="separador" />
              ) : (
                <button key={id} type="button" role="menuitem" onClick={() => (setMenuCuenta(false), props.onIr(id))}>
                  {pagina(id)!.titulo}
                </button>
              ),
            )}
          </div>
        )}
      </div>
    </aside>
  );
}
