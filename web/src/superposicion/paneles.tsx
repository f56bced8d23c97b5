// The overlay's panels: live data, the Deadlock session and the Deadlock
// counters. The overlay window draws them from its events; the settings
// page's preview draws the same components and makes them draggable with
// `onPointerDown`.
import type { CSSProperties, PointerEvent as EventoPuntero } from "react";
import type { DatosSuperposicion, DlCounters, DlItemVentaja, DlRivalCounters, DlSesion, JuegoConfig } from "./eventos";
import { CORTO, RED, colocacion, esDeadlock, gruposVisibles, num0, valorWidget, type WidgetId } from "./widgets";
import "./superposicion.css";

type AlApretar = (e: EventoPuntero<HTMLDivElement>) => void;

function estiloPanel(j: JuegoConfig, x: number, y: number, fuente: number): CSSProperties {
  return {
    ...colocacion(x, y),
    position: "absolute",
    fontSize: `${fuente * num0(j.escala, 1)}px`,
    opacity: num0(j.opacidad, 0.9),
  };
}

function Celda(props: { id: WidgetId; datos: DatosSuperposicion }) {
  const v = valorWidget(props.id, props.datos);
  return (
    <div className={`sp-valor${v.alto ? " alto" : ""}`} data-widget={props.id}>
      <span className="sp-nombre">{CORTO[props.id]}</span>
      <span className="sp-texto" style={v.alto ? { color: RED } : undefined}>
        {v.texto}
        {v.unidad && v.texto !== "--" && <small>{v.unidad}</small>}
      </span>
      {v.barra !== null && (
        <span className="sp-barra">
          <span data-barra={v.barra} style={{ width: `${v.barra}%`, background: v.alto ? RED : undefined }} />
        </span>
      )}
    </div>
  );
}

export function PanelDatos(props: { juego: JuegoConfig; datos: DatosSuperposicion; onPointerDown?: AlApretar }) {
  const grupos = gruposVisibles(props.juego.widgets);
  if (grupos.length === 0) return null;
  const horizontal = props.juego.horizontal === true;
  return (
    <div
      className={`sp-panel sp-datos${horizontal ? " horizontal" : ""}${props.onPointerDown ? " movible" : ""}`}
      aria-label="Datos"
      data-panel="datos"
      style={estiloPanel(props.juego, num0(props.juego.x, 0.01), num0(props.juego.y, 0.02), 14)}
      onPointerDown={props.onPointerDown}
    >
      <div className="sp-marca">
        <span className="sp-cuadrito" />
        OMBREVALE
      </div>
      <div className="sp-grupos">
        {grupos.map((g, i) => (
          <div className="sp-grupo" key={i}>
            {g.map((w) => (
              <Celda key={w} id={w} datos={props.datos} />
            ))}
          </div>
        ))}
      </div>
    </div>
  );
}

const NEUTRO = "rgba(242, 242, 242, 0.5)";

// `sesion`: null before any session data.
export function PanelSesion(props: { juego: JuegoConfig; sesion: DlSesion | null; onPointerDown?: AlApretar }) {
  const j = props.juego;
  const w = new Set(j.widgets ?? []);
  if (!esDeadlock(j.proceso) || (!w.has("rango") && !w.has("sesion"))) return null;
  const s = props.sesion;
  const rango = s?.rango;
  const partidas = s ? s.victorias + s.derrotas : 0;
  let textoRango = "--";
  if (rango) textoRango = `${rango.nombre} ${rango.sub}`;
  else if (s && s.rango === null) textoRango = "Sin rango";
  const color = rango?.color || NEUTRO;
  return (
    <div
      className={`sp-panel sp-sesion${props.onPointerDown ? " movible" : ""}`}
      aria-label="Sesión"
      data-panel="sesion"
      style={estiloPanel(j, num0(j.sesionX, 0.01), num0(j.sesionY, 0.42), 14)}
      onPointerDown={props.onPointerDown}
    >
      {w.has("rango") && (
        <div className="sp-rango">
          <span
            className="sp-insignia"
            data-color={color}
            style={
              rango?.imagen
                ? { background: color, WebkitMaskImage: `url("${rango.imagen}")`, maskImage: `url("${rango.imagen}")` }
                : { background: color }
            }
          />
          <span className="sp-nombre">RANGO</span>
          <span className="sp-texto">{textoRango}</span>
        </div>
      )}
      {w.has("sesion") && (
        <div className="sp-marcador">
          <span className="sp-nombre">SESIÓN</span>
          <span className="sp-texto">
            <span className="gana">{s ? s.victorias : "-"}</span>
            {" - "}
            <span className="pierde">{s ? s.derrotas : "-"}</span>
          </span>
          {partidas > 0 && <span className="sp-porcentaje">{Math.round(((s?.victorias ?? 0) / partidas) * 100)}%</span>}
          <span className="sp-barra">
            <span style={{ width: `${partidas > 0 ? ((s?.victorias ?? 0) / partidas) * 100 : 0}%` }} />
          </span>
        </div>
      )}
    </div>
  );
}

export const LINEAS: Record<number, { nombre: string; color: string }> = {
  1: { nombre: "Amarilla", color: "#f1cc30" },
  4: { nombre: "Azul", color: "#29b1cc" },
  6: { nombre: "Verde", color: "#59b247" },
};
const SIN_LINEA = "rgba(255, 255, 255, 0.25)";
const colorLinea = (l: number | null) => (l !== null && LINEAS[l] ? LINEAS[l].color : SIN_LINEA);

function Item(props: { item: DlItemVentaja; chico?: boolean }) {
  const i = props.item;
  return (
    <span className={`sp-item ranura-${i.ranura}${props.chico ? " chico" : ""}`} title={i.nombre}>
      {i.imagen ? <img src={i.imagen} alt="" /> : <span className="inicial">{i.nombre.slice(0, 1)}</span>}
      {!props.chico && <span className="sp-item-nombre">{i.nombre}</span>}
    </span>
  );
}

function Icono(props: { rival: DlRivalCounters }) {
  return props.rival.icono ? <img className="sp-heroe" src={props.rival.icono} alt="" /> : <span className="sp-heroe inicial">{props.rival.nombre.slice(0, 1)}</span>;
}

export function PanelCounters(props: { juego: JuegoConfig; counters: DlCounters | null; onPointerDown?: AlApretar }) {
  const j = props.juego;
  const c = props.counters;
  if (!esDeadlock(j.proceso) || j.panelCounters === false || !c || c.rivales.length === 0) return null;
  const propios = c.rivales.filter((r) => r.enTuLinea);
  const otros = c.rivales.filter((r) => !r.enTuLinea);
  const linea = c.linea !== null ? LINEAS[c.linea] : undefined;
  return (
    <div
      className={`sp-panel sp-counters${props.onPointerDown ? " movible" : ""}`}
      aria-label="Counters"
      data-panel="counters"
      style={estiloPanel(j, num0(j.countersX, 0.01), num0(j.countersY, 0.8), 13)}
      onPointerDown={props.onPointerDown}
    >
      {propios.length > 0 && (
        <section>
          <h3 style={{ color: linea?.color ?? SIN_LINEA }}>{`TU LÍNEA · ${(linea?.nombre ?? "").toUpperCase()}`}</h3>
          {propios.map((r) => (
            <div className="sp-rival" key={r.id} style={{ borderColor: colorLinea(r.linea) }}>
              <div className="sp-rival-cabeza">
                <Icono rival={r} />
                <span>{r.nombre}</span>
                {r.tuWinrate !== null && <span className="sp-winrate">{Math.round(r.tuWinrate * 100)}%</span>}
              </div>
              <div className="sp-items">
                {r.items.length > 0 ? r.items.map((i) => <Item key={i.id + i.ranura} item={i} />) : <span className="sp-nota">{r.cargando ? "Calculando…" : "Sin datos"}</span>}
              </div>
            </div>
          ))}
        </section>
      )}
      {c.equipo.length > 0 && (
        <section>
          <h3>CONTRA EL EQUIPO</h3>
          <div className="sp-items">
            {c.equipo.slice(0, 4).map((i, n) => (
              <Item key={n} item={i} />
            ))}
          </div>
        </section>
      )}
      {otros.length > 0 && (
        <section>
          <h3>{propios.length > 0 ? "OTRAS LÍNEAS" : "RIVALES"}</h3>
          {otros.map((r) => (
            <div className="sp-rival fila" key={r.id} style={{ borderColor: colorLinea(r.linea) }}>
              <Icono rival={r} />
              <span>{r.nombre}</span>
              <span className="sp-items">
                {r.items.slice(0, 2).map((i, n) => (
                  <Item key={n} item={i} chico />
                ))}
              </span>
            </div>
          ))}
        </section>
      )}
    </div>
  );
}
