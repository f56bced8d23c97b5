// Address of the Deadlock statistics service: a setting, never built into a
// page. The build passes it (LUMO_DEADLOCK_URL) and the local-storage key
// "servicios-externos" ({deadlock}) can replace it; only https addresses are
// taken, or plain http on this machine's loopback.
import { leerJson } from "../almacen";
import { direccionAceptable } from "../paginas/servicios-externos";

declare const __LUMO_DEADLOCK__: string;
const DE_LA_BUILD = typeof __LUMO_DEADLOCK__ === "string" ? __LUMO_DEADLOCK__ : "";

export function direccionDeadlock(): string | null {
  const guardado = leerJson<Record<string, unknown>>("servicios-externos", {});
  const v = guardado && typeof guardado === "object" ? guardado.deadlock : undefined;
  if (typeof v === "string" && !v.includes("{") && direccionAceptable(v)) return v.replace(/\/+$/, "");
  return direccionAceptable(DE_LA_BUILD) && !DE_LA_BUILD.includes("{") ? DE_LA_BUILD.replace(/\/+$/, "") : null;
}
