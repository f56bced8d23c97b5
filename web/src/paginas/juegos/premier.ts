// The Premier rating of a player through the hosted function `premier`:
// which answers count, what they say to the user, one request in flight per
// (user, preview flag, Steam key) shared by every component that asks, the
// rule that starts a profile card's lookup only near the visible area, and
// the record of FACEIT lookups that a page load must not overwrite.
import { esSteam64 } from "../../cs2/logica";
import type { Llamada } from "./faceit";

export interface RangoPremier {
  rating: number;
  steam64: string;
  cuenta: string;
  consultado: string;
}

export interface RespuestaPremier {
  version: 1;
  cuenta: string;
  mensaje: string;
  estado: "ok" | "sin_steam" | "no_disponible" | "privado" | "error";
  rango: RangoPremier | null;
}

export type ConsultaPremier = { ok: true; respuesta: RespuestaPremier } | { ok: false; error: string };

const ESTADOS = ["ok", "sin_steam", "no_disponible", "privado", "error"];
const esObjeto = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

export const PREMIER_FALLO = "No se pudo consultar Premier. Podés reintentar más tarde.";
export const PREMIER_INVALIDA = "El servidor no devolvió un rating Premier válido.";
export const PREMIER_OTRA_CUENTA = "La cuenta de Steam cambió durante la consulta. Volvé a consultar.";

export function respuestaPremierValida(v: unknown): v is RespuestaPremier {
  if (!esObjeto(v) || v.version !== 1 || typeof v.cuenta !== "string" || typeof v.mensaje !== "string" || !ESTADOS.includes(v.estado as string)) return false;
  if (v.estado !== "ok") return v.rango === null;
  const r = v.rango;
  return (
    esObjeto(r) &&
    Number.isSafeInteger(r.rating) && (r.rating as number) > 0 &&
    esSteam64(r.steam64) &&
    r.cuenta === v.cuenta &&
    typeof r.consultado === "string" && !Number.isNaN(Date.parse(r.consultado))
  );
}

// What one call means for the page, given the Steam key it asked about.
export function leerRespuestaPremier(l: Llamada, clave: string): ConsultaPremier {
  if (l.error) {
    const cuerpo = l.error.cuerpo;
    if (esObjeto(cuerpo) && typeof cuerpo.error === "string" && cuerpo.error.trim()) return { ok: false, error: cuerpo.error };
    return { ok: false, error: PREMIER_FALLO };
  }
  if (!respuestaPremierValida(l.data)) return { ok: false, error: PREMIER_INVALIDA };
  if (l.data.cuenta.toLowerCase() !== clave.toLowerCase()) return { ok: false, error: PREMIER_OTRA_CUENTA };
  return { ok: true, respuesta: l.data };
}

export interface PedidoPremier {
  usuario: string;
  vistaPrevia: boolean;
  // "steam:<handle>" in lower case, or "" when the player has none.
  clave: string;
  // The Steam handle itself, sent only in preview mode.
  steam: string;
}

// The body of the call: the stored account, or the handle being edited.
export const cuerpoPremier = (p: PedidoPremier) =>
  p.vistaPrevia ? { usuario_id: p.usuario, modo: "vista_previa", steam: p.steam } : { usuario_id: p.usuario };

// One request in flight per (user, preview flag, Steam key): a second ask
// while one runs gets the same answer; once it settles it is forgotten, so
// the next ask calls again.
export function crearConsultasPremier(llamar: (cuerpo: Record<string, unknown>) => Promise<Llamada>) {
  const enCurso = new Map<string, Promise<ConsultaPremier>>();
  return {
    consultar(p: PedidoPremier): Promise<ConsultaPremier> {
      const id = JSON.stringify([p.usuario, p.vistaPrevia, p.clave]);
      const previa = enCurso.get(id);
      if (previa) return previa;
      const nueva = llamar(cuerpoPremier(p))
        .then((l) => leerRespuestaPremier(l, p.clave), (): ConsultaPremier => ({ ok: false, error: PREMIER_FALLO }))
        .finally(() => enCurso.delete(id));
      enCurso.set(id, nueva);
      return nueva;
    },
    enCurso: () => enCurso.size,
  };
}

// What a Premier rank shows, in order: the automatic rating, the manual
// value, else (large form only) the lookup's state.
export type VistaPremier =
  | { tipo: "automatico"; rating: number; steam64: string }
  | { tipo: "manual"; rating: number }
  | { tipo: "consultando" }
  | { tipo: "no_disponible"; mensaje: string }
  | { tipo: "nada" };

export function vistaPremier(consulta: ConsultaPremier | "consultando" | null, manual: unknown, grande: boolean): VistaPremier {
  if (consulta && consulta !== "consultando" && consulta.ok && consulta.respuesta.rango) {
    return { tipo: "automatico", rating: consulta.respuesta.rango.rating, steam64: consulta.respuesta.rango.steam64 };
  }
  const n = typeof manual === "number" ? manual : typeof manual === "string" && manual.trim() !== "" ? Number(manual) : NaN;
  if (Number.isFinite(n) && n > 0) return { tipo: "manual", rating: Math.round(n) };
  if (!grande) return { tipo: "nada" };
  if (consulta === "consultando" || consulta === null) return { tipo: "consultando" };
  return { tipo: "no_disponible", mensaje: consulta.ok ? consulta.respuesta.mensaje : consulta.error };
}

// The player's Leetify profile, on Leetify's own https host.
export const perfilLeetify = (steam64: string): string | null => (esSteam64(steam64) ? `https://leetify.com/app/profile/${steam64}` : null);

// The small form starts its lookup only once the card comes within 100 px
// of the visible area: that of `raiz`, the scrolling box around the card
// (null: the window). Without an observer in the engine it starts at once.
// Answers the function that stops watching.
export interface Observador {
  observe(e: Element): void;
  disconnect(): void;
}
export type CrearObservador = (alCambiar: (entradas: { isIntersecting: boolean }[]) => void, opciones: { root: Element | null; rootMargin: string }) => Observador;

export const observadorDelNavegador: CrearObservador | null =
  typeof IntersectionObserver === "function" ? (f, o) => new IntersectionObserver(f, o) : null;

export function alAcercarse(elemento: Element, alVer: () => void, crear: CrearObservador | null = observadorDelNavegador, raiz: Element | null = null): () => void {
  if (!crear) {
    alVer();
    return () => {};
  }
  let visto = false;
  const o = crear((entradas) => {
    if (visto || !entradas.some((e) => e.isIntersecting)) return;
    visto = true;
    o.disconnect();
    alVer();
  }, { root: raiz, rootMargin: "100px" });
  o.observe(elemento);
  return () => o.disconnect();
}

// FACEIT lookups as a page load sees them: a load takes a mark when it
// starts; when its rows arrive, the users whose lookup started or settled
// since that mark, or is still running, keep the rank that lookup gives
// instead of the row read.
export function crearRegistroFaceit() {
  let reloj = 0;
  const ultima = new Map<string, number>();
  const corriendo = new Map<string, number>();
  const tocar = (u: string) => ultima.set(u, ++reloj);
  return {
    empezar(u: string) {
      corriendo.set(u, (corriendo.get(u) ?? 0) + 1);
      tocar(u);
    },
    terminar(u: string) {
      const n = (corriendo.get(u) ?? 1) - 1;
      if (n > 0) corriendo.set(u, n);
      else corriendo.delete(u);
      tocar(u);
    },
    marca: () => reloj,
    durante(desde: number): Set<string> {
      const s = new Set(corriendo.keys());
      for (const [u, t] of ultima) if (t > desde) s.add(u);
      return s;
    },
  };
}

// The rank map of a load: the rows read, except for the users named, who
// keep what the page already has for them (or nothing).
export function rangosConConsultas<T>(leidos: Map<string, T>, actuales: Map<string, T> | undefined, ignorar: Set<string>): Map<string, T> {
  const m = new Map([...leidos].filter(([u]) => !ignorar.has(u)));
  for (const u of ignorar) {
    const r = actuales?.get(u);
    if (r !== undefined) m.set(u, r);
  }
  return m;
}
