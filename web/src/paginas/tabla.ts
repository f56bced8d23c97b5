// Rows of the page table that this build draws (the shell adds the rest).
export interface EntradaPagina {
  id: string;
  titulo: string;
  bajada: string;
  claves: string;
  grupo?: string;
  corte?: boolean;
}

export const PAGINA_CONFIGURACION: EntradaPagina = {
  id: "configuracion",
  titulo: "Configuración",
  bajada: "Opciones de la app.",
  claves: "opciones, ajustes de la app, iniciar con windows",
};
