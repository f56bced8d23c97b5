// The command object: one method per command of src/comandos/comandos.json.
import { crearComandos } from "../../generado/comandos";
import { pedir } from "./pedir";

export const comandos = crearComandos(pedir);
export type { Comandos } from "../../generado/comandos";
export { FalloComando, textoDeFallo } from "./pedir";
