// The cloud backup wired to the program's commands and the hosted backend.
import { backend } from "../servicios/backend";
import { comandos, textoDeFallo } from "../servicios/comandos";
import type { DependenciasNube, Fila } from "./nube";
import { planPropio } from "./planes-propios";

function falloBackend(error: { message?: string } | null): void {
  if (error) throw new Error(error.message || "El servidor no contestó. Probá de nuevo en un rato.");
}

export const NUBE: DependenciasNube = {
  guardianEstado: () => comandos.guardianEstado(),
  superposicionLeer: () => comandos.superposicionLeer(),
  superposicionGuardar: (c) => comandos.superposicionGuardar(c),
  pcId: () => comandos.pcId(),
  ajustesAplicar: (id, valor) => comandos.ajustesAplicar(id, valor),
  redAplicar: (id, nombre, optimizado) => comandos.redAplicar(id, nombre, optimizado),
  serviciosAplicar: (cambios, descripcion) => comandos.serviciosAplicar(cambios, descripcion),
  energiaListar: () => comandos.energiaListar(),
  energiaActivar: (guid, nombre) => comandos.energiaActivar(guid, nombre),
  energiaInstalar: (plan, activar) => comandos.energiaInstalar(plan, activar),
  energiaAgregarMaximo: () => comandos.energiaAgregarMaximo(),
  planPropio: (nombre) => planPropio(nombre)?.plan,
  usuarioId: async () => (await backend.auth.getSession()).data.session?.user.id ?? null,
  leerFila: async (usuarioId) => {
    const { data, error } = await backend.from("respaldos").select("datos, pc, actualizado").eq("usuario_id", usuarioId).maybeSingle();
    falloBackend(error);
    return (data as Fila | null) ?? null;
  },
  subirFila: async (fila) => {
    const { error } = await backend.from("respaldos").upsert(fila, { onConflict: "usuario_id" });
    falloBackend(error);
  },
  almacen: localStorage,
  ahora: () => new Date(),
  textoDeFallo,
};
