// Parts shared by the optimisation and protection pages: the score ring,
// relative times, and links that come from outside the program.
import { ajustePorId } from "./catalogos/ajustes";
import { servicioPorId } from "./catalogos/servicios";
import { ajusteRedPorId } from "./catalogos/red";
import "./paginas.css";

export type ColorAnillo = "verde" | "dorado" | "rojo" | "gris";

export function Anillo(props: { valor: number | null; total?: number; color: ColorAnillo; etiqueta: string; abajo?: string; texto?: string }) {
  const total = props.total ?? 100;
  const parte = props.valor === null || total <= 0 ? 0 : Math.max(0, Math.min(1, props.valor / total));
  const r = 42;
  const largo = 2 * Math.PI * r;
  return (
    <div className={`anillo ${props.color}`} role="img" aria-label={props.etiqueta}>
      <svg viewBox="0 0 100 100" aria-hidden="true">
        <circle cx="50" cy="50" r={r} className="fondo" />
        <circle cx="50" cy="50" r={r} className="parte" strokeDasharray={`${largo * parte} ${largo}`} transform="rotate(-90 50 50)" />
      </svg>
      <div className="anillo-centro">
        <strong>{props.texto ?? (props.valor === null ? "–" : String(props.valor))}</strong>
        {props.abajo && <span>{props.abajo}</span>}
      </div>
    </div>
  );
}

const fechaHoraCorta = new Intl.DateTimeFormat("es-AR", { dateStyle: "short", timeStyle: "short" });
const diaMes = new Intl.DateTimeFormat("es-AR", { day: "numeric", month: "short" });

// "recién", "hace N min", "hace N h", then the date and time (or, with
// `corto`, the day and short month).
export function relativo(ms: number, ahora: number = Date.now(), corto = false): string {
  const min = Math.floor((ahora - ms) / 60_000);
  if (min < 1) return "recién";
  if (min < 60) return `hace ${min} min`;
  if (min < 1440) return `hace ${Math.floor(min / 60)} h`;
  return corto ? diaMes.format(new Date(ms)) : fechaHoraCorta.format(new Date(ms));
}

// The name of a watch key as the pages show it: catalogue names for tweaks
// and services ("SysMain" and "WSearch" are tweaks of their own), else the
// stored name.
export function nombreVigilado(clave: string, guardado: string): string {
  const dos = clave.indexOf(":");
  const tipo = dos < 0 ? clave : clave.slice(0, dos);
  const id = dos < 0 ? "" : clave.slice(dos + 1);
  if (tipo === "ajuste") return ajustePorId(id)?.nombre ?? guardado;
  if (tipo === "servicio") {
    if (id === "SysMain") return ajustePorId("sysmain")!.nombre;
    if (id === "WSearch") return ajustePorId("indexing")!.nombre;
    return servicioPorId(id)?.nombre ?? guardado;
  }
  if (tipo === "red") return ajusteRedPorId(id)?.nombre ?? guardado;
  return guardado;
}

export const esObjeto = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
