// File dialogs of the window host (open one file, save one file). The page
// names the kind of file; the user picks the path, and the command that
// reads or writes it checks it again.
import { comandos } from "../servicios/comandos";

export interface Filtro {
  nombre: string; // shown as the dialog's filter: "Plan de energía"
  extension: string; // without the dot: "pow"
}

// A suggested file name the host accepts: no folder, drive or control
// characters (a plan may be named "A/B" or "Plan: juego"), at most 200
// characters. A long name is cut before its `extension`, which it keeps: the
// host answers only a path of that kind.
export function nombreSugerido(nombre: string, extension = ""): string {
  // eslint-disable-next-line no-control-regex
  const limpio = nombre.replace(/[\\/:*?"<>|\u0000-\u001f\u007f]+/g, "-").trim();
  const fin = extension ? "." + extension : "";
  if (fin && limpio.length > 200 && limpio.toLowerCase().endsWith(fin.toLowerCase())) {
    return limpio.slice(0, 200 - fin.length) + limpio.slice(limpio.length - fin.length);
  }
  return limpio.slice(0, 200) || "archivo";
}

// The path of the chosen file, or null when the user cancelled.
export async function elegirArchivo(filtro: Filtro): Promise<string | null> {
  return (await comandos.archivoElegirAbrir(filtro.nombre, filtro.extension)) ?? null;
}

// Where to save, suggesting `nombre`; null when the user cancelled.
export async function guardarArchivo(nombre: string, filtro: Filtro): Promise<string | null> {
  return (await comandos.archivoElegirGuardar(nombreSugerido(nombre, filtro.extension), filtro.nombre, filtro.extension)) ?? null;
}
