// The one place that invokes backend commands. A failure rejects with a
// FalloComando whose message (and text form) is the command's text unchanged.
import { invocar } from "../confianza/puente";

export class FalloComando extends Error {
  constructor(texto: string) {
    super(texto);
    this.name = "FalloComando";
  }
  override toString(): string {
    return this.message;
  }
}

export function textoDeFallo(e: unknown): string {
  if (e instanceof Error) return e.message;
  if (typeof e === "string") return e;
  try {
    return JSON.stringify(e);
  } catch {
    return String(e);
  }
}

type Invocar = <T>(comando: string, args: Record<string, unknown>) => Promise<T>;

export function crearPedir(invocarCon: Invocar) {
  return async function pedir<T>(comando: string, args: Record<string, unknown>): Promise<T> {
    try {
      return await invocarCon<T>(comando, args);
    } catch (e) {
      throw e instanceof FalloComando ? e : new FalloComando(textoDeFallo(e));
    }
  };
}

export const pedir = crearPedir(invocar);
