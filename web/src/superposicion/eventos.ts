// The events the overlay window draws from, with their payload types and
// lenient readers: a payload of another shape reads as "nothing", so a feed
// that sends something odd never breaks the overlay. The main window's
// feeds (match tracking, the Deadlock session and counters) import these
// types to build what they send.
import { MOTIVOS } from "./marcas";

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
export type Motivo = "aimbot" | "wallhack" | "triggerbot" | "spinbot" | "otro";

const NIVELES_CONFIANZA: readonly string[] = ["confiable", "normal", "dudoso"];
const NIVELES_ANOMALIA: readonly string[] = ["rara", "muy_rara"];
const IDS_MOTIVOS: readonly string[] = MOTIVOS.map((m) => m.id);

// A player card as the backend's `ficha-jugador` builds it.
export interface Ficha {
  version: 1;
  steam64: string;
  nombre: string;
  avatar: string | null;
  pais: string | null;
  privado: boolean;
  actualizado: number;
  perfil: string;
  confianza: {
    puntaje: number;
    nivel: NivelConfianza;
    motivos: { texto: string; efecto: number }[];
    anomalias: Record<string, { nivel: NivelAnomalia; detalle: string }>;
  };
  steam: {
    creada: number | null;
    nivel: number | null;
    horasCs2: number | null;
    vac: number;
    juego: number;
    amigos: number | null;
    amigosBaneados: number;
    amigosRevisados: number;
    diasUltimoBan: number | null;
  };
  leetify: {
    premier: number | null;
    rating: number | null;
    kd: number | null;
    adr: number | null;
    aim: number | null;
    utilidad: number | null;
    posicion: number | null;
    reaccionMs: number | null;
    preaim: number | null;
    cabeza: number | null;
    winrate: number | null;
    partidas: number | null;
    fuente: string;
  } | null;
  faceit: {
    nickname: string | null;
    nivel: number | null;
    elo: number | null;
    kd: number | null;
    winrate: number | null;
    cabeza: number | null;
    partidas: number;
    recientes: { kd: number | null; cabeza: number | null; winrate: number | null; adr: number | null } | null;
  } | null;
}

// The community reports of one player.
export interface Reportes {
  total: number;
  motivos: Partial<Record<Motivo, number>>;
  mio: boolean;
  ultimo: string;
}

// A player's own figures in a finished match, when the source gave them.
export interface Stats {
  k?: number | null;
  d?: number | null;
  a?: number | null;
  adr?: number | null;
  hs?: number | null;
  rating?: number | null;
}

export interface JugadorPartida {
  steam64: string;
  ficha: Ficha | null;
  error: string | null;
  previa?: { nick: string | null; nivel: number | null };
  stats?: Stats;
  reportes?: Reportes;
}

export interface Equipo {
  nombre: string;
  jugadores: JugadorPartida[];
}

// "faceit", "premier", "competitivo" or the overlay settings' test source.
export type Fuente = "faceit" | "premier" | "competitivo" | "prueba";
export const FUENTE_PRUEBA: Fuente = "prueba";
export const FUENTES: readonly Fuente[] = ["faceit", "premier", "competitivo", FUENTE_PRUEBA];

// The current match (payload of "superposicion-partida", or null).
export interface Partida {
  fuente: Fuente;
  titulo: string;
  equipos: Equipo[];
  // Imported matches only.
  id?: string;
  fecha?: number;
  marcador?: [number, number] | null;
}

// One player of the suspicious-player alert.
export interface Sospechoso {
  steam64: string;
  nombre: string;
  aliado: boolean;
  motivos: string[];
}

const textoONulo = (v: unknown): string | null => (typeof v === "string" ? v : null);
const enLista = <T extends string>(lista: readonly string[], v: unknown): v is T => typeof v === "string" && lista.includes(v);
export const esSteam64 = (v: unknown): v is string => typeof v === "string" && /^7656\d{13}$/.test(v);

// A card that is not version 1 of a SteamID64, or lacks a readable
// confidence or Steam block, reads as null; any other missing part takes
// its empty value, so the panels never meet a value of another type.
export function leerFicha(v: unknown): Ficha | null {
  if (!esObj(v) || v.version !== 1 || !esSteam64(v.steam64)) return null;
  const c = v.confianza;
  const s = v.steam;
  if (!esObj(c) || numero(c.puntaje) === null || !enLista<NivelConfianza>(NIVELES_CONFIANZA, c.nivel) || !esObj(s)) return null;
  const anomalias: Ficha["confianza"]["anomalias"] = {};
  if (esObj(c.anomalias)) {
    for (const [clave, a] of Object.entries(c.anomalias)) {
      if (esObj(a) && enLista<NivelAnomalia>(NIVELES_ANOMALIA, a.nivel)) anomalias[clave] = { nivel: a.nivel, detalle: textoO(a.detalle) };
    }
  }
  const l = v.leetify;
  const f = v.faceit;
  const r = esObj(f) ? f.recientes : null;
  return {
    version: 1,
    steam64: v.steam64,
    nombre: textoO(v.nombre, v.steam64),
    avatar: textoONulo(v.avatar),
    pais: textoONulo(v.pais),
    privado: v.privado === true,
    actualizado: numero(v.actualizado) ?? 0,
    perfil: textoO(v.perfil),
    confianza: {
      puntaje: numero(c.puntaje) ?? 0,
      nivel: c.nivel,
      motivos: (Array.isArray(c.motivos) ? c.motivos : []).filter(esObj).map((m) => ({ texto: textoO(m.texto), efecto: numero(m.efecto) ?? 0 })),
      anomalias,
    },
    steam: {
      creada: numero(s.creada),
      nivel: numero(s.nivel),
      horasCs2: numero(s.horasCs2),
      vac: numero(s.vac) ?? 0,
      juego: numero(s.juego) ?? 0,
      amigos: numero(s.amigos),
      amigosBaneados: numero(s.amigosBaneados) ?? 0,
      amigosRevisados: numero(s.amigosRevisados) ?? 0,
      diasUltimoBan: numero(s.diasUltimoBan),
    },
    leetify: esObj(l)
      ? {
          premier: numero(l.premier),
          rating: numero(l.rating),
          kd: numero(l.kd),
          adr: numero(l.adr),
          aim: numero(l.aim),
          utilidad: numero(l.utilidad),
          posicion: numero(l.posicion),
          reaccionMs: numero(l.reaccionMs),
          preaim: numero(l.preaim),
          cabeza: numero(l.cabeza),
          winrate: numero(l.winrate),
          partidas: numero(l.partidas),
          fuente: textoO(l.fuente),
        }
      : null,
    faceit: esObj(f)
      ? {
          nickname: textoONulo(f.nickname),
          nivel: numero(f.nivel),
          elo: numero(f.elo),
          kd: numero(f.kd),
          winrate: numero(f.winrate),
          cabeza: numero(f.cabeza),
          partidas: numero(f.partidas) ?? 0,
          recientes: esObj(r) ? { kd: numero(r.kd), cabeza: numero(r.cabeza), winrate: numero(r.winrate), adr: numero(r.adr) } : null,
        }
      : null,
  };
}

function leerReportes(v: unknown): Reportes | undefined {
  if (!esObj(v)) return undefined;
  const motivos: Reportes["motivos"] = {};
  if (esObj(v.motivos)) {
    for (const [m, n] of Object.entries(v.motivos)) if (enLista<Motivo>(IDS_MOTIVOS, m) && numero(n) !== null) motivos[m] = n as number;
  }
  return { total: numero(v.total) ?? 0, motivos, mio: v.mio === true, ultimo: textoO(v.ultimo) };
}

const CLAVES_STATS = ["k", "d", "a", "adr", "hs", "rating"] as const;

function leerStats(v: unknown): Stats | undefined {
  if (!esObj(v)) return undefined;
  const s: Stats = {};
  for (const k of CLAVES_STATS) if (k in v) s[k] = numero(v[k]);
  return s;
}

function leerJugador(v: unknown): JugadorPartida | null {
  if (!esObj(v) || typeof v.steam64 !== "string") return null;
  const j: JugadorPartida = { steam64: v.steam64, ficha: leerFicha(v.ficha), error: textoONulo(v.error) };
  if (esObj(v.previa)) j.previa = { nick: textoONulo(v.previa.nick), nivel: numero(v.previa.nivel) };
  const stats = leerStats(v.stats);
  if (stats) j.stats = stats;
  const reportes = leerReportes(v.reportes);
  if (reportes) j.reportes = reportes;
  return j;
}

function leerMarcador(v: unknown): [number, number] | null {
  return Array.isArray(v) && v.length === 2 && numero(v[0]) !== null && numero(v[1]) !== null ? [v[0], v[1]] : null;
}

// null: no match (also a payload without teams or of an unknown source).
export function leerPartida(v: unknown): Partida | null {
  if (!esObj(v) || !Array.isArray(v.equipos) || !enLista<Fuente>(FUENTES, v.fuente)) return null;
  const equipos = v.equipos.filter(esObj).map((e) => ({
    nombre: textoO(e.nombre),
    jugadores: (Array.isArray(e.jugadores) ? e.jugadores : []).map(leerJugador).filter((j): j is JugadorPartida => j !== null),
  }));
  const p: Partida = { fuente: v.fuente, titulo: textoO(v.titulo), equipos };
  if (typeof v.id === "string") p.id = v.id;
  if (numero(v.fecha) !== null) p.fecha = v.fecha as number;
  if ("marcador" in v) p.marcador = leerMarcador(v.marcador);
  return p;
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

// A rank as the statistics client answers it.
export interface DlRango {
  badge: number;
  tier: number;
  sub: number;
  nombre: string;
  color: string;
  imagen: string;
}

// Payload of "superposicion-deadlock" (null while Deadlock is not running).
// `rango`: absent until the first rank lookup, null for "no rank".
export interface DlSesion {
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
export function leerSesionDeadlock(v: unknown): DlSesion | null {
  if (!esObj(v)) return null;
  const s: DlSesion = { victorias: numero(v.victorias) ?? 0, derrotas: numero(v.derrotas) ?? 0 };
  if ("rango" in v) s.rango = leerRango(v.rango);
  return s;
}

// An item with its advantage against a rival (or the whole team).
export interface DlItemVentaja {
  id: number;
  nombre: string;
  imagen: string | null;
  ranura: string;
  costo: number;
  ventaja: number;
}

export interface DlHeroeCorto {
  id: number;
  nombre: string;
  icono: string | null;
}

// A hero that beats a rival, with its win rate against it.
export interface DlCounterHeroe extends DlHeroeCorto {
  winrate: number;
}

export interface DlRivalCounters extends DlHeroeCorto {
  linea: number | null;
  enTuLinea: boolean;
  items: DlItemVentaja[];
  counters: DlCounterHeroe[];
  tuWinrate: number | null;
  cargando: boolean;
}

// The counters result; the payload of "superposicion-counters" when it has
// at least one rival (else that event carries null).
export interface DlCounters {
  heroe: DlHeroeCorto | null;
  linea: number | null;
  rivales: DlRivalCounters[];
  equipo: DlItemVentaja[];
  error: string | null;
}

function leerItem(v: unknown): DlItemVentaja | null {
  if (!esObj(v)) return null;
  return {
    id: numero(v.id) ?? 0,
    nombre: textoO(v.nombre),
    imagen: textoONulo(v.imagen),
    ranura: textoO(v.ranura),
    costo: numero(v.costo) ?? 0,
    ventaja: numero(v.ventaja) ?? 0,
  };
}
const items = (v: unknown) => (Array.isArray(v) ? v.map(leerItem).filter((i): i is DlItemVentaja => i !== null) : []);

const leerHeroe = (v: Obj): DlHeroeCorto => ({ id: numero(v.id) ?? 0, nombre: textoO(v.nombre), icono: textoONulo(v.icono) });

// null: no rivals chosen (the panel is not drawn).
export function leerCounters(v: unknown): DlCounters | null {
  if (!esObj(v) || !Array.isArray(v.rivales)) return null;
  const rivales = v.rivales.filter(esObj).map((r) => ({
    ...leerHeroe(r),
    linea: numero(r.linea),
    enTuLinea: r.enTuLinea === true,
    items: items(r.items),
    counters: (Array.isArray(r.counters) ? r.counters : []).filter(esObj).map((h) => ({ ...leerHeroe(h), winrate: numero(h.winrate) ?? 0 })),
    tuWinrate: numero(r.tuWinrate),
    cargando: r.cargando === true,
  }));
  if (rivales.length === 0) return null;
  return {
    heroe: esObj(v.heroe) ? leerHeroe(v.heroe) : null,
    linea: numero(v.linea),
    rivales,
    equipo: items(v.equipo),
    error: textoONulo(v.error),
  };
}
