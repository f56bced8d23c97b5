// Client of the public Deadlock statistics service: one fetch routine with a
// 20-second time-out and fixed failure texts, one-day caches of the
// catalogues in local storage (and one request per run of the window), the
// SteamID64 ↔ account-number conversion, the resolution of what a user
// types to find a player, and the records the pages and the overlay read.
// Everything it needs from outside (the address, fetch, storage, the clock,
// the hosted backend's `steam-id` function) comes in through `EntornoDl`.
import type {
  DlBuild,
  DlCategoria,
  DlEnfrentamiento,
  DlFicha,
  DlHeroe,
  DlHeroeTotal,
  DlItem,
  DlItemStat,
  DlJugadorPartida,
  DlPartidaDetalle,
  DlPartidaResumen,
  DlResultado,
  DlSesionPartida,
} from "./tipos";
import type { DlRango } from "../superposicion/eventos";

export const BASE_STEAM64 = 76561197960265728n;
export const STEAM_COMUNIDAD = "steamcommunity.com";
const DIA_MS = 86_400_000;
const TIEMPO_MAXIMO_MS = 20_000;

export const SIN_SERVICIO = "No hay un servicio de estadísticas de Deadlock configurado en esta versión.";
export const SIN_DATOS_CUENTA = "No hay datos de Deadlock para esa cuenta.";
export const LINK_INVALIDO = "El link no es válido.";
export const NO_ES_STEAM = "El enlace no es de Steam.";
export const FALTA_PERFIL = "Pegá el enlace del perfil de Steam.";
export const TEXTO_INVALIDO = "Pegá el link de Steam, el SteamID64 o el código de amigo.";
export const PERFIL_NO_ENCONTRADO = "No se pudo encontrar el perfil. Revisá la conexión y reintentá.";
export const SIN_PARTIDAS_CUENTA = "No encontramos partidas de Deadlock de esa cuenta.";
export const PARTIDA_SIN_DATOS = "Esa partida todavía no tiene datos. Probá en unos minutos.";

export const textoConexion = (host: string) => `No se pudo conectar con ${host}. Revisá la conexión y reintentá.`;
export const textoDemasiadas = (host: string) => `Demasiadas consultas seguidas a ${host}. Esperá un minuto y reintentá.`;
export const textoRespuestaMala = (host: string) => `${host} no respondió bien. Reintentá en un rato.`;

// Lanes of the counters, in table order; another id is no lane.
export const dlLineas = [
  { id: 1, nombre: "Amarilla", color: "#f1cc30" },
  { id: 4, nombre: "Azul", color: "#29b1cc" },
  { id: 6, nombre: "Verde", color: "#59b247" },
] as const;
export const dlMaxRivales = 6;
export const dlMaxPorLinea = 2;
export const esLinea = (v: unknown): v is number => dlLineas.some((l) => l.id === v);

export interface AlmacenDl {
  leer(clave: string): unknown;
  escribir(clave: string, valor: unknown): void;
}

export interface RespuestaSteamId {
  steam64?: unknown;
  error?: unknown;
}

export interface EntornoDl {
  // Base address of the service (https, or http on loopback), or null.
  base: () => string | null;
  fetch: typeof fetch;
  ahora: () => number;
  almacen: AlmacenDl;
  // The hosted backend's `steam-id` function: its answer body, or a
  // rejection whose value may carry the body's `error` text.
  steamId: (nombre: string) => Promise<RespuestaSteamId>;
}

// A failure of the client: its message is the text shown to the user.
export class FalloDl extends Error {}

type Obj = Record<string, unknown>;
const obj = (v: unknown): Obj => (v !== null && typeof v === "object" && !Array.isArray(v) ? (v as Obj) : {});
const esObj = (v: unknown): v is Obj => v !== null && typeof v === "object" && !Array.isArray(v);
const texto = (v: unknown): string | null => (typeof v === "string" ? v : null);
// A missing number is NaN, which the pages show as "—": nothing is invented.
const num = (v: unknown): number => (typeof v === "number" && Number.isFinite(v) ? v : NaN);
const numO = (v: unknown, d: number): number => (typeof v === "number" && Number.isFinite(v) ? v : d);
const entero = (v: unknown): number | null => (typeof v === "number" && Number.isSafeInteger(v) ? v : null);
const esCuenta = (n: unknown): n is number => typeof n === "number" && Number.isInteger(n) && n > 0 && n < 2 ** 32;

export function dlSteam64(cuenta: number): string {
  return (BigInt(cuenta) + BASE_STEAM64).toString();
}

function cuentaDeSteam64(t: string): number | null {
  const n = BigInt(t) - BASE_STEAM64;
  return n > 0n && n < 2n ** 32n ? Number(n) : null;
}

export function dlResultado(v: unknown): DlResultado {
  return v === 1 ? "victoria" : v === 2 ? "derrota" : "otro";
}

const MODOS: Record<number, string> = { 1: "Normal", 2: "Privada", 3: "Contra bots", 4: "Clasificatoria" };
export function dlModo(partida: Obj): string {
  if (partida.brawl_score_team0 !== undefined && partida.brawl_score_team0 !== null) return "Street Brawl";
  return MODOS[partida.match_mode as number] ?? "Partida";
}

const es = new Intl.NumberFormat("es-AR", { maximumFractionDigits: 1 });
export function dlMiles(n: number): string {
  if (!Number.isFinite(n)) return "—";
  return n >= 1000 ? `${es.format(n / 1000)}k` : String(n);
}
export function dlMinSeg(segundos: number): string {
  if (!Number.isFinite(segundos)) return "—";
  const s = Math.max(0, Math.round(segundos));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
}

// Profile addresses come from outside data: only https Steam Community ones
// (no user or password in them) are opened.
export function esPerfilSteam(d: unknown): d is string {
  if (typeof d !== "string") return false;
  try {
    const u = new URL(d);
    return u.protocol === "https:" && !u.username && !u.password && u.hostname.toLowerCase().replace(/^www\./, "") === STEAM_COMUNIDAD;
  } catch {
    return false;
  }
}

// Only addresses of images that are https are kept; anything else is no image.
function imagen(v: unknown): string | null {
  if (typeof v !== "string") return null;
  try {
    return new URL(v).protocol === "https:" ? v : null;
  } catch {
    return null;
  }
}

export interface ClienteDl {
  host: () => string;
  dlConsultar: (ruta: string) => Promise<unknown>;
  dlHeroes: () => Promise<Map<number, DlHeroe>>;
  dlItems: () => Promise<Map<number, DlItem>>;
  dlRangoDeInsignia: (badge: number | null | undefined) => Promise<DlRango | null>;
  dlSteam64: (cuenta: number) => string;
  dlCuentaDeTexto: (t: string) => Promise<number>;
  dlFicha: (cuenta: number) => Promise<DlFicha>;
  dlPartida: (id: number) => Promise<DlPartidaDetalle>;
  dlBuilds: (heroe: number) => Promise<DlBuild[]>;
  dlEnfrentamientos: () => Promise<DlEnfrentamiento[]>;
  dlItemStats: (heroe: number | null, enemigo: number | null, mismaLinea: boolean) => Promise<Map<number, DlItemStat>>;
  dlRangoDeCuenta: (cuenta: number) => Promise<DlRango | null>;
  dlHistorialSesion: (cuenta: number) => Promise<DlSesionPartida[]>;
}

interface Rango {
  tier: number;
  nombre: string;
  color: string;
}

export function crearClienteDl(e: EntornoDl): ClienteDl {
  const base = () => {
    const b = e.base();
    return b ? b.replace(/\/+$/, "") : null;
  };
  const host = () => {
    const b = base();
    if (!b) return "el servicio de estadísticas";
    try {
      return new URL(b).host;
    } catch {
      return b;
    }
  };
  const malo = () => new FalloDl(textoRespuestaMala(host()));

  async function dlConsultar(ruta: string): Promise<unknown> {
    const b = base();
    if (!b) throw new FalloDl(SIN_SERVICIO);
    const control = new AbortController();
    const reloj = setTimeout(() => control.abort(), TIEMPO_MAXIMO_MS);
    let r: Response;
    let cuerpo: string;
    try {
      r = await e.fetch(b + ruta, { signal: control.signal, headers: { Accept: "application/json" } });
      cuerpo = await r.text();
    } catch {
      throw new FalloDl(textoConexion(host()));
    } finally {
      clearTimeout(reloj);
    }
    if (r.status === 429) throw new FalloDl(textoDemasiadas(host()));
    if (r.status === 404) throw new FalloDl(SIN_DATOS_CUENTA);
    if (!r.ok) throw malo();
    try {
      return JSON.parse(cuerpo);
    } catch {
      throw malo();
    }
  }

  async function lista(ruta: string): Promise<unknown[]> {
    const v = await dlConsultar(ruta);
    if (!Array.isArray(v)) throw malo();
    return v;
  }

  // The one-day cache in local storage, with a per-run memo on top that
  // shared callers use and a failure drops.
  function catalogo<T>(clave: string, traer: () => Promise<T[]>): () => Promise<T[]> {
    let memo: Promise<T[]> | null = null;
    return () => {
      if (memo) return memo;
      memo = (async () => {
        const guardado = obj(e.almacen.leer(clave));
        if (typeof guardado.fecha === "number" && Array.isArray(guardado.datos) && e.ahora() - guardado.fecha < DIA_MS) return guardado.datos as T[];
        const datos = await traer();
        try {
          e.almacen.escribir(clave, { fecha: e.ahora(), datos });
        } catch {
          /* sin almacenamiento */
        }
        return datos;
      })();
      memo.catch(() => {
        memo = null;
      });
      return memo;
    };
  }

  const desde30Dias = () => Math.floor(e.ahora() / 1000) - 30 * 86_400;

  const heroes = catalogo<DlHeroe>("deadlock-heroes-2", async () =>
    (await lista("/v1/assets/heroes")).flatMap((x) => {
      const h = obj(x);
      const id = entero(h.id);
      if (id === null) return [];
      const img = obj(h.images);
      return [
        {
          id,
          nombre: texto(h.name) ?? `Héroe ${id}`,
          icono: imagen(img.icon_image_small_webp) ?? imagen(img.icon_image_small),
          activo: h.player_selectable === true && h.disabled !== true && h.in_development !== true,
        },
      ];
    }),
  );

  const rangos = catalogo<Rango>("deadlock-rangos", async () =>
    (await lista("/v1/assets/ranks")).flatMap((x) => {
      const r = obj(x);
      const tier = entero(r.tier);
      if (tier === null) return [];
      return [{ tier, nombre: texto(r.name) ?? "", color: texto(r.color) ?? "" }];
    }),
  );

  const items = catalogo<DlItem>("deadlock-items-latam", async () =>
    (await lista("/v1/assets/items/by-type/upgrade?language=latam")).flatMap((x) => {
      const i = obj(x);
      const id = entero(i.id);
      if (id === null) return [];
      return [
        {
          id,
          nombre: texto(i.name) ?? `Ítem ${id}`,
          imagen: imagen(i.shop_image_webp) ?? imagen(i.image_webp),
          ranura: (texto(i.item_slot_type) ?? "").replace(/[^a-z0-9_-]/gi, ""),
          tier: num(i.item_tier),
          costo: numO(i.cost, 0),
        },
      ];
    }),
  );

  const enfrentamientos = catalogo<DlEnfrentamiento>("deadlock-enfrentamientos", async () =>
    (await lista(`/v1/analytics/hero-counter-stats?min_unix_timestamp=${desde30Dias()}`)).flatMap((x) => {
      const f = obj(x);
      const h = entero(f.hero_id);
      const en = entero(f.enemy_hero_id);
      const w = entero(f.wins);
      const m = entero(f.matches_played);
      return h === null || en === null || w === null || m === null ? [] : [[h, en, w, m] as DlEnfrentamiento];
    }),
  );

  async function dlRangoDeInsignia(badge: number | null | undefined): Promise<DlRango | null> {
    if (typeof badge !== "number" || !Number.isInteger(badge) || badge <= 0) return null;
    const tier = Math.floor(badge / 10);
    const sub = badge % 10;
    const tabla = await rangos().catch(() => [] as Rango[]);
    const r = tabla.find((x) => x.tier === tier);
    return {
      badge,
      tier,
      sub,
      nombre: r?.nombre || `Rango ${tier}`,
      color: r?.color || "#9a9a9a",
      imagen: `${base() ?? ""}/v1/assets/ranks/${tier}/${sub}/image?format=webp`,
    };
  }

  async function dlCuentaDeTexto(escrito: string): Promise<number> {
    let t = escrito.trim();
    const s64 = /7656\d{13}/.exec(t);
    if (s64) {
      const c = cuentaDeSteam64(s64[0]);
      if (c === null) throw new FalloDl(TEXTO_INVALIDO);
      return c;
    }
    if (/^\d{1,10}$/.test(t)) {
      const n = Number(t);
      if (n > 0 && n < 2 ** 32) return n;
    }
    let nombre = t;
    if (/^(www\.)?steamcommunity\.com\//i.test(t)) t = `https://${t}`;
    if (/^https?:\/\//i.test(t)) {
      let u: URL;
      try {
        u = new URL(t);
      } catch {
        throw new FalloDl(LINK_INVALIDO);
      }
      if (u.hostname.toLowerCase().replace(/^www\./, "") !== STEAM_COMUNIDAD) throw new FalloDl(NO_ES_STEAM);
      const partes = u.pathname.split("/").filter(Boolean);
      const i = partes.indexOf("id");
      if (i < 0 || i + 1 >= partes.length) throw new FalloDl(FALTA_PERFIL);
      try {
        nombre = decodeURIComponent(partes[i + 1]);
      } catch {
        throw new FalloDl(LINK_INVALIDO);
      }
    }
    if (!/^[A-Za-z0-9_.-]{1,40}$/.test(nombre)) throw new FalloDl(TEXTO_INVALIDO);
    let r: RespuestaSteamId;
    try {
      r = obj(await e.steamId(nombre));
    } catch (fallo) {
      const err = texto(obj(fallo).error);
      throw new FalloDl(err || PERFIL_NO_ENCONTRADO);
    }
    const steam64 = typeof r.steam64 === "string" || typeof r.steam64 === "number" ? String(r.steam64) : "";
    if (!/^\d{17}$/.test(steam64)) throw new FalloDl(texto(r.error) || PERFIL_NO_ENCONTRADO);
    const c = cuentaDeSteam64(steam64);
    if (c === null) throw new FalloDl(PERFIL_NO_ENCONTRADO);
    return c;
  }

  const cuentaValida = (cuenta: number) => {
    if (!esCuenta(cuenta)) throw new FalloDl(TEXTO_INVALIDO);
    return cuenta;
  };

  function resumen(x: unknown): DlPartidaResumen[] {
    const p = obj(x);
    const id = entero(p.match_id);
    const inicio = entero(p.start_time);
    if (id === null || inicio === null) return [];
    const badge = entero(p.ranked_display_badge);
    return [
      {
        id,
        inicio: inicio * 1000,
        duracion: num(p.match_duration_s),
        heroe: num(p.hero_id),
        resultado: dlResultado(p.player_match_outcome),
        modo: dlModo(p),
        k: num(p.player_kills),
        d: num(p.player_deaths),
        a: num(p.player_assists),
        almas: num(p.net_worth),
        nivel: num(p.hero_level),
        badge: badge ? badge : null,
      },
    ];
  }

  const historial = (cuenta: number) => lista(`/v1/players/${cuentaValida(cuenta)}/match-history`);

  async function dlRangoDeCuenta(cuenta: number): Promise<DlRango | null> {
    const r = await dlConsultar(`/v1/players/${cuentaValida(cuenta)}/rank`);
    if (!esObj(r)) throw malo();
    return dlRangoDeInsignia(entero(r.badge));
  }

  async function dlFicha(cuenta: number): Promise<DlFicha> {
    cuentaValida(cuenta);
    const [jugador, rango, porHeroe, partidas] = await Promise.all([
      lista(`/v1/players/steam?account_ids=${cuenta}`).then((l) => (esObj(l[0]) ? l[0] : null)),
      dlRangoDeCuenta(cuenta).catch(() => null),
      lista(`/v1/players/hero-stats?account_ids=${cuenta}`).catch(() => [] as unknown[]),
      historial(cuenta).catch(() => [] as unknown[]),
    ]);
    const todas = partidas.flatMap(resumen);
    if (!jugador && todas.length === 0) throw new FalloDl(SIN_PARTIDAS_CUENTA);
    const j = jugador ?? {};
    const steam64 = dlSteam64(cuenta);
    const heroes: DlHeroeTotal[] = porHeroe
      .flatMap((x): DlHeroeTotal[] => {
        const h = obj(x);
        const heroe = entero(h.hero_id);
        if (heroe === null) return [];
        const ultima = entero(h.last_played);
        return [
          {
            heroe,
            partidas: numO(h.matches_played, 0),
            victorias: numO(h.wins, 0),
            k: num(h.kills),
            d: num(h.deaths),
            a: num(h.assists),
            almasMin: num(h.networth_per_min),
            danoMin: num(h.damage_per_min),
            ultima: ultima === null ? NaN : ultima * 1000,
          },
        ];
      })
      .sort((a, b) => b.partidas - a.partidas);
    const partidas30d = entero(j.matches_played_last_30d);
    return {
      cuenta,
      steam64,
      nombre: texto(j.personaname) || `Cuenta ${cuenta}`,
      avatar: imagen(j.avatarfull) ?? imagen(j.avatarmedium),
      perfil: texto(j.profileurl) || `https://${STEAM_COMUNIDAD}/profiles/${steam64}`,
      pais: texto(j.countrycode) || null,
      partidas30d,
      rango,
      heroes,
      historial: todas.sort((a, b) => b.inicio - a.inicio).slice(0, 30),
      actualizado: e.ahora(),
    };
  }

  async function dlPartida(id: number): Promise<DlPartidaDetalle> {
    if (!Number.isSafeInteger(id) || id <= 0) throw new FalloDl(PARTIDA_SIN_DATOS);
    const v = await dlConsultar(`/v1/matches/${id}/metadata`);
    if (!esObj(v)) throw malo();
    const info = obj(v.match_info);
    const jugadores = Array.isArray(info.players) ? info.players.filter(esObj) : [];
    if (jugadores.length === 0) throw new FalloDl(PARTIDA_SIN_DATOS);
    const cuentas = jugadores.map((p) => entero(p.account_id)).filter(esCuenta);
    const nombres = new Map<number, Obj>();
    if (cuentas.length > 0) {
      try {
        for (const x of await lista(`/v1/players/steam?account_ids=${cuentas.join(",")}`)) {
          const c = entero(obj(x).account_id);
          if (c !== null) nombres.set(c, obj(x));
        }
      } catch {
        /* sin nombres: "Cuenta N" */
      }
    }
    return {
      id,
      ganador: num(info.winning_team),
      duracion: num(info.duration_s),
      jugadores: jugadores.map((p): DlJugadorPartida => {
        const cuenta = num(p.account_id);
        const s = obj(nombres.get(cuenta));
        const stats = Array.isArray(p.stats) ? obj(p.stats[p.stats.length - 1]) : {};
        const mvp = entero(p.mvp_rank);
        return {
          cuenta,
          nombre: texto(s.personaname) || `Cuenta ${cuenta}`,
          avatar: imagen(s.avatarfull) ?? imagen(s.avatarmedium),
          equipo: num(p.team),
          heroe: num(p.hero_id),
          k: num(p.kills),
          d: num(p.deaths),
          a: num(p.assists),
          almas: num(p.net_worth),
          nivel: num(p.level),
          dano: numO(stats.player_damage, 0),
          curacion: numO(stats.player_healing, 0),
          mvp: mvp ? mvp : null,
          abandono: numO(p.abandon_match_time_s, 0) > 0,
        };
      }),
    };
  }

  async function dlBuilds(heroe: number): Promise<DlBuild[]> {
    if (!Number.isSafeInteger(heroe) || heroe <= 0) return [];
    const stats = (await lista(`/v1/analytics/hero-build-stats/${heroe}?min_matches=50`))
      .filter(esObj)
      .filter((s) => entero(s.hero_build_id) !== null)
      .sort((a, b) => numO(b.matches, 0) - numO(a.matches, 0))
      .slice(0, 8);
    const builds = await Promise.all(
      stats.map(async (s): Promise<DlBuild | null> => {
        const id = entero(s.hero_build_id)!;
        try {
          const b = obj(obj((await lista(`/v1/builds?build_id=${id}&only_latest=true`))[0]).hero_build);
          if (Object.keys(b).length === 0) return null;
          const categorias: DlCategoria[] = (Array.isArray(obj(b.details).mod_categories) ? (obj(b.details).mod_categories as unknown[]) : [])
            .map((c) => {
              const o = obj(c);
              return {
                nombre: texto(o.name) ?? "",
                descripcion: (texto(o.description) ?? "").trim() || null,
                items: (Array.isArray(o.mods) ? o.mods : []).map((m) => entero(obj(m).ability_id)).filter((x): x is number => x !== null),
              };
            })
            .filter((c) => c.items.length > 0);
          const actualizada = entero(b.last_updated_timestamp);
          return {
            id,
            nombre: (texto(b.name) ?? "").trim() || `Build ${id}`,
            descripcion: (texto(b.description) ?? "").trim(),
            actualizada: actualizada === null ? NaN : actualizada * 1000,
            partidas: numO(s.matches, 0),
            victorias: numO(s.wins, 0),
            jugadores: numO(s.players, 0),
            categorias,
          };
        } catch {
          return null;
        }
      }),
    );
    return builds.filter((b): b is DlBuild => b !== null);
  }

  async function dlItemStats(heroe: number | null, enemigo: number | null, mismaLinea: boolean): Promise<Map<number, DlItemStat>> {
    const id = (v: number) => {
      if (!Number.isSafeInteger(v) || v <= 0) throw new FalloDl(textoRespuestaMala(host()));
      return v;
    };
    const partes = [`min_unix_timestamp=${desde30Dias()}`];
    if (heroe !== null) partes.push(`hero_id=${id(heroe)}`);
    if (enemigo !== null) partes.push(`enemy_hero_ids=${id(enemigo)}`);
    if (enemigo !== null && mismaLinea) partes.push("same_lane_filter=true");
    const m = new Map<number, DlItemStat>();
    for (const x of await lista(`/v1/analytics/item-stats?${partes.join("&")}`)) {
      const f = obj(x);
      const id = entero(f.item_id);
      const partidas = numO(f.matches, 0);
      const victorias = numO(f.wins, NaN);
      if (id === null || partidas <= 0 || !Number.isFinite(victorias)) continue;
      m.set(id, { winrate: victorias / partidas, partidas });
    }
    return m;
  }

  async function dlHistorialSesion(cuenta: number): Promise<DlSesionPartida[]> {
    return (await historial(cuenta))
      .flatMap((x): DlSesionPartida[] => {
        const p = obj(x);
        const inicio = entero(p.start_time);
        if (inicio === null) return [];
        return [{ inicio: inicio * 1000, fin: (inicio + numO(p.match_duration_s, 0)) * 1000, resultado: dlResultado(p.player_match_outcome) }];
      })
      .sort((a, b) => b.inicio - a.inicio);
  }

  return {
    host,
    dlConsultar,
    dlHeroes: async () => new Map((await heroes()).map((h) => [h.id, h])),
    dlItems: async () => new Map((await items()).map((i) => [i.id, i])),
    dlRangoDeInsignia,
    dlSteam64,
    dlCuentaDeTexto,
    dlFicha,
    dlPartida,
    dlBuilds,
    dlEnfrentamientos: enfrentamientos,
    dlItemStats,
    dlRangoDeCuenta,
    dlHistorialSesion,
  };
}
