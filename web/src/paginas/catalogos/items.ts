// The catalogues' names for the shell's search.
import type { ItemNombrado } from "../../shell/buscar";
import { AJUSTES } from "./ajustes";
import { AJUSTES_RED } from "./red";
import { SERVICIOS } from "./servicios";

export const ITEMS_CATALOGOS: readonly ItemNombrado[] = [
  ...AJUSTES.map((a) => ({ nombre: a.nombre, tipo: "Ajuste" as const, pagina: "ajustes" as const })),
  ...SERVICIOS.map((s) => ({ nombre: s.nombre, tipo: "Servicio" as const, pagina: "servicios" as const })),
  ...AJUSTES_RED.map((r) => ({ nombre: r.nombre, tipo: "Internet" as const, pagina: "red" as const })),
];
