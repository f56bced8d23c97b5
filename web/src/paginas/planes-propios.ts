// The program's own power plans as the rest of the pages ask for them by
// name: the cloud restore installs one this PC lacks, the first-steps plan
// proposes one. `plan` is the power plan page's catalogue entry itself, what
// energia_instalar takes.
import { PLANES_PROPIOS } from "./energia/planes";

export interface PlanPropio {
  guid: string;
  nombre: string;
  corto: string;
  plan: unknown; // what energia_instalar takes
}

const CATALOGO: readonly PlanPropio[] = PLANES_PROPIOS.map((p) => ({ guid: p.guid, nombre: p.nombre, corto: p.corto, plan: p }));

export function planPropio(nombre: string): PlanPropio | undefined {
  return CATALOGO.find((p) => p.nombre === nombre);
}
