// Types of the loopback double of the Deadlock statistics service, for the
// Vitest files that import it.
export interface PedidoDoble {
  metodo: string;
  ruta: string;
  consulta: string;
}
export interface RespuestaPuesta {
  status?: number;
  cuerpo?: unknown;
  demoraMs?: number;
}
export interface DobleDeadlock {
  direccion: string;
  pedidos: PedidoDoble[];
  poner(ruta: string, respuesta: RespuestaPuesta): void;
  quitar(ruta: string): void;
  limpiar(): void;
  cerrar(): Promise<void>;
}
export const CUENTA: number;
export const OTRA: number;
export const POR_HEROE: Record<string, unknown>[];
export const HISTORIAL: Record<string, unknown>[];
export function abrirDobleDeadlock(): Promise<DobleDeadlock>;
