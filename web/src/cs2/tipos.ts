// Records of the CS2 pages and the match tracker: the player card the
// backend builds, the community reports, the current match shown in the
// overlay and the matches and bans kept in local storage.

export type NivelConfianza = "confiable" | "normal" | "dudoso";
export type NivelAnomalia = "rara" | "muy_rara";

export interface Ficha {
  version: 1;
  steam64: string;
  nombre: string;
  avatar: string | null;
  pais: string | null;
  privado: boolean;
  actualizado: number;
  perfil: string;
  confianza: {
    puntaje: number;
    nivel: NivelConfianza;
    motivos: { texto: string; efecto: number }[];
    anomalias: Record<string, { nivel: NivelAnomalia; detalle: string }>;
  };
  steam: {
    creada: number | null;
    nivel: number | null;
    horasCs2: number | null;
    vac: number;
    juego: number;
    amigos: number | null;
    amigosBaneados: number;
    amigosRevisados: number;
    diasUltimoBan: number | null;
  };
  leetify: {
    premier: number | null;
    rating: number | null;
    kd: number | null;
    adr: number | null;
    aim: number | null;
    utilidad: number | null;
    posicion: number | null;
    reaccionMs: number | null;
    preaim: number | null;
    cabeza: number | null;
    winrate: number | null;
    partidas: number | null;
    fuente: string;
  } | null;
  faceit: {
    nickname: string | null;
    nivel: number | null;
    elo: number | null;
    kd: number | null;
    winrate: number | null;
    cabeza: number | null;
    partidas: number;
    recientes: { kd: number | null; cabeza: number | null; winrate: number | null; adr: number | null } | null;
  } | null;
}

export type Motivo = "aimbot" | "wallhack" | "triggerbot" | "spinbot" | "otro";

export interface Reportes {
  total: number;
  motivos: Partial<Record<Motivo, number>>;
  mio: boolean;
  ultimo: string;
}

export interface Stats {
  k?: number | null;
  d?: number | null;
  a?: number | null;
  adr?: number | null;
  hs?: number | null;
  rating?: number | null;
}

export interface JugadorPartida {
  steam64: string;
  ficha: Ficha | null;
  error: string | null;
  previa?: { nick: string | null; nivel: number | null };
  stats?: Stats;
  reportes?: Reportes;
}

export interface Equipo {
  nombre: string;
  jugadores: JugadorPartida[];
}

// "faceit", "premier", "competitivo" or the overlay settings' test source.
export type Fuente = "faceit" | "premier" | "competitivo" | "prueba";
export const FUENTE_PRUEBA: Fuente = "prueba";

export interface PartidaActual {
  fuente: Fuente;
  titulo: string;
  equipos: Equipo[];
  // Imported matches only.
  id?: string;
  fecha?: number;
  marcador?: [number, number] | null;
}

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

export interface Sospechoso {
  steam64: string;
  nombre: string;
  aliado: boolean;
  motivos: string[];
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
