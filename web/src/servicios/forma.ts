// The run-time check of a command's answer against the shape the command
// table declares for it. The generated module (generado/comandos.ts) hands
// over the answer's type and the table's shapes as data; a mismatch fails
// with a Spanish text instead of giving the page a value of another type.
// Members that a shape does not declare are let through.
import { FalloComando } from "./fallo";

export type Tipo =
  | "texto"
  | "bool"
  | "u8"
  | "u16"
  | "u32"
  | "u64"
  | "i8"
  | "i16"
  | "i32"
  | "i64"
  | "f32"
  | "f64"
  | "json"
  | "null"
  | { lista: Tipo }
  | { opcional: Tipo }
  | { forma: string };

export type Formas = Record<string, Record<string, Tipo>>;

export class RespuestaInesperada extends FalloComando {
  constructor(texto: string) {
    super(texto);
    this.name = "RespuestaInesperada";
  }
}

const ENTEROS: Record<string, [number, number]> = {
  u8: [0, 0xff],
  u16: [0, 0xffff],
  u32: [0, 0xffffffff],
  u64: [0, Number.MAX_VALUE],
  i8: [-0x80, 0x7f],
  i16: [-0x8000, 0x7fff],
  i32: [-0x80000000, 0x7fffffff],
  i64: [-Number.MAX_VALUE, Number.MAX_VALUE],
};

function nombreTipo(t: Tipo): string {
  if (typeof t === "object") {
    if ("lista" in t) return "una lista";
    if ("opcional" in t) return `${nombreTipo(t.opcional)} o null`;
    return `un objeto ${t.forma}`;
  }
  if (t === "texto") return "un texto";
  if (t === "bool") return "true o false";
  if (t === "null") return "null";
  if (t === "f32" || t === "f64") return "un número";
  return `un entero ${t}`;
}

function describir(v: unknown): string {
  if (v === null) return "null";
  if (v === undefined) return "nada";
  if (Array.isArray(v)) return "una lista";
  if (typeof v === "string") return `el texto ${JSON.stringify(v.length > 40 ? v.slice(0, 40) + "…" : v)}`;
  if (typeof v === "number") return `el número ${v}`;
  if (typeof v === "boolean") return `${v}`;
  if (typeof v === "object") return "un objeto";
  return typeof v;
}

// Where the first mismatch is and what it is, or null when `v` fits.
export function diferencia(v: unknown, t: Tipo, formas: Formas, ruta = "la respuesta"): string | null {
  const mal = () => `${ruta} debía ser ${nombreTipo(t)} y es ${describir(v)}`;
  if (typeof t === "object") {
    if ("opcional" in t) {
      if (v === null || v === undefined) return null;
      const d = diferencia(v, t.opcional, formas, ruta);
      // A plain value of another kind is named against the whole "T or null".
      return d && typeof t.opcional === "string" ? mal() : d;
    }
    if ("lista" in t) {
      if (!Array.isArray(v)) return mal();
      for (let i = 0; i < v.length; i++) {
        const d = diferencia(v[i], t.lista, formas, `${ruta}[${i}]`);
        if (d) return d;
      }
      return null;
    }
    const campos = formas[t.forma];
    if (!campos) return `la forma ${t.forma} no está en la tabla de comandos`;
    if (typeof v !== "object" || v === null || Array.isArray(v)) return mal();
    for (const [campo, tc] of Object.entries(campos)) {
      const d = diferencia((v as Record<string, unknown>)[campo], tc, formas, `${ruta}.${campo}`);
      if (d) return d;
    }
    return null;
  }
  switch (t) {
    case "json":
      return v === undefined ? mal() : null;
    case "null":
      return v === null ? null : mal();
    case "texto":
      return typeof v === "string" ? null : mal();
    case "bool":
      return typeof v === "boolean" ? null : mal();
    case "f32":
    case "f64":
      return typeof v === "number" && Number.isFinite(v) ? null : mal();
    default: {
      const [min, max] = ENTEROS[t];
      return typeof v === "number" && Number.isInteger(v) && v >= min && v <= max ? null : mal();
    }
  }
}

export function comprobarRespuesta<T>(comando: string, v: unknown, t: Tipo, formas: Formas): T {
  const d = diferencia(v, t, formas);
  if (d) throw new RespuestaInesperada(`La app contestó algo inesperado a ${comando}: ${d}.`);
  return v as T;
}
