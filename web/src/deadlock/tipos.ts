// Records of the Deadlock statistics client as the pages read them, and the
// counters selection. The rank and the payloads of the two overlay feeds
// (session and counters) live with the overlay's events
// (superposicion/eventos).
import type { DlRango } from "../superposicion/eventos";

export interface DlHeroe {
  id: number;
  nombre: string;
  icono: string | null;
  activo: boolean;
}

export interface DlItem {
  id: number;
  nombre: string;
  imagen: string | null;
  ranura: string;
  tier: number;
  costo: number;
}

export type DlResultado = "victoria" | "derrota" | "otro";

export interface DlHeroeTotal {
  heroe: number;
  partidas: number;
  victorias: number;
  k: number;
  d: number;
  a: number;
  almasMin: number;
  danoMin: number;
  ultima: number;
}

export interface DlPartidaResumen {
  id: number;
  inicio: number;
  duracion: number;
  heroe: number;
  resultado: DlResultado;
  modo: string;
  k: number;
  d: number;
  a: number;
  almas: number;
  nivel: number;
  badge: number | null;
}

export interface DlFicha {
  cuenta: number;
  steam64: string;
  nombre: string;
  avatar: string | null;
  perfil: string;
  pais: string | null;
  partidas30d: number | null;
  rango: DlRango | null;
  heroes: DlHeroeTotal[];
  historial: DlPartidaResumen[];
  actualizado: number;
}

export interface DlJugadorPartida {
  cuenta: number;
  nombre: string;
  avatar: string | null;
  equipo: number;
  heroe: number;
  k: number;
  d: number;
  a: number;
  almas: number;
  nivel: number;
  dano: number;
  curacion: number;
  mvp: number | null;
  abandono: boolean;
}

export interface DlPartidaDetalle {
  id: number;
  ganador: number;
  duracion: number;
  jugadores: DlJugadorPartida[];
}

export interface DlCategoria {
  nombre: string;
  descripcion: string | null;
  items: number[];
}

export interface DlBuild {
  id: number;
  nombre: string;
  descripcion: string;
  actualizada: number;
  partidas: number;
  victorias: number;
  jugadores: number;
  categorias: DlCategoria[];
}

export interface DlSesionPartida {
  inicio: number;
  fin: number;
  resultado: DlResultado;
}

// One hero-against-hero row: hero, enemy hero, wins, matches.
export type DlEnfrentamiento = [number, number, number, number];

export interface DlItemStat {
  winrate: number;
  partidas: number;
}

export interface DlRival {
  heroe: number;
  linea: number | null;
}

// The counters selection, stored under "deadlock-counters".
export interface DlSeleccion {
  rivales: DlRival[];
  heroe: number | null;
  linea: number | null;
}
