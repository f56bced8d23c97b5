// What the overlay settings page takes from the main window's gaming
// features: the current CS2 match (read, follow, set a test match, clear),
// the live Deadlock counters, and the Deadlock rank of a badge number. The
// features connect themselves here when they start; until one does, the
// page shows what it can without it (no match, the counters sample, no
// rank in the session sample).
import type { DlCounters, DlRango, Partida } from "../../superposicion/eventos";

export interface EquipoNuevo {
  nombre: string;
  jugadores: { steam64: string }[];
}

export interface PartidaActual {
  leer(): Partida | null;
  // Answers the function that stops following.
  escuchar(f: (p: Partida | null) => void): () => void;
  poner(fuente: string, titulo: string, equipos: EquipoNuevo[]): void;
  quitar(): void;
}

export interface CountersVivos {
  // Calls `f` at once with the current state; answers the function that stops.
  escuchar(f: (c: DlCounters | null) => void): () => void;
}

export interface VecinosSuperposicion {
  partida: PartidaActual | null;
  counters: CountersVivos | null;
  rangoDeInsignia: ((badge: number) => Promise<DlRango | null>) | null;
}

const vecinos: VecinosSuperposicion = { partida: null, counters: null, rangoDeInsignia: null };

export function conectarVecinosSuperposicion(v: Partial<VecinosSuperposicion>): void {
  Object.assign(vecinos, v);
}

export function vecinosSuperposicion(): Readonly<VecinosSuperposicion> {
  return vecinos;
}
