// A player card for the tests of the CS2 tracker and pages.
import type { Ficha } from "../superposicion/eventos";

const AHORA = Date.parse("2026-12-19T12:00:00Z");

export function ficha(steam64: string, cambios: { nivel?: Ficha["confianza"]["nivel"]; vac?: number; juego?: number; dias?: number | null; nombre?: string } = {}): Ficha {
  return {
    version: 1,
    steam64,
    nombre: cambios.nombre ?? `jugador${steam64.slice(-2)}`,
    avatar: null,
    pais: null,
    privado: false,
    actualizado: AHORA,
    perfil: `https://steamcommunity.com/profiles/${steam64}/`,
    confianza: { puntaje: 50, nivel: cambios.nivel ?? "normal", motivos: [], anomalias: {} },
    steam: { creada: null, nivel: 10, horasCs2: 500, vac: cambios.vac ?? 0, juego: cambios.juego ?? 0, amigos: null, amigosBaneados: 0, amigosRevisados: 0, diasUltimoBan: cambios.dias ?? null },
    leetify: null,
    faceit: null,
  };
}
