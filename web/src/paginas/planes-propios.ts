// The program's own power plans, as the power plan page's catalogue gives
// them: that page registers its catalogue here, so that the cloud restore
// can install a plan this PC lacks and the first-steps plan can propose one.
export interface PlanPropio {
  guid: string;
  nombre: string;
  corto: string;
  plan: unknown; // what energia_instalar takes
}

let catalogo: readonly PlanPropio[] = [];

export function fijarPlanesPropios(lista: readonly PlanPropio[]): void {
  catalogo = lista;
}

export function planPropio(nombre: string): PlanPropio | undefined {
  return catalogo.find((p) => p.nombre === nombre);
}
