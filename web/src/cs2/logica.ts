// Pure rules of the CS2 pages and the match tracker: card checks, the texts
// built from a card, who is an ally, suspicious players, storing matches,
// the ban check's decisions, match scores and the reported-player ranking.
import { FUENTE_PRUEBA, esSteam64, leerFicha, type Equipo, type Ficha, type JugadorPartida, type Partida, type Reportes, type Sospechoso, type Stats } from "../superposicion/eventos";
import { COLOR_NIVEL, colorFaceit, colorPremier, MOTIVOS, NOMBRE_NIVEL, textoMotivos } from "../superposicion/marcas";
import type { BanGuardado, FilaRanking, JugadorGuardado, PartidaGuardada, Reciente } from "./tipos";

export { esSteam64 };

export { COLOR_NIVEL, colorFaceit, colorPremier, MOTIVOS, NOMBRE_NIVEL, textoMotivos };

export const FICHA_ILEGIBLE = "El servidor devolvió una ficha que no se pudo leer.";

// The card as the backend answered it, or the failure text.
export function revisarFicha(valor: unknown): { ficha: Ficha } | { error: string } {
  if (typeof valor !== "object" || valor === null) return { error: FICHA_ILEGIBLE };
  const v = valor as Record<string, unknown>;
  if (typeof v.error === "string" && v.error) return { error: v.error };
  if ("error" in v && v.error != null) return { error: "No se pudo armar la ficha." };
  // The overlay's reader: the pages and the tracker get the same checked
  // card the overlay draws, with missing parts filled and wrong types dropped.
  const ficha = leerFicha(valor);
  return ficha ? { ficha } : { error: FICHA_ILEGIBLE };
}

// Account age: months of 30.44 days since `creada` (seconds).
export function antiguedad(creada: number | null, ahoraMs: number): string {
  if (creada === null) return "Oculta";
  const meses = Math.floor((ahoraMs / 1000 - creada) / (30.44 * 86400));
  if (meses >= 24) return `${Math.floor(meses / 12)} años`;
  if (meses >= 12) return "1 año";
  if (meses <= 1) return "1 mes";
  return `${meses} meses`;
}

export function frescura(actualizado: number, ahoraMs: number): string {
  const min = (ahoraMs - actualizado) / 60000;
  if (min < 1) return "recién";
  if (min < 60) return `hace ${Math.floor(min)} min`;
  return `hace ${Math.round(min / 60)} h`;
}

// "recién", "hace <n> min", "hace <n> h", or the date and time.
export function cuando(ms: number, ahoraMs: number): string {
  const min = (ahoraMs - ms) / 60000;
  if (min < 1) return "recién";
  if (min < 60) return `hace ${Math.floor(min)} min`;
  if (min < 24 * 60) return `hace ${Math.floor(min / 60)} h`;
  return fechaHora(ms);
}

export const fechaHora = (ms: number) => new Date(ms).toLocaleString("es-AR", { dateStyle: "short", timeStyle: "short" });
export const fechaCorta = (ms: number) => new Date(ms).toLocaleDateString("es-AR", { day: "numeric", month: "short", year: "numeric" });

export const plural = (n: number, uno: string, varios: string) => (n === 1 ? `1 ${uno}` : `${n} ${varios}`);

// The last report: under one day "Hoy", 1 "Ayer", under 30 "Hace <n> días", else the date.
export function ultimoReporte(iso: string, ahoraMs: number): string {
  const ms = Date.parse(iso);
  if (!Number.isFinite(ms)) return "—";
  const dias = Math.floor((ahoraMs - ms) / 86400000);
  if (dias < 1) return "Hoy";
  if (dias === 1) return "Ayer";
  if (dias < 30) return `Hace ${dias} días`;
  return fechaCorta(ms);
}

// The recent lookups: this one first, no older copy, at most 6.
export function agregarReciente(lista: Reciente[], nuevo: Reciente): Reciente[] {
  return [nuevo, ...lista.filter((r) => r.steam64 !== nuevo.steam64)].slice(0, 6);
}

// ---- Match tracking -------------------------------------------------------

// Whether the player is an ally of user `yo` (step 9's rule).
export function esAliado(equipos: Equipo[], indiceEquipo: number, yo: string | null): boolean {
  if (yo) return equipos[indiceEquipo]?.jugadores.some((j) => j.steam64 === yo) ?? false;
  return indiceEquipo === 0;
}

// Every player but the user, with its ally flag.
export function otrosJugadores(partida: Partida, yo: string | null): { jugador: JugadorPartida; aliado: boolean }[] {
  return partida.equipos.flatMap((e, i) => e.jugadores.filter((j) => j.steam64 !== yo).map((jugador) => ({ jugador, aliado: esAliado(partida.equipos, i, yo) })));
}

export function nombreJugador(j: JugadorPartida, porDefecto: string): string {
  return j.ficha?.nombre ?? j.previa?.nick ?? porDefecto;
}

// The record stored for a finished match, or null when it has no other players.
export function registroPartida(partida: Partida, yo: string | null, ahoraMs: number): PartidaGuardada | null {
  const jugadores: JugadorGuardado[] = otrosJugadores(partida, yo).map(({ jugador: j, aliado }) => ({
    steam64: j.steam64,
    nombre: nombreJugador(j, j.steam64),
    avatar: j.ficha?.avatar ?? null,
    aliado,
    confianza: j.ficha?.confianza.nivel ?? null,
    reportes: j.reportes?.total ?? 0,
    bans: j.ficha ? j.ficha.steam.vac + j.ficha.steam.juego : 0,
    ...(j.stats ? { stats: j.stats } : {}),
  }));
  if (jugadores.length === 0) return null;
  const registro: PartidaGuardada = { id: partida.id ?? String(ahoraMs), fuente: partida.fuente, titulo: partida.titulo, fecha: partida.fecha ?? ahoraMs, jugadores };
  if (partida.marcador) {
    registro.marcador = partida.marcador;
    const propio = yo ? partida.equipos.flatMap((e) => e.jugadores).find((j) => j.steam64 === yo) : undefined;
    registro.propias = propio?.stats ?? null;
  }
  return registro;
}

// The stored list with `registro` in it, or null when nothing changes: a
// stored match with a score is never replaced by the same one without.
export function guardarPartida(lista: PartidaGuardada[], registro: PartidaGuardada): PartidaGuardada[] | null {
  const previa = lista.find((p) => p.id === registro.id);
  if (previa && (previa.marcador || !registro.marcador)) return null;
  return [registro, ...lista.filter((p) => p.id !== registro.id)].sort((a, b) => b.fecha - a.fecha).slice(0, 60);
}

// Suspicious players of a match for user `yo` (the overlay's alert).
export function sospechosos(partida: Partida, yo: string | null): Sospechoso[] {
  const lista: Sospechoso[] = [];
  for (const { jugador: j, aliado } of otrosJugadores(partida, yo)) {
    const motivos: string[] = [];
    const total = j.reportes?.total ?? 0;
    if (total >= 2) motivos.push(`${total} reportes`);
    if (j.ficha?.confianza.nivel === "dudoso") motivos.push("Confianza dudosa");
    const dias = j.ficha?.steam.diasUltimoBan;
    // A ban alert only for a player who has a ban: a stray day count on a
    // clean card means nothing.
    const tieneBan = (j.ficha?.steam.vac ?? 0) > 0 || (j.ficha?.steam.juego ?? 0) > 0;
    if (tieneBan && typeof dias === "number" && dias <= 730) motivos.push(`${(j.ficha?.steam.vac ?? 0) > 0 ? "VAC" : "Ban"} hace ${dias} días`);
    if (motivos.length) lista.push({ steam64: j.steam64, nombre: nombreJugador(j, "Jugador"), aliado, motivos });
  }
  return lista;
}

export const DIA_MS = 86400000;

// Players to ask about: from the stored matches of the last 90 days (never
// the test source), oldest first, each player not in the ban list mapped to
// the first match he was met in.
export function candidatosBan(partidas: PartidaGuardada[], bans: BanGuardado[], ahoraMs: number): Map<string, { partida: PartidaGuardada; jugador: JugadorGuardado }> {
  const conocidos = new Set(bans.map((b) => b.steam64));
  const mapa = new Map<string, { partida: PartidaGuardada; jugador: JugadorGuardado }>();
  const elegidas = partidas.filter((p) => p.fuente !== FUENTE_PRUEBA && p.fecha >= ahoraMs - 90 * DIA_MS).sort((a, b) => a.fecha - b.fecha);
  for (const p of elegidas) for (const j of p.jugadores) if (!conocidos.has(j.steam64) && !mapa.has(j.steam64)) mapa.set(j.steam64, { partida: p, jugador: j });
  return mapa;
}

// A new ban: estimated after the match (a day of slack) and more bans than
// the player had when met.
export function banNuevo(
  c: { partida: PartidaGuardada; jugador: JugadorGuardado },
  respuesta: { vac: number; juego: number; dias: number },
  ahoraMs: number,
): BanGuardado | null {
  const estimado = ahoraMs - respuesta.dias * DIA_MS;
  if (estimado + DIA_MS < c.partida.fecha) return null;
  if (respuesta.vac + respuesta.juego <= c.jugador.bans) return null;
  return {
    steam64: c.jugador.steam64,
    nombre: c.jugador.nombre,
    avatar: c.jugador.avatar,
    vac: respuesta.vac > 0,
    fecha: Math.max(estimado, c.partida.fecha),
    partida: c.partida.id,
    detectado: ahoraMs,
    visto: false,
  };
}

// Counts of Mis partidas: players tracked (not the test source), suspicious
// (2 reports or more, or "dudoso"), banned (the ban list).
export function conteos(partidas: PartidaGuardada[], bans: BanGuardado[]) {
  const seguidos = new Set<string>();
  const sospechosos = new Set<string>();
  for (const p of partidas) {
    for (const j of p.jugadores) {
      if (p.fuente !== FUENTE_PRUEBA) seguidos.add(j.steam64);
      if (j.reportes >= 2 || j.confianza === "dudoso") sospechosos.add(j.steam64);
    }
  }
  return { seguidos: seguidos.size, sospechosos: sospechosos.size, baneados: bans.length };
}

export function textoMarcador(m: [number, number]): string {
  const r = m[0] > m[1] ? "Victoria" : m[0] < m[1] ? "Derrota" : "Empate";
  return `${r} ${m[0]}-${m[1]}`;
}

// "Ganó" / "Perdió" for a team, nothing when tied.
export function resultadoEquipo(m: [number, number], propio: boolean): string | null {
  if (m[0] === m[1]) return null;
  return m[0] > m[1] === propio ? "Ganó" : "Perdió";
}

export interface FilaPartida {
  steam64: string | null;
  nombre: string;
  avatar: string | null;
  yo: boolean;
  jugador: JugadorGuardado | null;
  stats: Stats | null;
}

// The two lists of a stored match; with a score the user joins his team
// as "Vos" and each list goes by kills, players without stats last.
export function equiposDe(p: PartidaGuardada): { aliados: FilaPartida[]; rivales: FilaPartida[]; mvp: string | null } {
  const fila = (j: JugadorGuardado): FilaPartida => ({ steam64: j.steam64, nombre: j.nombre, avatar: j.avatar, yo: false, jugador: j, stats: j.stats ?? null });
  const aliados = p.jugadores.filter((j) => j.aliado).map(fila);
  const rivales = p.jugadores.filter((j) => !j.aliado).map(fila);
  if (p.marcador) {
    aliados.push({ steam64: null, nombre: "Vos", avatar: null, yo: true, jugador: null, stats: p.propias ?? null });
    const porKills = (a: FilaPartida, b: FilaPartida) => (b.stats?.k ?? -1) - (a.stats?.k ?? -1);
    aliados.sort(porKills);
    rivales.sort(porKills);
  }
  let mvp: string | null = null;
  let mejor = -Infinity;
  for (const f of [...aliados, ...rivales]) {
    const r = f.stats?.rating;
    if (typeof r === "number" && r > mejor) {
      mejor = r;
      mvp = f.yo ? "yo" : f.steam64;
    }
  }
  return { aliados, rivales, mvp };
}

// Rating as a sign and |rating × 100| with two decimals.
export function textoRating(r: number | null | undefined): string {
  if (typeof r !== "number") return "–";
  return `${r < 0 ? "−" : "+"}${Math.abs(r * 100).toLocaleString("es-AR", { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;
}

// ---- Ranking ---------------------------------------------------------------

export type Estado = "todos" | "conBan" | "sinBan" | "mios";
export type Columna = "jugador" | "reportes" | "ultimo";
export interface Orden {
  columna: Columna;
  descendente: boolean;
}
export const ORDEN_INICIAL: Orden = { columna: "reportes", descendente: true };

// Clicking the active column reverses it; a new one starts descending, "jugador" ascending.
export function alternarOrden(actual: Orden, columna: Columna): Orden {
  if (actual.columna === columna) return { columna, descendente: !actual.descendente };
  return { columna, descendente: columna !== "jugador" };
}

const colacion = new Intl.Collator("es");

export function filtrarRanking(filas: FilaRanking[], busqueda: string, estado: Estado, orden: Orden): (FilaRanking & { posicion: number })[] {
  const q = busqueda.trim().toLowerCase();
  const con = filas.map((f, i) => ({ ...f, posicion: i + 1 }));
  const elegidas = con.filter((f) => {
    if (q && !(f.nombre ?? "").toLowerCase().includes(q) && !f.steam64.includes(q)) return false;
    if (estado === "conBan") return f.bans > 0;
    if (estado === "sinBan") return f.bans === 0;
    if (estado === "mios") return f.mio;
    return true;
  });
  const fecha = (f: FilaRanking) => Date.parse(f.ultimo) || 0;
  const cmp = (a: FilaRanking, b: FilaRanking) => {
    if (orden.columna === "jugador") return colacion.compare(a.nombre ?? a.steam64, b.nombre ?? b.steam64);
    if (orden.columna === "ultimo") return fecha(a) - fecha(b);
    return a.total - b.total || fecha(a) - fecha(b);
  };
  return elegidas.sort((a, b) => (orden.descendente ? -cmp(a, b) : cmp(a, b)));
}

export function figurasRanking(filas: FilaRanking[]) {
  return {
    jugadores: filas.length,
    reportes: filas.reduce((t, f) => t + f.total, 0),
    conBan: filas.filter((f) => f.bans > 0).length,
    mios: filas.filter((f) => f.mio).length,
  };
}

// ---- Live FACEIT match -----------------------------------------------------

// Whether the TAB panel is wanted: the overlay on, an active CS2 entry whose
// `panelTab` is not false.
export function panelTabQuerido(config: unknown): boolean {
  if (typeof config !== "object" || config === null) return false;
  const c = config as { activo?: unknown; juegos?: unknown };
  if (c.activo !== true || !Array.isArray(c.juegos)) return false;
  return c.juegos.some((j) => {
    const e = j as { proceso?: unknown; activo?: unknown; panelTab?: unknown };
    return typeof e?.proceso === "string" && e.proceso.toLowerCase().startsWith("cs2") && e.activo === true && e.panelTab !== false;
  });
}

export interface PartidaFaceit {
  id: string;
  mapa: string | null;
  equipos: { nombre: string; jugadores: { steam64: string; nick: string | null; nivel: number | null }[] }[];
}

const sinDe = (mapa: string) => mapa.replace(/^de_/, "");

// The match set from a FACEIT answer: the user's team first.
export function desdeFaceit(p: PartidaFaceit, yo: string): { titulo: string; equipos: Equipo[] } {
  let equipos = p.equipos.map((e) => ({
    nombre: e.nombre,
    jugadores: e.jugadores.filter((j) => esSteam64(j.steam64)).map((j) => ({ steam64: j.steam64, ficha: null, error: null, previa: { nick: j.nick, nivel: j.nivel } })),
  }));
  if (equipos[1]?.jugadores.some((j) => j.steam64 === yo)) equipos = [equipos[1], equipos[0], ...equipos.slice(2)];
  return { titulo: p.mapa ? `FACEIT · ${sinDe(p.mapa)}` : "FACEIT", equipos };
}

export interface PartidaLeetify {
  id: string;
  tipo: "premier" | "competitivo";
  mapa: string | null;
  terminada: string;
  marcador: [number, number] | null;
  equipos: { nombre: string; jugadores: (string | { steam64: string; nick?: string | null; nivel?: number | null; stats?: Stats })[] }[];
}

export function desdeLeetify(p: PartidaLeetify): Partida {
  const titulo = (p.tipo === "premier" ? "Premier" : "Competitivo") + (p.mapa ? ` · ${sinDe(p.mapa)}` : "");
  const fecha = Date.parse(p.terminada);
  return {
    fuente: p.tipo,
    titulo,
    id: `leetify-${p.id}`,
    fecha: Number.isFinite(fecha) ? fecha : undefined,
    marcador: p.marcador,
    equipos: p.equipos.map((e) => ({
      nombre: e.nombre,
      jugadores: e.jugadores
        .map((j): JugadorPartida | null => {
          if (typeof j === "string") return esSteam64(j) ? { steam64: j, ficha: null, error: null } : null;
          if (!esSteam64(j.steam64)) return null;
          return { steam64: j.steam64, ficha: null, error: null, ...(j.nick != null ? { previa: { nick: j.nick, nivel: j.nivel ?? null } } : {}), ...(j.stats ? { stats: j.stats } : {}) };
        })
        .filter((j): j is JugadorPartida => j !== null),
    })),
  };
}

// Attaches reports to every player of a match (missing ones stay missing).
export function conReportes(partida: Partida, mapa: Record<string, Reportes>): Partida {
  return { ...partida, equipos: partida.equipos.map((e) => ({ ...e, jugadores: e.jugadores.map((j) => (mapa[j.steam64] ? { ...j, reportes: mapa[j.steam64] } : j)) })) };
}

export function conJugador(partida: Partida, steam64: string, cambio: Partial<JugadorPartida>): Partida {
  return { ...partida, equipos: partida.equipos.map((e) => ({ ...e, jugadores: e.jugadores.map((j) => (j.steam64 === steam64 ? { ...j, ...cambio } : j)) })) };
}

