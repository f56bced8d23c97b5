// The one place that invokes backend commands. A failure rejects with a
// FalloComando whose message (and text form) is the command's text unchanged.
import { invocar } from "../confianza/puente";
import { FalloComando, textoDeFallo } from "./fallo";

export { FalloComando, textoDeFallo };

type Invocar = (comando: string, args: Record<string, unknown>) => Promise<unknown>;

export function crearPedir(invocarCon: Invocar) {
  return async function pedir(comando: string, args: Record<string, unknown>): Promise<unknown> {
    try {
      return await invocarCon(comando, args);
    } catch (e) {
      throw e instanceof FalloComando ? e : new FalloComando(textoDeFallo(e));
    }
  };
}

export const pedir = crearPedir(invocar);
