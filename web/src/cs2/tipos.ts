// Records of the CS2 pages and the match tracker that stay in the main
// window: the matches and bans kept in local storage, the recent lookups
// and the reported-player ranking. The player card, the reports, the
// current match and the suspicious-player alert travel to the overlay, so
// their types live with the overlay's events (superposicion/eventos).
import type { Fuente, Motivo, NivelConfianza, Stats } from "../superposicion/eventos";

export interface JugadorGuardado {
  steam64: string;
  nombre: string;
  avatar: string | null;
  aliado: boolean;
  confianza: NivelConfianza | null;
  reportes: number;
  bans: number;
  stats?: Stats;
}

export interface PartidaGuardada {
  id: string;
  fuente: Fuente;
  titulo: string;
  fecha: number;
  jugadores: JugadorGuardado[];
  marcador?: [number, number];
  propias?: Stats | null;
}

export interface BanGuardado {
  steam64: string;
  nombre: string;
  avatar: string | null;
  vac: boolean;
  fecha: number;
  partida: string;
  detectado: number;
  visto: boolean;
}

export interface Reciente {
  steam64: string;
  nombre: string;
  avatar: string | null;
}

export interface FilaRanking {
  steam64: string;
  nombre: string | null;
  avatar: string | null;
  bans: number;
  total: number;
  motivos: Partial<Record<Motivo, number>>;
  mio: boolean;
  ultimo: string;
}
