// The typed command module: one method per command of src/comandos/comandos.json,
// with the table's key types and a checked answer (generado/comandos.ts).
import { crearComandos } from "../../generado/comandos";
import { pedir } from "./pedir";

export const comandos = crearComandos(pedir);
export type * from "../../generado/comandos";
export { FalloComando, textoDeFallo } from "./fallo";
export { RespuestaInesperada } from "./forma";
