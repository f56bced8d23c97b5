// How CS2 figures are marked wherever they are drawn (the overlay's cards and
// the CS2 and profile pages): FACEIT level colours, Premier rating bands,
// the confidence levels' colours and names, and the report reasons.
import type { Motivo, NivelConfianza } from "./eventos";

// FACEIT level colours: 10 and above, 8-9, 4-7, 2-3, below 2.
export function colorFaceit(nivel: number): string {
  if (nivel >= 10) return "#fe1f00";
  if (nivel >= 8) return "#ff6309";
  if (nivel >= 4) return "#ffc800";
  if (nivel >= 2) return "#1ce400";
  return "#eeeeee";
}

// Premier rating bands of 5000; the last from 30 000 up.
const BANDAS_PREMIER = ["#b0c3d9", "#5e98d9", "#4b69ff", "#8847ff", "#d32ce6", "#eb4b4b", "#e4ae39"];
export const colorPremier = (rating: number) => BANDAS_PREMIER[Math.min(6, Math.max(0, Math.floor(rating / 5000)))];

export const COLOR_NIVEL: Record<NivelConfianza, string> = { confiable: "#2ecc71", normal: "#ffc800", dudoso: "#ff3b30" };
export const NOMBRE_NIVEL: Record<NivelConfianza, string> = { confiable: "Confiable", normal: "Normal", dudoso: "Dudoso" };

export const MOTIVOS: { id: Motivo; etiqueta: string; color: string }[] = [
  { id: "aimbot", etiqueta: "Aimbot", color: "#e10600" },
  { id: "wallhack", etiqueta: "Wallhack", color: "#f0a43a" },
  { id: "triggerbot", etiqueta: "Triggerbot", color: "#9b6bff" },
  { id: "spinbot", etiqueta: "Spinbot", color: "#3fc6b0" },
  { id: "otro", etiqueta: "Otro", color: "#6f6f6f" },
];
const ETIQUETA = new Map(MOTIVOS.map((m) => [m.id as string, m.etiqueta]));

// "<count> <label>" by count, largest first, joined by " · ".
export function textoMotivos(motivos: Partial<Record<string, number>> | undefined): string {
  return Object.entries(motivos ?? {})
    .filter((e): e is [string, number] => typeof e[1] === "number" && e[1] > 0)
    .sort((a, b) => b[1] - a[1])
    .map(([m, n]) => `${n} ${ETIQUETA.get(m) ?? m}`)
    .join(" · ");
}
