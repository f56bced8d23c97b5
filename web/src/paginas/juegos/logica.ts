// The game profiles page's rules: eDPI and sensitivity conversion, the
// figures of a game, search and order, field checks, handle parsing, and the
// addresses a player card may open.
import { PERIFERICOS, REDES, juegoPorId, redPorId, type Campo, type Juego } from "./catalogo";

export type Valores = Record<string, string | number | null | undefined>;

export interface PerfilJuego {
  id: string;
  usuario_id: string;
  usuario: string | null;
  juego: string;
  config: Valores;
  equipo: Valores;
  pc: { gpu?: string; cpu?: string; ram?: string };
  actualizado: string;
}

export interface Jugador {
  usuario_id?: string;
  nombre?: string | null;
  pais?: string | null;
  equipo?: string | null;
  bio?: string | null;
  redes?: Record<string, string> | null;
  foto?: string | null;
  banner?: string | null;
}

const numero = (v: unknown): number | null => {
  const n = typeof v === "number" ? v : typeof v === "string" && v.trim() !== "" ? Number(v.replace(",", ".")) : NaN;
  return Number.isFinite(n) ? n : null;
};

// eDPI = round(dpi × sensitivity), the sensitivity in percent for percent games.
export function edpi(juego: Juego, config: Valores): number | null {
  const dpi = numero(config.dpi);
  const sens = numero(config[juego.sens]);
  if (!dpi || !sens) return null;
  return Math.round(dpi * (juego.porcentaje ? sens / 100 : sens));
}

// The sensitivity that feels the same at my DPI: 1 decimal in percent games, else 3.
export function sensConMiDpi(juego: Juego, config: Valores, miDpi: number): number | null {
  const dpi = numero(config.dpi);
  const sens = numero(config[juego.sens]);
  if (!dpi || !sens || !miDpi) return null;
  const f = juego.porcentaje ? 10 : 1000;
  return Math.round(((sens * dpi) / miDpi) * f) / f;
}

export function mediana(valores: number[]): number | null {
  if (valores.length === 0) return null;
  const o = [...valores].sort((a, b) => a - b);
  const m = Math.floor(o.length / 2);
  return o.length % 2 ? o[m] : (o[m - 1] + o[m]) / 2;
}

// The most frequent non-empty value (the first seen wins a tie); null when none.
export function masUsado(valores: unknown[]): string | null {
  const cuenta = new Map<string, number>();
  for (const v of valores) {
    const t = v === null || v === undefined ? "" : String(v).trim();
    if (t) cuenta.set(t, (cuenta.get(t) ?? 0) + 1);
  }
  let mejor: string | null = null;
  let n = 0;
  for (const [t, c] of cuenta) if (c > n) [mejor, n] = [t, c];
  return mejor;
}

export function cifras(juego: Juego, perfiles: PerfilJuego[]) {
  const edpis = perfiles.map((p) => edpi(juego, p.config)).filter((x): x is number => x !== null);
  const m = mediana(edpis);
  return {
    perfiles: perfiles.length,
    edpi: m === null ? null : Math.round(m),
    dpi: masUsado(perfiles.map((p) => p.config.dpi)),
    resolucion: masUsado(perfiles.map((p) => p.config.resolucion)),
  };
}

export type Orden = "nuevos" | "edpiBajo" | "edpiAlto";

export function filtrarYOrdenar(juego: Juego, perfiles: PerfilJuego[], busqueda: string, orden: Orden): PerfilJuego[] {
  const t = busqueda.trim().toLocaleLowerCase("es");
  const coincide = (p: PerfilJuego) =>
    !t || [p.usuario ?? "", ...Object.values(p.equipo ?? {}), ...Object.values(p.pc ?? {})].some((v) => String(v ?? "").toLocaleLowerCase("es").includes(t));
  const lista = perfiles.filter(coincide);
  if (orden === "nuevos") return lista.sort((a, b) => b.actualizado.localeCompare(a.actualizado));
  const signo = orden === "edpiBajo" ? 1 : -1;
  return lista.sort((a, b) => {
    const x = edpi(juego, a.config);
    const y = edpi(juego, b.config);
    if (x === null || y === null) return (x === null ? 1 : 0) - (y === null ? 1 : 0);
    return signo * (x - y);
  });
}

// Field checks: empty values are skipped; numbers finite and in range;
// texts trimmed and cut (200 for copy fields, else 60; `tope` overrides).
export function validarCampos(campos: readonly Campo[], valores: Valores, tope?: number): { valores: Valores; error: string | null } {
  const r: Valores = {};
  for (const c of campos) {
    const v = valores[c.id];
    if (v === null || v === undefined || String(v).trim() === "") continue;
    if (c.tipo === "numero") {
      const n = numero(v);
      if (n === null || n < c.min || n > c.max) return { valores: r, error: `${c.nombre}: tiene que estar entre ${c.min} y ${c.max}.` };
      r[c.id] = n;
    } else if (c.tipo === "eleccion") {
      if (c.opciones.includes(String(v))) r[c.id] = String(v);
    } else {
      r[c.id] = String(v).trim().slice(0, tope ?? (c.copiar ? 200 : 60));
    }
  }
  return { valores: r, error: null };
}

export const camposDeJuego = (j: Juego) => j.secciones.flatMap((s) => s.campos);

export function validarPerfil(juego: Juego, config: Valores, equipo: Valores): { config: Valores; equipo: Valores; error: string | null } {
  const c = validarCampos(camposDeJuego(juego), config);
  if (c.error) return { config: c.valores, equipo: {}, error: c.error };
  const e = validarCampos(PERIFERICOS, equipo);
  if (e.error) return { config: c.valores, equipo: e.valores, error: e.error };
  if (c.valores.dpi === undefined || c.valores[juego.sens] === undefined) return { config: c.valores, equipo: e.valores, error: "Cargá al menos el DPI y la sensibilidad." };
  return { config: c.valores, equipo: e.valores, error: null };
}

const HANDLE = /^[A-Za-z0-9_.-]{1,40}$/;
const TEXTOS_RED: Record<string, { host: string; ajeno: string; perfil: string; formato: string; segmentos: string[] }> = {
  steam: { host: "steamcommunity.com", ajeno: "El enlace no es de Steam.", perfil: "Pegá el enlace del perfil de Steam.", formato: "La cuenta de Steam no tiene un formato válido.", segmentos: ["id", "profiles"] },
  faceit: { host: "faceit.com", ajeno: "El enlace no es de FACEIT.", perfil: "Pegá el enlace del perfil de FACEIT.", formato: "La cuenta de FACEIT no tiene un formato válido.", segmentos: ["players"] },
};

const decodificar = (s: string) => {
  try {
    return decodeURIComponent(s);
  } catch {
    return s;
  }
};

// A handle from what the user typed or pasted: {handle} or {error}.
export function leerUsuarioRed(red: string, texto: string): { handle: string } | { error: string } {
  let t = texto.trim();
  if (!t) return { handle: "" };
  const especial = TEXTOS_RED[red];
  const info = redPorId(red);
  const nombre = info?.nombre ?? red;
  const pareceEnlace = /^(https?:\/\/)?(www\.)?[a-z0-9-]+(\.[a-z0-9-]+)+\//i.test(t);
  if (pareceEnlace || (especial && new RegExp(`^(https?://)?(www\\.)?${especial.host.replace(".", "\\.")}(/|$)`, "i").test(t))) {
    let u: URL;
    try {
      u = new URL(/^https?:\/\//i.test(t) ? t : `https://${t}`);
    } catch {
      return { error: especial ? especial.ajeno : `${nombre}: escribí solo el nombre de usuario (letras, números, puntos, guiones).` };
    }
    const host = u.hostname.toLowerCase().replace(/^www\./, "");
    const partes = u.pathname.split("/").filter(Boolean);
    if (especial) {
      if (host !== especial.host) return { error: especial.ajeno };
      const i = partes.findIndex((p) => especial.segmentos.includes(p.toLowerCase()));
      if (i < 0 || !partes[i + 1]) return { error: especial.perfil };
      t = decodificar(partes[i + 1]);
    } else {
      if (info && host !== info.host && !host.endsWith(`.${info.host}`)) return { error: `${nombre}: escribí solo el nombre de usuario (letras, números, puntos, guiones).` };
      const i = partes.findIndex((p) => p.toLowerCase() === "players");
      const seg = i >= 0 ? partes[i + 1] : partes.at(-1);
      t = decodificar(seg ?? "");
    }
  }
  t = t.replace(/^@/, "");
  if (!HANDLE.test(t)) return { error: especial ? especial.formato : `${nombre}: escribí solo el nombre de usuario (letras, números, puntos, guiones).` };
  return { handle: t };
}

// The account key of a player's networks ("" when none or invalid).
export function claveCuenta(redes: Record<string, string> | null | undefined, soloSteam = false): string {
  const steam = redes?.steam ? leerUsuarioRed("steam", redes.steam) : null;
  if (steam && "handle" in steam && steam.handle) return `steam:${steam.handle}`.toLowerCase();
  if (steam && "error" in steam) return "";
  if (soloSteam) return "";
  const faceit = redes?.faceit ? leerUsuarioRed("faceit", redes.faceit) : null;
  if (faceit && "handle" in faceit && faceit.handle) return `faceit:${faceit.handle}`.toLowerCase();
  return "";
}

// A Steam Community profile address: https, the community host itself, no
// credentials or port, and a /id/<handle> or /profiles/<SteamID64> path.
export function esPerfilSteam(direccion: unknown): direccion is string {
  if (typeof direccion !== "string") return false;
  let u: URL;
  try {
    u = new URL(direccion);
  } catch {
    return false;
  }
  if (u.protocol !== "https:" || u.hostname !== "steamcommunity.com" || u.port !== "" || u.username !== "" || u.password !== "") return false;
  return /^\/(id\/[A-Za-z0-9_.-]{1,40}|profiles\/7656\d{13})\/?$/.test(u.pathname) && u.search === "" && u.hash === "";
}

export const ENLACE_NO_STEAM = "Ese enlace no es un perfil de Steam Community y no se abrió.";

// The address a network button opens, only for a valid handle and only on
// that network's own host; Steam only as a community profile address.
export function enlaceRed(red: string, handle: unknown): string | null {
  const info = REDES.find((r) => r.id === red);
  if (!info?.direccion || typeof handle !== "string" || !HANDLE.test(handle)) return null;
  const d = info.direccion(handle);
  if (red === "steam") return esPerfilSteam(d) ? d : null;
  try {
    const u = new URL(d);
    const host = u.hostname.replace(/^www\./, "");
    return u.protocol === "https:" && host === info.host ? u.href : null;
  } catch {
    return null;
  }
}

// SteamID64 of a player's Steam handle when it is the 17-digit number.
export function steam64(handle: unknown): string | null {
  return typeof handle === "string" && /^7656\d{13}$/.test(handle) ? handle : null;
}

export const juegoDe = (id: string) => juegoPorId(id) ?? null;

export function pcDeDatos(datos: unknown): { gpu: string; cpu: string; ram: string } | null {
  if (typeof datos !== "object" || datos === null) return null;
  const d = datos as Record<string, unknown>;
  const gpus = Array.isArray(d.gpus) ? d.gpus : [];
  const g0 = gpus[0] as Record<string, unknown> | undefined;
  const gpu = typeof g0?.nombre === "string" ? g0.nombre : typeof d.gpu === "string" ? d.gpu : "";
  const cpuO = d.cpu as Record<string, unknown> | string | undefined;
  const cpu = typeof cpuO === "string" ? cpuO : typeof cpuO?.nombre === "string" ? cpuO.nombre : "";
  const ramO = (d.ram ?? {}) as Record<string, unknown>;
  const partes = [typeof ramO.totalGb === "number" ? `${ramO.totalGb} GB` : "", typeof ramO.tipo === "string" ? ramO.tipo : "", typeof ramO.velocidad === "number" && ramO.velocidad > 0 ? `${ramO.velocidad} MHz` : ""];
  return { gpu, cpu, ram: partes.filter(Boolean).join(" ") };
}

// A random version-4 UUID. crypto.randomUUID exists only in secure contexts;
// getRandomValues everywhere.
export function uuidAzar(azar: (b: Uint8Array) => Uint8Array = (b) => crypto.getRandomValues(b)): string {
  const b = azar(new Uint8Array(16));
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const h = [...b].map((x) => x.toString(16).padStart(2, "0")).join("");
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}
