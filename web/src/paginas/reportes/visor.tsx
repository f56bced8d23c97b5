// The report viewer: the list of session reports on the left, the chosen one
// on the right with its figures and conclusions, and the preference of
// showing the report as soon as a game ends.
import { useEffect, useState } from "react";
import { Interruptor } from "../../componentes/controles";
import { Modal } from "../../componentes/dialogo";
import { escribirPreferencias, leerPreferencias } from "../../preferencias";
import { analizar, fechaReporte, leerVisto, previoDe, subirVisto, tonoReporte, type Reporte } from "./analisis";
import "./reportes.css";

export interface PropsVisor {
  abierto: boolean;
  reportes: readonly Reporte[];
  seleccion?: string | null;
  nuevo?: boolean;
  onCerrar: () => void;
}

export const SIN_REPORTES =
  "Todavía no hay reportes. Se arma uno solo cada vez que jugás más de un minuto con el Modo Competitivo y cerrás el juego.";
const NOTA_SIN_MEDIR = "Los FPS y el ping se miden en los juegos que dibujan con DirectX o Vulkan y se conectan a un servidor.";

// Mounted only while open, so that the seen mark, the preference and the
// first selection are read anew at each opening.
export function VisorReportes(props: PropsVisor) {
  return props.abierto ? <VisorAbierto key={props.seleccion ?? ""} {...props} /> : null;
}

function VisorAbierto(props: PropsVisor) {
  // Read once when the viewer opens: the "Nuevo" badges stay while it is open.
  const [visto] = useState(leerVisto);
  const [abrirReporte, setAbrirReporte] = useState(() => leerPreferencias().abrirReporte);
  const [inicial] = useState<string | null>(() =>
    props.seleccion && props.reportes.some((r) => r.id === props.seleccion) ? props.seleccion : props.reportes[0]?.id ?? null,
  );
  const [elegido, setElegido] = useState<string | null>(inicial);
  const r = props.reportes.find((x) => x.id === elegido) ?? props.reportes[0] ?? null;

  useEffect(() => {
    if (r) subirVisto(r.inicio);
  }, [r?.id]);

  const titulo = props.nuevo && r !== null && r.id === inicial ? "Así te fue en la partida" : "Reportes de tus partidas";
  const cambiarPreferencia = (v: boolean) => {
    setAbrirReporte(v);
    escribirPreferencias({ ...leerPreferencias(), abrirReporte: v });
  };

  return (
    <Modal abierto onCerrar={props.onCerrar} titulo={titulo} clase="visor-reportes">
      <div className="visor">
        {props.reportes.length === 0 ? (
          <p className="visor-vacio">{SIN_REPORTES}</p>
        ) : (
          <div className="visor-columnas">
            <ul className="visor-lista" aria-label="Reportes">
              {props.reportes.map((x) => (
                <li key={x.id}>
                  <button type="button" className={`visor-entrada${x.id === r?.id ? " elegida" : ""}`} aria-current={x.id === r?.id} onClick={() => setElegido(x.id)}>
                    <span className={`punto-tono ${tonoReporte(props.reportes, x)}`} aria-hidden="true" />
                    <span className="visor-entrada-texto">
                      <span className="visor-juego">{x.juego}</span>
                      <span className="visor-fecha">{`${fechaReporte(x.inicio)} · ${x.minutos} min`}</span>
                    </span>
                    {x.inicio > visto && <span className="insignia-nuevo">Nuevo</span>}
                  </button>
                </li>
              ))}
            </ul>
            {r && <Detalle reporte={r} reportes={props.reportes} />}
          </div>
        )}
        <div className="visor-pie">
          <div>
            <div className="visor-pie-titulo">Mostrar el reporte al terminar cada partida</div>
            <div className="visor-pie-texto">
              {abrirReporte ? "La app se abre sola cuando cerrás el juego." : "Te llega una notificación de Windows y el reporte te espera acá."}
            </div>
          </div>
          <Interruptor etiqueta="Mostrar el reporte al terminar cada partida" activo={abrirReporte} onCambio={cambiarPreferencia} />
        </div>
        <div className="dialogo-botones">
          <button type="button" className="boton" onClick={props.onCerrar}>
            Cerrar
          </button>
        </div>
      </div>
    </Modal>
  );
}

const redondo = (v: number | null | undefined) => (v === null || v === undefined ? null : Math.round(v));

interface Baldosa {
  nombre: string;
  valor: string;
  detalle: string | null;
}

export function baldosas(r: Reporte): Baldosa[] {
  const sinDato = (nombre: string, detalle: string | null): Baldosa => ({ nombre, valor: "—", detalle });
  const temp = (nombre: string, g: Reporte["tempCpu"]): Baldosa =>
    g && g.max !== null ? { nombre, valor: `${g.max} °C`, detalle: g.prom !== null ? `promedio ${redondo(g.prom)} °C` : null } : sinDato(nombre, "esta PC no la da");
  const carga = (nombre: string, g: Reporte["cpu"]): Baldosa =>
    g && g.prom !== null ? { nombre, valor: `${redondo(g.prom)}%`, detalle: g.max !== null ? `pico ${redondo(g.max)}%` : null } : sinDato(nombre, null);
  return [
    r.fps && r.fps.prom !== null
      ? { nombre: "FPS", valor: `${r.fps.prom}`, detalle: r.fps.bajo !== null ? `lo más bajo ${r.fps.bajo}` : null }
      : sinDato("FPS", "sin medir"),
    r.ping && r.ping.prom !== null
      ? {
          nombre: "Ping",
          valor: `${r.ping.prom} ms`,
          detalle: [r.ping.variacion !== null ? `±${redondo(r.ping.variacion)} ms` : null, r.ping.max !== null ? `máx ${r.ping.max}` : null].filter(Boolean).join(" · ") || null,
        }
      : sinDato("Ping", "sin medir"),
    temp("Temp. procesador", r.tempCpu),
    temp("Temp. placa", r.tempGpu),
    carga("Procesador", r.cpu),
    carga("Placa de video", r.gpu),
    r.ram && r.ram.max !== null ? { nombre: "RAM", valor: `${redondo(r.ram.max)}%`, detalle: "lo más alto" } : sinDato("RAM", null),
  ];
}

function Detalle(props: { reporte: Reporte; reportes: readonly Reporte[] }) {
  const r = props.reporte;
  const conclusiones = analizar(r, previoDe(props.reportes, r));
  return (
    <section className="visor-detalle" aria-label={r.juego}>
      <h3>{r.juego}</h3>
      <p className="visor-fecha">{`${fechaReporte(r.inicio)} · ${r.minutos} ${r.minutos === 1 ? "minuto" : "minutos"}`}</p>
      <div className="visor-baldosas">
        {baldosas(r).map((b) => (
          <div key={b.nombre} className="visor-baldosa" data-baldosa={b.nombre}>
            <span className="baldosa-nombre">{b.nombre}</span>
            <span className="baldosa-valor">{b.valor}</span>
            {b.detalle && <span className="baldosa-detalle">{b.detalle}</span>}
          </div>
        ))}
      </div>
      <ul className="visor-conclusiones" aria-label="Conclusiones">
        {conclusiones.map((c) => (
          <li key={c.texto} className={`conclusion ${c.tono}`}>
            <div className="conclusion-texto">
              <span className={`punto-tono ${c.tono}`} aria-hidden="true" />
              {c.texto}
            </div>
            {c.pasos && c.pasos.length > 0 && (
              <div className="conclusion-pasos">
                <div className="conclusion-pasos-titulo">Cómo solucionarlo</div>
                <ol>
                  {c.pasos.map((p) => (
                    <li key={p}>{p}</li>
                  ))}
                </ol>
              </div>
            )}
          </li>
        ))}
      </ul>
      {(!r.fps || !r.ping) && <p className="visor-nota">{NOTA_SIN_MEDIR}</p>}
    </section>
  );
}
