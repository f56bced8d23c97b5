// The first-steps plan: the scan's readings become a list of items by
// category, each already in place or not, and a PC score.
import { AJUSTES } from "../catalogos/ajustes";
import { AJUSTES_RED } from "../catalogos/red";
import { SERVICIOS } from "../catalogos/servicios";
import type { PlanPropio } from "../planes-propios";
import { analizar, type Analisis, type Problema } from "../revision/analisis";

export type { PlanPropio };

export type Categoria = "pc" | "energia" | "windows" | "servicios" | "internet";
export const CATEGORIAS: readonly { id: Categoria; titulo: string; texto: string }[] = [
  { id: "pc", titulo: "Tu PC", texto: "Lo que encontró el escaneo: Hz del monitor, memoria, placa de video." },
  { id: "energia", titulo: "Energía", texto: "El plan de energía decide cuánto rinde el procesador mientras jugás." },
  { id: "windows", titulo: "Windows", texto: "Ajustes de Windows que bajan la latencia y le dan prioridad al juego." },
  { id: "servicios", titulo: "Servicios", texto: "Programas de fondo de Windows que no hacen falta para jugar: se apagan y liberan procesador, disco y red." },
  { id: "internet", titulo: "Internet", texto: "Ajustes de la conexión y de la placa de red para que cada paquete salga y llegue antes." },
];

export type Impacto = "Alto" | "Medio" | "Bajo";

export type Aplicar =
  | { tipo: "arreglo"; problema: Problema }
  | { tipo: "energia"; plan: unknown }
  | { tipo: "ajuste"; id: string; valor: string }
  | { tipo: "servicio"; nombre: string }
  | { tipo: "red"; id: string; nombre: string };

export interface ItemPlan {
  id: string;
  categoria: Categoria;
  titulo: string;
  texto: string;
  ayuda?: string;
  impacto: Impacto;
  ya: boolean;
  reinicia: boolean;
  corta: boolean;
  servicio?: string;
  aplicar: Aplicar;
}


export interface DatosEscaneo {
  revision: unknown;
  ajustes: unknown;
  energia: unknown;
  servicios: unknown | null;
  red: unknown | null;
  ombrevaleos?: unknown | null;
}

const esObjeto = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const IMPACTO = { alta: "Alto", media: "Medio", baja: "Bajo" } as const;

export interface Plan {
  items: ItemPlan[];
  manuales: Problema[];
  analisis: Analisis;
}

export function armarPlan(d: DatosEscaneo, planPropio: (notebook: boolean) => PlanPropio | null, ahora = Date.now()): Plan {
  const analisis = analizar(d.revision, ahora);
  const items: ItemPlan[] = [];
  for (const p of analisis.problemas.filter((x) => x.arreglo)) {
    items.push({ id: "revision:" + p.id, categoria: "pc", titulo: p.titulo, texto: p.texto, impacto: IMPACTO[p.gravedad], ya: false, reinicia: p.arreglo!.tipo === "paginacion", corta: false, aplicar: { tipo: "arreglo", problema: p } });
  }
  const energia = esObjeto(d.energia) ? d.energia : {};
  const propio = planPropio(energia.bateria === true);
  if (propio) {
    const activo = (Array.isArray(energia.planes) ? energia.planes : []).filter(esObjeto).some((x) => x.activo === true && String(x.guid ?? "").toLowerCase() === propio.guid.toLowerCase());
    items.push({
      id: "energia",
      categoria: "energia",
      titulo: "Plan de energía " + propio.nombre,
      texto: propio.corto,
      ayuda: "El procesador deja de bajar la velocidad para ahorrar energía mientras jugás: menos tirones y FPS más parejos.",
      impacto: "Alto",
      ya: activo,
      reinicia: false,
      corta: false,
      aplicar: { tipo: "energia", plan: propio.plan },
    });
  }
  const ajustes = esObjeto(d.ajustes) ? d.ajustes : {};
  for (const a of AJUSTES.filter((x) => x.recomendacion === "si" && x.interruptor)) {
    const e = esObjeto(ajustes[a.id]) ? (ajustes[a.id] as Record<string, unknown>) : {};
    items.push({
      id: "ajuste:" + a.id,
      categoria: "windows",
      titulo: a.nombre,
      texto: a.corto,
      ayuda: `${a.motivo} ${a.descripcion}`,
      impacto: a.etiquetas.includes("juego") ? "Alto" : "Medio",
      ya: e.existe === true && String(e.valor ?? "") === a.interruptor!.registro,
      reinicia: a.etiquetas.includes("reiniciar"),
      corta: false,
      aplicar: { tipo: "ajuste", id: a.id, valor: a.interruptor!.si },
    });
  }
  const serv = esObjeto(d.servicios) && esObjeto(d.servicios.servicios) ? d.servicios.servicios : {};
  for (const s of SERVICIOS.filter((x) => x.nivel === "recomendado")) {
    const x = serv[s.id];
    if (!esObjeto(x)) continue;
    items.push({ id: "servicio:" + s.id, categoria: "servicios", titulo: s.nombre, texto: s.corto, ayuda: s.ayuda, impacto: "Bajo", ya: x.start === 4, reinicia: false, corta: false, servicio: s.id, aplicar: { tipo: "servicio", nombre: s.id } });
  }
  const red = esObjeto(d.red) ? d.red : {};
  for (const r of AJUSTES_RED.filter((x) => x.recomendado)) {
    const v = red[r.id];
    if (typeof v !== "string" || v === "na") continue;
    items.push({ id: "red:" + r.id, categoria: "internet", titulo: r.nombre, texto: r.corto, ayuda: r.ayuda, impacto: "Medio", ya: v === "si", reinicia: false, corta: r.placa, aplicar: { tipo: "red", id: r.id, nombre: r.nombre } });
  }
  return { items, manuales: analisis.problemas.filter((x) => !x.arreglo), analisis };
}

// Review mark × 0.5 + in-place weight share × 50, rounded; weights outside
// `pc`: 6 for the power plan, 0.5 per service, 1 otherwise.
export function puntaje(plan: Plan): number {
  const peso = (i: ItemPlan) => (i.categoria === "energia" ? 6 : i.categoria === "servicios" ? 0.5 : 1);
  const fuera = plan.items.filter((i) => i.categoria !== "pc");
  const total = fuera.reduce((s, i) => s + peso(i), 0);
  const ya = fuera.filter((i) => i.ya).reduce((s, i) => s + peso(i), 0);
  return Math.round(plan.analisis.nota * 0.5 + (total > 0 ? ya / total : 1) * 50);
}

export function colorPuntaje(v: number | null): "verde" | "dorado" | "rojo" | "gris" {
  if (v === null) return "gris";
  return v >= 85 ? "verde" : v >= 65 ? "dorado" : "rojo";
}
