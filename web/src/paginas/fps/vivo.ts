// The live measurement for the whole life of the window: one listener of
// the backend's "fps" event, subscribed when this script loads, keeps the
// last payload of a running measurement and forwards every payload to the
// pages that are open, so a page opened mid-measurement shows it at once.
import { escuchar } from "../../confianza/puente";

export interface EventoFps {
  estado: string;
  juego?: string;
  segundos?: number;
  total?: number;
  fps?: number;
  pausada?: boolean;
  auto?: boolean;
  medicion?: unknown;
  error?: string;
}

const EN_CURSO = new Set(["esperando", "preparado", "midiendo"]);
let vivo: EventoFps | null = null;
const oyentes = new Set<(e: EventoFps) => void>();

export function leerEventoFps(p: unknown): EventoFps | null {
  if (p === null || typeof p !== "object" || Array.isArray(p)) return null;
  const o = p as Record<string, unknown>;
  return typeof o.estado === "string" ? (o as unknown as EventoFps) : null;
}

export function recibir(p: unknown): void {
  const e = leerEventoFps(p);
  if (!e) return;
  // "esperando" names the game; later states of the same run keep it.
  vivo = EN_CURSO.has(e.estado) ? { ...e, juego: e.juego ?? vivo?.juego } : null;
  for (const f of [...oyentes]) f(e);
}

void escuchar("fps", recibir);

export function medicionEnCurso(): EventoFps | null {
  return vivo;
}

export function alEventoFps(f: (e: EventoFps) => void): () => void {
  oyentes.add(f);
  return () => oyentes.delete(f);
}
