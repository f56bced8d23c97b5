// The background review: every six hours the shell reviews the PC again and
// notifies problems that were not there the last time (the first run only
// records what it found).
import { analizar } from "./analisis";

export const CLAVE_IGNORADOS = "revision-ignorados";
export const CLAVE_CONOCIDOS = "revision-conocidos";

export function leerLista(almacen: Pick<Storage, "getItem">, clave: string): string[] | null {
  const t = almacen.getItem(clave);
  if (t === null) return null;
  try {
    const v: unknown = JSON.parse(t);
    return Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : [];
  } catch {
    return [];
  }
}

export interface DependenciasFondo {
  revisionDatos: () => Promise<unknown>;
  alertasAvisar: (clave: string, titulo: string, texto: string) => Promise<unknown>;
  almacen: Pick<Storage, "getItem" | "setItem">;
}

// One run; any failure ends it silently (the caller drops the rejection).
export async function revisionDeFondo(d: DependenciasFondo): Promise<void> {
  const ignorados = new Set(leerLista(d.almacen, CLAVE_IGNORADOS) ?? []);
  const { problemas } = analizar(await d.revisionDatos());
  const actuales = problemas.filter((p) => !ignorados.has(p.id));
  const conocidos = leerLista(d.almacen, CLAVE_CONOCIDOS);
  d.almacen.setItem(CLAVE_CONOCIDOS, JSON.stringify(actuales.map((p) => p.id)));
  if (conocidos === null) return;
  const nuevos = actuales.filter((p) => !conocidos.includes(p.id));
  if (nuevos.length === 1) {
    await d.alertasAvisar("revision-" + nuevos[0].id, nuevos[0].titulo, "La revisión de fondo lo encontró recién. Abrí Revisar la PC para arreglarlo.");
  } else if (nuevos.length > 1) {
    await d.alertasAvisar(
      "revision-" + nuevos.map((p) => p.id).join(","),
      `La revisión encontró ${nuevos.length} cosas nuevas`,
      nuevos.map((p) => p.titulo).join(" · "),
    );
  }
}
