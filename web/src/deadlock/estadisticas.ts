// Figures the Deadlock pages show from a player's card, and the es-AR
// number display ("—" for a missing value), kept apart from the pages so
// they are tested as plain functions.
import type { DlFicha, DlHeroeTotal, DlPartidaResumen } from "./tipos";

export const VERDE = "#3ecf7a";
export const ROJO = "#ff5a55";

export function fmt(n: number | null | undefined, decimales = 0): string {
  if (typeof n !== "number" || !Number.isFinite(n)) return "—";
  return new Intl.NumberFormat("es-AR", { minimumFractionDigits: decimales, maximumFractionDigits: decimales }).format(n);
}

// part ÷ whole × 100 to the nearest whole number; none when the whole is 0.
export function porcentaje(parte: number, total: number): number | null {
  return total > 0 && Number.isFinite(parte) ? Math.round((parte / total) * 100) : null;
}

export function colorWinrate(p: number | null): string | undefined {
  if (p === null) return undefined;
  return p >= 55 ? VERDE : p < 45 ? ROJO : undefined;
}

export const kda = (k: number, d: number, a: number) => (k + a) / Math.max(1, d);
const suma = (v: readonly number[]) => v.reduce((s, x) => s + x, 0);
const promedio = (v: readonly number[]) => (v.length ? suma(v) / v.length : NaN);

export const conPuntaje = (partidas: readonly DlPartidaResumen[]) => partidas.filter((p) => p.resultado !== "otro");

export interface Ultimas {
  winrate: number | null;
  k: number;
  d: number;
  a: number;
  kda: number;
  almas: number;
  duracion: number;
}

export function ultimas(partidas: readonly DlPartidaResumen[]): Ultimas | null {
  if (partidas.length === 0) return null;
  const puntaje = conPuntaje(partidas);
  const k = promedio(partidas.map((p) => p.k));
  const d = promedio(partidas.map((p) => p.d));
  const a = promedio(partidas.map((p) => p.a));
  return {
    winrate: porcentaje(puntaje.filter((p) => p.resultado === "victoria").length, puntaje.length),
    k,
    d,
    a,
    kda: kda(k, d, a),
    almas: promedio(partidas.map((p) => p.almas)),
    duracion: promedio(partidas.map((p) => p.duracion)),
  };
}

export interface Total {
  partidas: number;
  winrate: number | null;
  kda: number;
  heroes: number;
  almasMin: number;
}

export function total(heroes: readonly DlHeroeTotal[]): Total | null {
  const partidas = suma(heroes.map((h) => h.partidas));
  if (partidas === 0) return null;
  return {
    partidas,
    winrate: porcentaje(suma(heroes.map((h) => h.victorias)), partidas),
    kda: kda(suma(heroes.map((h) => h.k)), suma(heroes.map((h) => h.d)), suma(heroes.map((h) => h.a))),
    heroes: heroes.length,
    almasMin: suma(heroes.map((h) => h.almasMin * h.partidas)) / partidas,
  };
}

// How many of the newest scored matches share the newest result; a streak
// is shown from 2 up.
export function racha(partidas: readonly DlPartidaResumen[]): { n: number; resultado: "victoria" | "derrota" } | null {
  const p = conPuntaje(partidas);
  if (p.length === 0) return null;
  const r = p[0].resultado as "victoria" | "derrota";
  let n = 0;
  while (n < p.length && p[n].resultado === r) n++;
  return n >= 2 ? { n, resultado: r } : null;
}

// Souls per minute = Σ souls ÷ (Σ duration in seconds ÷ 60), 0 without duration.
export function almasPorMinuto(partidas: readonly DlPartidaResumen[]): number {
  const seg = suma(partidas.map((p) => p.duracion));
  return seg > 0 ? suma(partidas.map((p) => p.almas)) / (seg / 60) : 0;
}

export interface Tendencia {
  nombre: string;
  reciente: number;
  promedio: number;
  sube: boolean;
}

// The newest 5 against all, only when the card has more than 5 matches.
export function tendencias(partidas: readonly DlPartidaResumen[]): Tendencia[] {
  if (partidas.length <= 5) return [];
  const kdaDe = (v: readonly DlPartidaResumen[]) => kda(suma(v.map((p) => p.k)), suma(v.map((p) => p.d)), suma(v.map((p) => p.a)));
  const ult = partidas.slice(0, 5);
  const par = (nombre: string, reciente: number, promedio: number): Tendencia => ({ nombre, reciente, promedio, sube: reciente >= promedio });
  return [par("KDA", kdaDe(ult), kdaDe(partidas)), par("Almas/min", almasPorMinuto(ult), almasPorMinuto(partidas))];
}

export const DURACION_PROMEDIO = (f: DlFicha) => promedio(f.historial.map((p) => p.duracion));

// Bar width in percent: the larger of 4 and value ÷ highest × 100, rounded;
// 0 when the highest is 0.
export function anchoBarra(valor: number, maximo: number): number {
  if (!(maximo > 0) || !Number.isFinite(valor)) return 0;
  return Math.max(4, Math.round((valor / maximo) * 100));
}

export interface Reciente {
  cuenta: number;
  nombre: string;
  avatar: string | null;
}

// The recent searches: newest first, one entry per account, at most 6.
export function leerRecientes(v: unknown): Reciente[] {
  if (!Array.isArray(v)) return [];
  return v.flatMap((x): Reciente[] => {
    const o = x as Partial<Reciente> | null;
    if (!o || typeof o !== "object" || typeof o.cuenta !== "number" || !Number.isInteger(o.cuenta)) return [];
    return [{ cuenta: o.cuenta, nombre: typeof o.nombre === "string" ? o.nombre : `Cuenta ${o.cuenta}`, avatar: typeof o.avatar === "string" ? o.avatar : null }];
  });
}

export function agregarReciente(lista: readonly Reciente[], r: Reciente): Reciente[] {
  return [r, ...lista.filter((x) => x.cuenta !== r.cuenta)].slice(0, 6);
}

// Win rate w as w × 100 to one decimal and "%"; an advantage as "+", v × 100
// with one decimal and "%".
export const pctWinrate = (w: number) => `${fmt(w * 100, 1)}%`;
export const pctVentaja = (v: number) => `+${fmt(v * 100, 1)}%`;
