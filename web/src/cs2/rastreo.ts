// The CS2 match tracker of the main window: the current match that the
// overlay draws while TAB is held, the live FACEIT loop, the import of
// finished Premier and Competitive matches, the stored matches and bans in
// local storage, the suspicious-player alert and the ban check. Everything
// outside (backend, commands, events, storage, clock, timers) comes in
// through `Dependencias`, so the rules run in tests without a window.
import {
  banNuevo,
  candidatosBan,
  conJugador,
  conReportes,
  desdeFaceit,
  desdeLeetify,
  esSteam64,
  guardarPartida,
  panelTabQuerido,
  registroPartida,
  revisarFicha,
  sospechosos,
  type PartidaFaceit,
  type PartidaLeetify,
} from "./logica";
import { EVENTO_ALERTA, EVENTO_PARTIDA, EVENTO_PEDIR_PARTIDA, FUENTE_PRUEBA, type Equipo, type Ficha, type Fuente, type Partida, type Reportes } from "../superposicion/eventos";
import type { BanGuardado, PartidaGuardada } from "./tipos";

// The answer of one hosted-function call: its JSON, or the error body's
// `error` text (null when the body had none).
export type RespuestaFuncion = { ok: true; datos: unknown } | { ok: false; error: string | null };

export interface Dependencias {
  funcion(nombre: string, cuerpo: Record<string, unknown>): Promise<RespuestaFuncion>;
  rpc(nombre: string, args: Record<string, unknown>): Promise<{ data: unknown; error: { message: string } | null }>;
  haySesion(): Promise<boolean>;
  cs2Abierto(): Promise<boolean>;
  steamCuenta(): Promise<string | null>;
  superposicionLeer(): Promise<unknown>;
  emitir(ventana: string, evento: string, payload: unknown): Promise<void>;
  escuchar(evento: string, f: (payload: unknown) => void): Promise<() => void>;
  ahora(): number;
  leer<T>(clave: string, porDefecto: T): T;
  escribir(clave: string, valor: unknown): void;
  cadaTanto(f: () => void, ms: number): () => void;
}

export const CLAVES = { partidas: "rastreo-partidas", bans: "rastreo-bans", ultima: "rastreo-ultima", leetifyHasta: "rastreo-leetify-hasta" } as const;
const SIN_FICHA = "No se pudo armar la ficha. Revisá la conexión y reintentá.";
const SIN_BANS = "No se pudieron revisar los bans. Reintentá en un rato.";
const MIN = 60000;

// Step 1: the card of a player (forzar: refresh it).
export async function cargarFicha(dep: Pick<Dependencias, "funcion">, steam: string, forzar = false): Promise<{ ficha: Ficha } | { error: string }> {
  let r: RespuestaFuncion;
  try {
    r = await dep.funcion("ficha-jugador", { steam, forzar });
  } catch {
    return { error: SIN_FICHA };
  }
  if (!r.ok) return { error: r.error ?? SIN_FICHA };
  return revisarFicha(r.datos);
}

// The community reports of up to 20 players; null when the call fails.
export async function leerReportes(dep: Pick<Dependencias, "rpc">, ids: string[]): Promise<Record<string, Reportes> | null> {
  try {
    const { data, error } = await dep.rpc("reportes_de", { p_steam64s: ids.slice(0, 20) });
    if (error || typeof data !== "object" || data === null) return null;
    return data as Record<string, Reportes>;
  } catch {
    return null;
  }
}

// Step 2: reports for all players, and three workers loading the cards;
// `adjuntado` is told the merged match after each attachment and answers
// false to stop.
export async function llenarPartida(dep: Pick<Dependencias, "funcion" | "rpc">, inicial: Partida, adjuntado: (p: Partida) => boolean): Promise<Partida> {
  let p = inicial;
  let seguir = true;
  const avisar = () => {
    if (seguir && !adjuntado(p)) seguir = false;
  };
  const ids = [...new Set(p.equipos.flatMap((e) => e.jugadores.map((j) => j.steam64)))];
  const reportes = (async () => {
    for (let i = 0; i < ids.length && seguir; i += 20) {
      const mapa = await leerReportes(dep, ids.slice(i, i + 20));
      if (!mapa || !seguir) continue;
      p = conReportes(p, mapa);
      avisar();
    }
  })();
  const cola = [...ids];
  const trabajador = async () => {
    while (seguir && cola.length) {
      const id = cola.shift()!;
      const r = await cargarFicha(dep, id);
      if (!seguir) return;
      p = conJugador(p, id, "ficha" in r ? { ficha: r.ficha, error: null } : { error: r.error });
      avisar();
    }
  };
  await Promise.all([reportes, trabajador(), trabajador(), trabajador()]);
  return p;
}

export function crearRastreo(dep: Dependencias) {
  let actual: Partida | null = null;
  let generacion = 0;
  const alCambiar = new Set<(p: Partida | null) => void>();
  const alCompletar = new Set<(p: Partida) => void>();
  const alListas = new Set<() => void>();
  const avisarListas = () => alListas.forEach((f) => f());

  function publicar() {
    dep.emitir("superposicion", EVENTO_PARTIDA, actual).catch(() => {});
    alCambiar.forEach((f) => f(actual));
  }

  // Step 3. `id`: the source's own id of the match, so that the same match
  // is stored once even when it is set again after a restart.
  async function establecer(fuente: Fuente, titulo: string, equipos: Equipo[], id?: string): Promise<void> {
    const mia = ++generacion;
    actual = {
      fuente,
      titulo,
      ...(id ? { id } : {}),
      equipos: equipos.map((e) => ({
        nombre: e.nombre,
        jugadores: e.jugadores.map((j) => ({ steam64: j.steam64, ficha: null, error: null, ...(j.previa ? { previa: j.previa } : {}), ...(j.stats ? { stats: j.stats } : {}) })),
      })),
    };
    publicar();
    const vigente = () => mia === generacion && actual !== null;
    const final = await llenarPartida(dep, actual, (p) => {
      if (!vigente()) return false;
      actual = p;
      publicar();
      return true;
    });
    if (vigente()) alCompletar.forEach((f) => f(final));
  }

  // Step 5.
  function limpiar() {
    generacion++;
    actual = null;
    publicar();
  }

  const partidas = () => dep.leer<PartidaGuardada[]>(CLAVES.partidas, []);
  const bans = () => dep.leer<BanGuardado[]>(CLAVES.bans, []);

  // Step 9.
  function guardar(p: Partida, yo: string | null) {
    const registro = registroPartida(p, yo, dep.ahora());
    if (!registro) return;
    const nueva = guardarPartida(partidas(), registro);
    if (!nueva) return;
    dep.escribir(CLAVES.partidas, nueva);
    avisarListas();
  }

  // Step 8.
  async function alTerminar(p: Partida) {
    const yo = await dep.steamCuenta().catch(() => null);
    guardar(p, yo);
    if (p.fuente === "faceit" || p.fuente === FUENTE_PRUEBA) {
      const lista = sospechosos(p, yo);
      if (lista.length) dep.emitir("superposicion", EVENTO_ALERTA, lista).catch(() => {});
    }
  }

  // Step 11.
  async function revisarBans(): Promise<number> {
    const ahora = dep.ahora();
    const viejos = bans();
    const candidatos = candidatosBan(partidas(), viejos, ahora);
    const ids = [...candidatos.keys()];
    const nuevos: BanGuardado[] = [];
    for (let i = 0; i < ids.length; i += 100) {
      let r: RespuestaFuncion;
      try {
        r = await dep.funcion("bans", { steam64s: ids.slice(i, i + 100) });
      } catch {
        throw new Error(SIN_BANS);
      }
      const datos = r.ok ? (r.datos as { bans?: unknown; error?: unknown }) : null;
      if (!r.ok || typeof datos?.bans !== "object" || datos.bans === null) {
        const texto = r.ok ? datos?.error : r.error;
        throw new Error(typeof texto === "string" && texto ? texto : SIN_BANS);
      }
      for (const [id, b] of Object.entries(datos.bans as Record<string, { vac: number; juego: number; dias: number }>)) {
        const c = candidatos.get(id);
        if (!c || typeof b?.vac !== "number" || typeof b.juego !== "number" || typeof b.dias !== "number") continue;
        const ban = banNuevo(c, b, ahora);
        if (ban) nuevos.push(ban);
      }
    }
    dep.escribir(CLAVES.ultima, ahora);
    if (nuevos.length) dep.escribir(CLAVES.bans, [...nuevos, ...viejos]);
    avisarListas();
    return nuevos.length;
  }

  // Step 13.
  function borrarPartida(id: string) {
    dep.escribir(CLAVES.partidas, partidas().filter((p) => p.id !== id));
    dep.escribir(CLAVES.bans, bans().filter((b) => b.partida !== id));
    avisarListas();
  }
  function marcarVistos() {
    const lista = bans();
    if (!lista.some((b) => !b.visto)) return;
    dep.escribir(CLAVES.bans, lista.map((b) => ({ ...b, visto: true })));
    avisarListas();
  }

  // Step 6: the live FACEIT match.
  let faceitMostrado: string | null = null;
  let faceitOcupado = false;
  async function pasoFaceit() {
    if (faceitOcupado) return;
    faceitOcupado = true;
    try {
      const [abierto, yo, sesion, config] = await Promise.all([
        dep.cs2Abierto().catch(() => false),
        dep.steamCuenta().catch(() => null),
        dep.haySesion().catch(() => false),
        dep.superposicionLeer().catch(() => null),
      ]);
      let partida: PartidaFaceit | null = null;
      if (abierto === true && panelTabQuerido(config) && esSteam64(yo) && sesion) {
        const r = await dep.funcion("faceit-partida", { steam: yo }).catch((): RespuestaFuncion => ({ ok: false, error: null }));
        if (!r.ok) return;
        const d = r.datos as { partida?: PartidaFaceit | null; error?: unknown };
        if (typeof d?.error === "string" || typeof d !== "object" || d === null) return;
        partida = d.partida ?? null;
      }
      if (!partida) {
        if (faceitMostrado !== null && actual?.fuente === "faceit") limpiar();
        faceitMostrado = null;
        return;
      }
      if (partida.id === faceitMostrado) return;
      faceitMostrado = partida.id;
      const { titulo, equipos } = desdeFaceit(partida, yo as string);
      void establecer("faceit", titulo, equipos, `faceit-${partida.id}`);
    } finally {
      faceitOcupado = false;
    }
  }

  // Step 7: finished Premier and Competitive matches.
  let leetifyPrimera = true;
  let leetifyOcupado = false;
  let cs2Visto = 0;
  async function pasoLeetify() {
    if (leetifyOcupado) return;
    leetifyOcupado = true;
    const primera = leetifyPrimera;
    leetifyPrimera = false;
    try {
      const [abierto, yo, sesion] = await Promise.all([dep.cs2Abierto().catch(() => false), dep.steamCuenta().catch(() => null), dep.haySesion().catch(() => false)]);
      const ahora = dep.ahora();
      if (abierto === true) cs2Visto = ahora;
      if (!primera && ahora - cs2Visto > 60 * MIN) return;
      if (!esSteam64(yo) || !sesion) return;
      const desde = dep.leer<number | null>(CLAVES.leetifyHasta, null) ?? ahora - 7 * 24 * 60 * MIN;
      const r = await dep.funcion("leetify-partidas", { steam: yo, desde });
      if (!r.ok) return;
      const lista = (r.datos as { partidas?: unknown })?.partidas;
      if (!Array.isArray(lista)) return;
      for (const p of [...lista].reverse() as PartidaLeetify[]) {
        const partida = desdeLeetify(p);
        const llena = await llenarPartida(dep, partida, () => true);
        alCompletar.forEach((f) => f(llena));
        if (partida.fecha !== undefined) dep.escribir(CLAVES.leetifyHasta, partida.fecha);
      }
    } catch {
      /* the run ends silently */
    } finally {
      leetifyOcupado = false;
    }
  }

  // Step 12.
  async function revisarSiToca() {
    const ultima = dep.leer<number | null>(CLAVES.ultima, null);
    if (partidas().length === 0) return;
    if (ultima !== null && dep.ahora() - ultima < 6 * 60 * MIN) return;
    await revisarBans().catch(() => {});
  }

  // Starts the loops and the answer to the overlay; answers the stop function.
  function arrancar(): () => void {
    const paradas: (() => void)[] = [];
    alCompletar.add(alTerminar);
    paradas.push(() => alCompletar.delete(alTerminar));
    let desuscribir: (() => void) | null = null;
    let cerrado = false;
    dep.escuchar(EVENTO_PEDIR_PARTIDA, () => publicar()).then(
      (f) => (cerrado ? f() : (desuscribir = f)),
      () => {},
    );
    paradas.push(() => desuscribir?.());
    void pasoFaceit();
    void pasoLeetify();
    void revisarSiToca();
    paradas.push(dep.cadaTanto(() => void pasoFaceit(), 20000));
    paradas.push(dep.cadaTanto(() => void pasoLeetify(), 5 * MIN));
    paradas.push(dep.cadaTanto(() => void revisarSiToca(), 60 * MIN));
    return () => {
      cerrado = true;
      paradas.forEach((f) => f());
    };
  }

  return {
    actual: () => actual,
    alCambiar: (f: (p: Partida | null) => void) => (alCambiar.add(f), () => void alCambiar.delete(f)),
    alCompletar: (f: (p: Partida) => void) => (alCompletar.add(f), () => void alCompletar.delete(f)),
    alCambiarListas: (f: () => void) => (alListas.add(f), () => void alListas.delete(f)),
    establecer,
    limpiar,
    partidas,
    bans,
    ultimaRevision: () => dep.leer<number | null>(CLAVES.ultima, null),
    borrarPartida,
    marcarVistos,
    revisarBans,
    pasoFaceit,
    pasoLeetify,
    arrancar,
  };
}

export type Rastreo = ReturnType<typeof crearRastreo>;
