// What the overlay shows of each value: the widget catalogue with its short
// names and option texts, the entry a game gets without a stored one, and
// the text, bar and "high" mark of each live value. Pure functions, shared
// by the overlay window and the settings page's preview.
import type { DatosSuperposicion, JuegoConfig } from "./eventos";

export const WIDGETS = [
  { id: "fps", corto: "FPS", opcion: "FPS" },
  { id: "cpu", corto: "CPU", opcion: "Uso de CPU" },
  { id: "gpu", corto: "GPU", opcion: "Uso de GPU" },
  { id: "ram", corto: "RAM", opcion: "Uso de RAM" },
  { id: "ping", corto: "PING", opcion: "Ping" },
  { id: "jitter", corto: "JITTER", opcion: "Jitter (cuánto salta el ping)" },
  { id: "perdida", corto: "PÉRDIDA", opcion: "Paquetes perdidos" },
  { id: "servidor", corto: "SERVIDOR", opcion: "Servidor (país)" },
  { id: "rango", corto: "RANGO", opcion: "Rango de clasificatorias" },
  { id: "sesion", corto: "SESIÓN", opcion: "Victorias y derrotas de la sesión" },
] as const;

export type WidgetId = (typeof WIDGETS)[number]["id"];
export const ORDEN: readonly WidgetId[] = WIDGETS.map((w) => w.id);
export const CORTO = Object.fromEntries(WIDGETS.map((w) => [w.id, w.corto])) as Record<WidgetId, string>;

export const GRUPOS: readonly (readonly WidgetId[])[] = [
  ["fps", "cpu", "gpu", "ram"],
  ["ping", "jitter", "perdida", "servidor"],
];

export const RED = "#ff4a42";

export const esDeadlock = (proceso: string) => proceso.toLowerCase() === "deadlock";

// The entry of a recognised game that has none stored.
export function juegoPorDefecto(proceso: string, nombre: string): JuegoConfig {
  return {
    proceso,
    nombre,
    activo: true,
    widgets: esDeadlock(proceso) ? ["fps", "cpu", "gpu", "ram", "ping", "rango", "sesion"] : ["fps", "cpu", "gpu", "ram", "ping"],
    x: 0.01,
    y: 0.02,
    escala: 1,
    opacidad: 0.9,
    horizontal: false,
    panelTab: true,
  };
}

// The data panel's groups: each reduced to the widgets the entry shows, in
// catalogue order; empty groups dropped.
export function gruposVisibles(widgets: readonly string[] | undefined): WidgetId[][] {
  const on = new Set(widgets ?? []);
  return GRUPOS.map((g) => g.filter((w) => on.has(w))).filter((g) => g.length > 0);
}

export interface Valor {
  texto: string;
  unidad: string;
  // 0..100, or null for a value drawn without a bar.
  barra: number | null;
  alto: boolean;
}

const tope = (v: number) => Math.max(0, Math.min(v, 100));
const SIN_VALOR: Valor = { texto: "--", unidad: "", barra: 0, alto: false };

// A load or network value: its unit, the value that fills the bar and the
// value from which it is drawn in red.
const ESCALAS: Partial<Record<WidgetId, { unidad: string; lleno: number; alto: number }>> = {
  cpu: { unidad: "%", lleno: 100, alto: 90 },
  gpu: { unidad: "%", lleno: 100, alto: 90 },
  ram: { unidad: "%", lleno: 100, alto: 90 },
  ping: { unidad: "ms", lleno: 150, alto: 80 },
  jitter: { unidad: "ms", lleno: 40, alto: 15 },
  perdida: { unidad: "%", lleno: 10, alto: 2 },
};

export function valorWidget(id: WidgetId, d: DatosSuperposicion): Valor {
  if (id === "servidor") {
    if (d.servidor === null) return { texto: "Directo", unidad: "", barra: null, alto: false };
    const pais = d.servidor?.pais;
    return { texto: pais ? pais : "--", unidad: "", barra: null, alto: false };
  }
  if (id === "fps") {
    const fps = d.fps;
    if (fps === null || fps === undefined) return SIN_VALOR;
    const hz = d.hz;
    return { texto: String(Math.round(fps)), unidad: "", barra: hz && hz > 0 ? tope((100 * fps) / hz) : 0, alto: false };
  }
  const escala = ESCALAS[id];
  const v = (d as Record<string, number | null | undefined>)[id];
  if (!escala || v === null || v === undefined) return { ...SIN_VALOR, unidad: escala?.unidad ?? "" };
  return { texto: String(Math.round(v)), unidad: escala.unidad, barra: tope((100 * v) / escala.lleno), alto: v >= escala.alto };
}

// A panel at (p, q): its left/top edge at p/q of the screen, moved back by
// the same share of its own size, so 0 aligns it with the left/top edge and
// 1 with the right/bottom one.
export function colocacion(p: number, q: number): { left: string; top: string; transform: string } {
  const x = Number.isFinite(p) ? p : 0;
  const y = Number.isFinite(q) ? q : 0;
  return { left: `${x * 100}%`, top: `${y * 100}%`, transform: `translate(${-x * 100}%, ${-y * 100}%)` };
}

export const num0 = (v: unknown, d: number) => (typeof v === "number" && Number.isFinite(v) ? v : d);
