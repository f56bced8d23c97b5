// The tab bar of a page's group: the group (or, for the games menu, one tab
// per game), then one tab per page; arrows, Home and End move and open.
import { useRef, type KeyboardEvent } from "react";
import { Consejo } from "../componentes/controles";
import { destinoGrupo, teclaPestana, type Memoria } from "./navegacion";
import { GRUPOS, MENUS, menuDeGrupo, pagina, paginasDeGrupo } from "./tabla";

export function BarraPestanas(props: { actual: string; memoria: Memoria; onIr: (id: string) => void }) {
  const p = pagina(props.actual)!;
  const grupo = GRUPOS[p.grupo!];
  const menu = menuDeGrupo(grupo.id);
  const paginas = paginasDeGrupo(grupo.id);
  const ids = paginas.map((x) => x.id);
  const lista = useRef<HTMLDivElement>(null);

  function tecla(e: KeyboardEvent) {
    const siguiente = teclaPestana(ids, props.actual, e.key);
    if (!siguiente) return;
    e.preventDefault();
    props.onIr(siguiente);
    requestAnimationFrame(() => lista.current?.querySelector<HTMLElement>(`[data-id="${siguiente}"]`)?.focus());
  }

  return (
    <nav className="barra-pestanas" aria-label="Secciones">
      {menu.id === "misJuegos" ? (
        <div className="juegos" role="group" aria-label={menu.titulo}>
          {MENUS.find((m) => m.id === "misJuegos")!.grupos.map((g) => (
            <button
              key={g}
              type="button"
              className={`juego${g === grupo.id ? " activo" : ""}`}
              aria-pressed={g === grupo.id}
              onClick={() => props.onIr(destinoGrupo(props.memoria, g))}
            >
              <span className="insignia">{GRUPOS[g].insignia}</span> {GRUPOS[g].titulo}
            </button>
          ))}
        </div>
      ) : (
        <div className="grupo-titulo">
          <grupo.icono size={16} aria-hidden="true" /> {grupo.titulo}
        </div>
      )}
      <span className="separador" aria-hidden="true" />
      <div role="tablist" aria-label={grupo.titulo} className="pestanas-grupo" ref={lista} onKeyDown={tecla}>
        {paginas.map((x) => {
          const activa = x.id === props.actual;
          return [
            x.corte ? <span key={x.id + "-corte"} className="corte" aria-hidden="true" /> : null,
            <Consejo key={x.id} texto={x.bajada} lado="bottom">
              <button
                type="button"
                role="tab"
                data-id={x.id}
                aria-selected={activa}
                tabIndex={activa ? 0 : -1}
                className={`pestana${activa ? " activa" : ""}`}
                onClick={() => props.onIr(x.id)}
              >
                <x.icono size={14} aria-hidden="true" /> {x.titulo}
              </button>
            </Consejo>,
          ];
        })}
      </div>
    </nav>
  );
}
