// The history of changes as the restore page shows it: which entries can be
// undone, the confirmation text of each, and the undo of several in order.
import type { Cambio } from "../servicios/comandos";
import { textoDeFallo } from "../servicios/fallo";

const esObjeto = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

const tipoDeshacer = (c: Cambio) => (esObjeto(c.deshacer) && typeof c.deshacer.tipo === "string" ? c.deshacer.tipo : null);
export const sePuedeDeshacer = (c: Cambio) => !c.deshecho && c.deshacer !== null && c.deshacer !== undefined;

const minuscula = (t: string) => (t ? t[0].toLocaleLowerCase("es-AR") + t.slice(1) : t);

// The confirmation text of one undo, by the undo data's kind.
export function textoDeshacer(c: Cambio): string {
  const d = esObjeto(c.deshacer) ? c.deshacer : {};
  switch (tipoDeshacer(c)) {
    case "plan_energia":
      return "Se va a volver a activar el plan " + (typeof d.nombre === "string" && d.nombre ? d.nombre : "anterior") + ".";
    case "plan_borrar":
      return "Se va a borrar el plan Máximo rendimiento. Si estaba activo, pasa a Equilibrado.";
    case "red":
      return "Se va a revertir: " + minuscula(c.descripcion) + ".";
    case "servicios":
      return "Los servicios vuelven a arrancar como antes de este cambio.";
    case "dns":
      return "Cada placa de red vuelve al DNS que tenía antes.";
    case "restos":
      return "Se recuperan de la papelera los archivos borrados y se restauran las claves del registro, tareas y servicios. El programa en sí no vuelve: para usarlo, instalalo de nuevo.";
    case "winget_desinstalar":
      return "Se va a desinstalar lo que instalaste: " + c.descripcion.replace(/^Instalaste /, "") + ".";
    default:
      return c.descripcion;
  }
}

// Undoes the given changes in list order (newest first); the first failure
// stops. Answers the failure text, or null.
export async function deshacerEnOrden(cambios: readonly Cambio[], deshacer: (id: string) => Promise<unknown>): Promise<string | null> {
  for (const c of cambios) {
    try {
      await deshacer(c.id);
    } catch (e) {
      return textoDeFallo(e);
    }
  }
  return null;
}

