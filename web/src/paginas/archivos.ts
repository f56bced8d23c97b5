// File dialogs of the window host (open one file, save one file). The host
// of this version offers none yet: every call fails with a text the page
// shows, and nothing is read or written.
export interface Filtro {
  nombre: string;
  extensiones: string[];
}

export const SIN_DIALOGO = "Esta versión de la app todavía no puede abrir el selector de archivos.";

export async function elegirArchivo(_filtro: Filtro): Promise<string | null> {
  throw new Error(SIN_DIALOGO);
}

export async function guardarArchivo(_nombre: string, _filtro: Filtro): Promise<string | null> {
  throw new Error(SIN_DIALOGO);
}
