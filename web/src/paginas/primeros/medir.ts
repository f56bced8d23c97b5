// The assistant's frame-rate part: the games it offers, which one the
// measuring box picks, the before and after measurements, their comparison,
// and the whole window's reaction to the meter's "fps" events.
import { lista, num, obj, texto } from "../leer";
import { abrirEn, marcar, type EstadoAsistente, type Tarea } from "./estado";

export interface Juego {
  id: string;
  nombre: string;
  proceso: string;
  exe: string;
  portada: string | null;
}

export interface Medicion {
  id: string;
  fecha: number;
  juego: string;
  proceso: string;
  etapa: string;
  fps: number;
  low1: number;
  low01: number;
}

export const CLAVE_JUEGO = "fps-juego";
export const CLAVE_MANUALES = "juegos-manuales";
export const SEGUNDOS = 60;

// Only pictures the program made itself (data URLs) are shown.
const esImagen = (v: unknown) => typeof v === "string" && /^data:image\/(png|jpeg);base64,/.test(v);

export function leerJuegos(v: unknown): Juego[] {
  return lista(v)
    .map((x) => {
      const j = obj(x);
      return { id: texto(j.id), nombre: texto(j.nombre), proceso: texto(j.proceso), exe: texto(j.exe), portada: esImagen(j.portada) ? (j.portada as string) : null };
    })
    .filter((j) => j.id && j.nombre);
}

// The executables the gaming interface keeps under "juegos-manuales": paths,
// or records with the path under `exe` or `ruta`. Anything else is skipped.
export function leerManuales(guardado: string | null): string[] {
  let v: unknown;
  try {
    v = guardado === null ? [] : JSON.parse(guardado);
  } catch {
    return [];
  }
  const rutas = lista(v).map((x) => (typeof x === "string" ? x : texto(obj(x).exe) || texto(obj(x).ruta)));
  return [...new Set(rutas.filter((r) => r.trim() !== ""))];
}

export function leerMediciones(v: unknown): Medicion[] {
  return lista(v).flatMap((x) => {
    const m = obj(x);
    const fps = num(m.fps);
    if (fps === null || typeof m.etapa !== "string") return [];
    return [{ id: texto(m.id), fecha: num(m.fecha) ?? 0, juego: texto(m.juego), proceso: texto(m.proceso), etapa: m.etapa, fps, low1: num(m.low1) ?? 0, low01: num(m.low01) ?? 0 }];
  });
}

const masNueva = (l: Medicion[]) => l.reduce<Medicion | null>((a, m) => (!a || m.fecha > a.fecha ? m : a), null);

// The newest "antes"; the newest "despues" taken after it.
export function medicionAntes(l: Medicion[]): Medicion | null {
  return masNueva(l.filter((m) => m.etapa === "antes"));
}
export function medicionDespues(l: Medicion[], antes: Medicion | null): Medicion | null {
  if (!antes) return null;
  return masNueva(l.filter((m) => m.etapa === "despues" && m.fecha > antes.fecha));
}

// The game the measuring box starts with: the stored choice, else the game
// of the earlier measurement's process, else the first.
export function juegoInicial(juegos: Juego[], guardado: string | null, procesoAnterior: string | null): Juego | null {
  const elegido = juegos.find((j) => j.id === guardado);
  if (elegido) return elegido;
  const p = procesoAnterior?.toLowerCase();
  return (p ? juegos.find((j) => j.proceso.toLowerCase() === p) : undefined) ?? juegos[0] ?? null;
}

export interface FilaComparacion {
  titulo: string;
  antes: number;
  despues: number;
  cambio: number; // percent, rounded; 0 when the before value is 0
}

const cambio = (a: number, d: number) => (a > 0 ? Math.round(((d - a) / a) * 100) || 0 : 0);

export function comparar(antes: Medicion, despues: Medicion): { filas: FilaComparacion[]; total: string; nota: string } {
  const filas: FilaComparacion[] = [
    ["FPS promedio", antes.fps, despues.fps],
    ["1% low", antes.low1, despues.low1],
    ["0.1% low", antes.low01, despues.low01],
  ].map(([titulo, a, d]) => ({ titulo: titulo as string, antes: Math.round(a as number), despues: Math.round(d as number), cambio: cambio(a as number, d as number) }));
  // The total and the note follow the exact change of the average.
  const exacto = antes.fps > 0 ? ((despues.fps - antes.fps) / antes.fps) * 100 : 0;
  const redondo = Math.round(exacto) || 0; // no "-0"
  const total = (redondo >= 0 ? "+" : "") + String(redondo) + "%";
  const nota = exacto >= 1 ? "más FPS que antes" : exacto > -1 ? "Quedó igual que antes" : "Salió más bajo: probá medir de nuevo en el mismo lugar";
  return { filas, total, nota };
}

// The whole window's reaction to an "fps" event (the assistant open or not).
export function alEventoFps(e: EstadoAsistente, evento: unknown): EstadoAsistente {
  const ev = obj(evento);
  if (ev.estado === "listo") {
    const etapa = texto(obj(ev.medicion).etapa);
    if (etapa !== "antes" && etapa !== "despues") return e.midiendo ? { ...e, midiendo: false } : e;
    const hecho = { ...marcar(e, etapa as Tarea), midiendo: false };
    if (!e.midiendo || e.abierto) return hecho;
    return etapa === "antes" ? abrirEn(hecho, "perfil") : abrirEn(hecho, "aplicando", "despues");
  }
  if ((ev.estado === "cancelado" || ev.estado === "cancelada" || ev.estado === "error") && e.midiendo) return { ...e, midiendo: false };
  return e;
}

// What the measuring box shows for the meter's latest event.
export type Progreso =
  | { tipo: "esperando" }
  | { tipo: "preparado" }
  | { tipo: "midiendo"; fps: number; segundos: number; total: number; pausada: boolean }
  | { tipo: "error"; texto: string }
  | { tipo: "fin" };

export function progresoDe(evento: unknown, previo: Progreso): Progreso {
  const ev = obj(evento);
  switch (ev.estado) {
    case "esperando":
      return { tipo: "esperando" };
    case "preparado":
      return { tipo: "preparado" };
    case "midiendo": {
      const total = num(ev.total) ?? SEGUNDOS;
      const pausada = ev.pausada === true;
      // A pause repeats the last progress: keep the last frame rate shown.
      const fps = pausada && previo.tipo === "midiendo" ? previo.fps : Math.round(num(ev.fps) ?? 0);
      return { tipo: "midiendo", fps, segundos: Math.floor(num(ev.segundos) ?? 0), total, pausada };
    }
    case "error":
      return { tipo: "error", texto: texto(ev.error, "No se pudo medir.") };
    case "listo":
    case "cancelado":
    case "cancelada":
      return { tipo: "fin" };
    default:
      return previo;
  }
}
