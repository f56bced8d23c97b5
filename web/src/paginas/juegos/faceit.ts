// The FACEIT rank refresh of a player through the hosted function `faceit`:
// which answers count, what they say to the user, and how the rank map
// changes. Only the newest request per user counts.

export interface RangoFaceit {
  nickname: string;
  cuenta: string;
  nivel: number;
  elo: number;
}

export interface RespuestaFaceit {
  version: 2;
  cuenta: string;
  mensaje: string;
  estado: "ok" | "error" | "sin_cuenta" | "no_encontrado" | "sin_cs2";
  rango: RangoFaceit | null;
  desactualizado: boolean;
  persistido: boolean;
}

const ESTADOS = ["ok", "error", "sin_cuenta", "no_encontrado", "sin_cs2"];
const esObjeto = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

export function rangoFaceitValido(r: unknown): r is RangoFaceit {
  return (
    esObjeto(r) &&
    typeof r.nickname === "string" && r.nickname.trim() !== "" &&
    typeof r.cuenta === "string" && r.cuenta !== "" &&
    Number.isInteger(r.nivel) && (r.nivel as number) >= 1 && (r.nivel as number) <= 10 &&
    Number.isInteger(r.elo) && (r.elo as number) >= 0
  );
}

export function respuestaFaceitValida(v: Record<string, unknown>): boolean {
  if (typeof v.cuenta !== "string" || typeof v.mensaje !== "string" || !ESTADOS.includes(v.estado as string)) return false;
  if (v.estado === "ok" && !rangoFaceitValido(v.rango)) return false;
  if (v.rango !== null && v.rango !== undefined && (!rangoFaceitValido(v.rango) || v.rango.cuenta !== v.cuenta)) return false;
  return true;
}

export const FALLO_CONEXION = "No se pudo conectar con FACEIT. Reintentá; si persiste, revisá la función publicada en Supabase.";
export const SESION_VENCIDA = "Tu sesión venció. Volvé a iniciar sesión para consultar FACEIT.";
export const VERSION_VIEJA = "La función FACEIT del servidor necesita actualizarse para sincronizar el rango. Tu perfil está guardado.";
export const RESPUESTA_INVALIDA = "El servidor no devolvió un nivel y ELO de FACEIT válidos para esta cuenta.";
export const OTRA_CUENTA = "La cuenta consultada no coincide con la cuenta actual del perfil. Actualizá el perfil y reintentá.";
export const OTRA_CUENTA_VISTA = "La cuenta cambió durante la consulta. Volvé a consultar el perfil actual.";

export type Consulta = { ok: true; respuesta: RespuestaFaceit } | { ok: false; error: string };

// What the function call answered: its data, or its error with the status
// and the JSON body of the response when there is one.
export interface Llamada {
  data: unknown;
  error: null | { estado?: number; cuerpo?: unknown };
}

export function leerRespuesta(l: Llamada, clave: string, vistaPrevia: boolean): Consulta {
  if (l.error) {
    const cuerpo = l.error.cuerpo;
    if (esObjeto(cuerpo) && typeof cuerpo.error === "string" && cuerpo.error.trim()) return { ok: false, error: cuerpo.error };
    if (l.error.estado === 401) return { ok: false, error: SESION_VENCIDA };
    return { ok: false, error: FALLO_CONEXION };
  }
  if (!esObjeto(l.data)) return { ok: false, error: RESPUESTA_INVALIDA };
  if (l.data.version !== 2) return { ok: false, error: VERSION_VIEJA };
  if (!respuestaFaceitValida(l.data)) return { ok: false, error: RESPUESTA_INVALIDA };
  if (String(l.data.cuenta).toLowerCase() !== clave.toLowerCase()) return { ok: false, error: vistaPrevia ? OTRA_CUENTA_VISTA : OTRA_CUENTA };
  return { ok: true, respuesta: l.data as unknown as RespuestaFaceit };
}

// The rank map after an answer: the new rank when there is one, the old one
// kept on "error", else none.
export function conRespuesta<T extends { cuenta: string }>(rangos: Map<string, T | RangoFaceit>, usuario: string, r: RespuestaFaceit): Map<string, T | RangoFaceit> {
  const m = new Map(rangos);
  if (r.rango) m.set(usuario, r.rango);
  else if (r.estado !== "error") m.delete(usuario);
  return m;
}

// Whether the FACEIT status line shows for an answer (or a failed lookup).
export function mostrarEstado(c: Consulta | null): boolean {
  if (!c) return false;
  if (!c.ok) return true;
  const r = c.respuesta;
  return r.desactualizado || !r.persistido || (r.estado !== "ok" && r.estado !== "sin_cuenta");
}

// Only the newest request per user counts.
export function crearTurnos() {
  const ultimos = new Map<string, number>();
  let n = 0;
  return {
    tomar: (usuario: string) => {
      const t = ++n;
      ultimos.set(usuario, t);
      return () => ultimos.get(usuario) === t;
    },
  };
}
