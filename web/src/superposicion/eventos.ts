// The events the overlay window draws from, with their payload types and
// lenient readers: a payload of another shape reads as "nothing", so a feed
// that sends something odd never breaks the overlay. The main window's
// feeds (match tracking, the Deadlock session and counters) import these
// types to build what they send.

export const EVENTO_SUPERPOSICION = "superposicion";
export const EVENTO_TAB = "superposicion-tab";
export const EVENTO_MOUSE = "superposicion-mouse";
export const EVENTO_PARTIDA = "superposicion-partida";
export const EVENTO_ALERTA = "superposicion-alerta";
export const EVENTO_DEADLOCK = "superposicion-deadlock";
export const EVENTO_COUNTERS = "superposicion-counters";
// Sent by the overlay to the main window: "send me the match, the session
// and the counters again".
export const EVENTO_PEDIR_PARTIDA = "superposicion-pedir-partida";

type Obj = Record<string, unknown>;
const esObj = (v: unknown): v is Obj => v !== null && typeof v === "object" && !Array.isArray(v);
const numero = (v: unknown): number | null => (typeof v === "number" && Number.isFinite(v) ? v : null);
const textoO = (v: unknown, d = ""): string => (typeof v === "string" ? v : d);

// ------------------------------------------------------------ game entry

// One game's overlay design as the settings store it; keys the page does
// not know are kept as they are.
export interface JuegoConfig {
  proceso: string;
  nombre?: string;
  activo?: boolean;
  widgets?: string[];
  x?: number;
  y?: number;
  escala?: number;
  opacidad?: number;
  horizontal?: boolean;
  panelTab?: boolean;
  sesionX?: number;
  sesionY?: number;
  countersX?: number;
  countersY?: number;
  panelCounters?: boolean;
  [otra: string]: unknown;
}

export function leerJuegoConfig(v: unknown): JuegoConfig | null {
  if (!esObj(v) || typeof v.proceso !== "string") return null;
  const j: JuegoConfig = { ...v, proceso: v.proceso };
  j.widgets = Array.isArray(v.widgets) ? v.widgets.filter((w): w is string => typeof w === "string") : undefined;
  if (j.widgets === undefined) delete j.widgets;
  return j;
}

// ------------------------------------------------------------ live values

export interface Servidor {
  pais?: string;
  ciudad?: string;
}

// `servidor`: undefined while the server is not known yet, null for a
// direct connection.
export interface DatosSuperposicion {
  fps?: number | null;
  hz?: number | null;
  cpu?: number | null;
  gpu?: number | null;
  ram?: number | null;
  ping?: number | null;
  jitter?: number | null;
  perdida?: number | null;
  servidor?: Servidor | null;
}

export interface EventoSuperposicion {
  juego: JuegoConfig;
  datos: DatosSuperposicion;
}

const VALORES = ["fps", "hz", "cpu", "gpu", "ram", "ping", "jitter", "perdida"] as const;

export function leerDatos(v: unknown): DatosSuperposicion {
  const o = esObj(v) ? v : {};
  const d: DatosSuperposicion = {};
  for (const k of VALORES) d[k] = numero(o[k]);
  if ("servidor" in o) {
    const s = o.servidor;
    d.servidor = esObj(s) ? { pais: textoO(s.pais) || undefined, ciudad: textoO(s.ciudad) || undefined } : null;
  }
  return d;
}

export function leerEventoSuperposicion(v: unknown): EventoSuperposicion | null {
  if (!esObj(v)) return null;
  const juego = leerJuegoConfig(v.juego);
  if (!juego) return null;
  return { juego, datos: leerDatos(v.datos) };
}

// ------------------------------------------------------------ CS2 match

export type NivelConfianza = "confiable" | "normal" | "dudoso";
export type NivelAnomalia = "rara" | "muy_rara";

export interface Ficha {
  version: number;
  steam64: string;
  nombre: string;
  avatar?: string | null;
  pais?: string | null;
  privado?: boolean;
  confianza?: {
    puntaje: number;
    nivel: NivelConfianza;
    motivos?: { texto: string; efecto: number }[];
    anomalias?: Record<string, { nivel: NivelAnomalia; detalle?: string }>;
  };
  steam?: { vac?: number; juego?: number; diasUltimoBan?: number | null; [k: string]: unknown };
  leetify?: {
    premier?: number | null;
    kd?: number | null;
    aim?: number | null;
    reaccionMs?: number | null;
    winrate?: number | null;
    [k: string]: unknown;
  } | null;
  faceit?: {
    nickname?: string;
    nivel?: number | null;
    elo?: number | null;
    kd?: number | null;
    winrate?: number | null;
    cabeza?: number | null;
    partidas?: number | null;
    recientes?: { kd?: number | null; cabeza?: number | null; winrate?: number | null; adr?: number | null } | null;
  } | null;
  [k: string]: unknown;
}

export interface ReportesJugador {
  total: number;
  motivos?: Record<string, number>;
  mio?: boolean;
  ultimo?: unknown;
}

export interface JugadorPartida {
  steam64: string;
  ficha: Ficha | null;
  error: string | null;
  previa?: { nick?: string; nivel?: number | null };
  stats?: unknown;
  reportes?: ReportesJugador;
}

export interface EquipoPartida {
  nombre: string;
  jugadores: JugadorPartida[];
}

export interface Partida {
  id?: string;
  fuente: string;
  titulo: string;
  equipos: EquipoPartida[];
  [k: string]: unknown;
}

function leerJugador(v: unknown): JugadorPartida | null {
  if (!esObj(v) || typeof v.steam64 !== "string") return null;
  const ficha = esObj(v.ficha) && typeof v.ficha.steam64 === "string" ? (v.ficha as unknown as Ficha) : null;
  const j: JugadorPartida = { steam64: v.steam64, ficha, error: typeof v.error === "string" ? v.error : null };
  if (esObj(v.previa)) j.previa = { nick: textoO(v.previa.nick) || undefined, nivel: numero(v.previa.nivel) };
  if ("stats" in v) j.stats = v.stats;
  if (esObj(v.reportes)) j.reportes = { ...(v.reportes as Obj), total: numero(v.reportes.total) ?? 0 } as ReportesJugador;
  return j;
}

export function leerPartida(v: unknown): Partida | null {
  if (!esObj(v) || !Array.isArray(v.equipos)) return null;
  const equipos = v.equipos.filter(esObj).map((e) => ({
    nombre: textoO(e.nombre),
    jugadores: (Array.isArray(e.jugadores) ? e.jugadores : []).map(leerJugador).filter((j): j is JugadorPartida => j !== null),
  }));
  return { ...v, fuente: textoO(v.fuente), titulo: textoO(v.titulo), equipos };
}

// One player of the suspicious-player alert.
export interface Sospechoso {
  steam64: string;
  nombre: string;
  aliado: boolean;
  motivos: string[];
}

export function leerAlerta(v: unknown): Sospechoso[] {
  if (!Array.isArray(v)) return [];
  return v.filter(esObj).map((s) => ({
    steam64: textoO(s.steam64),
    nombre: textoO(s.nombre, "Jugador"),
    aliado: s.aliado === true,
    motivos: Array.isArray(s.motivos) ? s.motivos.filter((m): m is string => typeof m === "string") : [],
  }));
}

// ------------------------------------------------------------ Deadlock

export interface DlRango {
  badge: number;
  tier: number;
  sub: number;
  nombre: string;
  color: string;
  imagen: string;
}

// `rango`: undefined until the first rank lookup, null for "no rank".
export interface SesionDeadlock {
  rango?: DlRango | null;
  victorias: number;
  derrotas: number;
}

function leerRango(v: unknown): DlRango | null {
  if (!esObj(v)) return null;
  return {
    badge: numero(v.badge) ?? 0,
    tier: numero(v.tier) ?? 0,
    sub: numero(v.sub) ?? 0,
    nombre: textoO(v.nombre),
    color: textoO(v.color),
    imagen: textoO(v.imagen),
  };
}

// null: Deadlock is not running (or an unreadable payload).
export function leerSesionDeadlock(v: unknown): SesionDeadlock | null {
  if (!esObj(v)) return null;
  const s: SesionDeadlock = { victorias: numero(v.victorias) ?? 0, derrotas: numero(v.derrotas) ?? 0 };
  if ("rango" in v) s.rango = leerRango(v.rango);
  return s;
}

export interface DlItem {
  id: number;
  nombre: string;
  imagen?: string | null;
  ranura: string;
  costo?: number | null;
  ventaja?: number | null;
}

export interface DlHeroeCorto {
  id: number;
  nombre: string;
  icono?: string | null;
}

export interface DlRivalCounters {
  id: number;
  nombre: string;
  icono?: string | null;
  linea: number | null;
  enTuLinea: boolean;
  items: DlItem[];
  counters: (DlHeroeCorto & { winrate: number })[];
  tuWinrate: number | null;
  cargando: boolean;
}

export interface DlCounters {
  heroe: DlHeroeCorto | null;
  linea: number | null;
  rivales: DlRivalCounters[];
  equipo: DlItem[];
  error: string | null;
}

function leerItem(v: unknown): DlItem | null {
  if (!esObj(v)) return null;
  return {
    id: numero(v.id) ?? 0,
    nombre: textoO(v.nombre),
    imagen: typeof v.imagen === "string" ? v.imagen : null,
    ranura: textoO(v.ranura),
    costo: numero(v.costo),
    ventaja: numero(v.ventaja),
  };
}
const items = (v: unknown) => (Array.isArray(v) ? v.map(leerItem).filter((i): i is DlItem => i !== null) : []);

// null: no rivals chosen (the panel is not drawn).
export function leerCounters(v: unknown): DlCounters | null {
  if (!esObj(v) || !Array.isArray(v.rivales)) return null;
  const rivales = v.rivales.filter(esObj).map((r) => ({
    id: numero(r.id) ?? 0,
    nombre: textoO(r.nombre),
    icono: typeof r.icono === "string" ? r.icono : null,
    linea: numero(r.linea),
    enTuLinea: r.enTuLinea === true,
    items: items(r.items),
    counters: [],
    tuWinrate: numero(r.tuWinrate),
    cargando: r.cargando === true,
  }));
  if (rivales.length === 0) return null;
  const heroe = esObj(v.heroe) ? { id: numero(v.heroe.id) ?? 0, nombre: textoO(v.heroe.nombre), icono: typeof v.heroe.icono === "string" ? v.heroe.icono : null } : null;
  return { heroe, linea: numero(v.linea), rivales, equipo: items(v.equipo), error: typeof v.error === "string" ? v.error : null };
}
