// How the tweak page reads the backend's answers and what each tweak shows.
import type { Ajuste } from "./catalogos/ajustes";

const esObjeto = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

// One tweak's reading: {existe, valor}, a failure item, and an optional motivo.
export interface EstadoAjuste {
  existe?: boolean;
  valor?: unknown;
  error?: boolean;
  motivo?: string;
}

export interface Dispositivo {
  id: string;
  nombre: string;
  flujo: string;
  estado: EstadoAjuste | null;
}

export function leerDispositivos(v: unknown): Dispositivo[] {
  return (Array.isArray(v) ? v : []).filter(esObjeto).map((d) => ({
    id: String(d.id ?? ""),
    nombre: String(d.nombre ?? ""),
    flujo: String(d.flujo ?? ""),
    estado: esObjeto(d.estado) ? (d.estado as EstadoAjuste) : null,
  }));
}

export const comoTexto = (v: unknown) => (v === null || v === undefined ? "" : String(v));

// Whether a tweak is on in a reading.
export function estaActivo(a: Ajuste, e: EstadoAjuste | null | undefined, timer: number | null = null): boolean {
  if (a.id === "timer") return timer === 1;
  if (!e || e.error || !a.interruptor) return false;
  return e.existe === true && comoTexto(e.valor) === a.interruptor.registro;
}

// The state text of a tweak.
export function textoEstado(a: Ajuste, e: EstadoAjuste | null | undefined, o: { leyendo?: boolean; aplicando?: boolean; sinJuego?: boolean; timer?: number | null } = {}): string {
  if (o.aplicando) return "Aplicando…";
  if (a.id === "timer") return o.timer === undefined || o.timer === null ? "Sin consultar" : o.timer === 1 ? "1 ms pedido" : "Sin pedir";
  if (a.id === "fullscreen" && o.sinJuego) return "Elegí un juego";
  if (o.leyendo) return "Leyendo…";
  if (!e || e.error) return "No disponible";
  if (estaActivo(a, e)) return a.interruptor?.texto ?? comoTexto(e.valor);
  if (e.existe) {
    if (a.id === "sleep" && comoTexto(e.valor) === "2") return "Configuración mixta";
    if (a.interruptor?.textoNo) return a.interruptor.textoNo;
    if (a.id === "windowed") return "Desactivado (configurado)";
    return "Otro valor";
  }
  return "Predeterminado";
}

// The value sent for `foreground`: "default" or a whole decimal 0..63.
export function valorForeground(elegido: string, personalizado: string): string | null {
  const v = elegido === "custom" ? personalizado.trim() : elegido;
  if (v === "default") return v;
  if (!/^\d{1,2}$/.test(v) || Number(v) > 63) return null;
  return String(Number(v));
}

export const TEXTO_RANGO = "Custom Value debe ser un entero decimal entre 0 y 63.";

// What the view shows right after sending `valor`, before the backend answers.
export function estadoOptimista(a: Ajuste, valor: string): EstadoAjuste {
  if (valor === "default") return { existe: false, valor: null };
  return { existe: true, valor: a.interruptor && valor === a.interruptor.si ? a.interruptor.registro : valor };
}

