// The overlay settings as the page edits them: reading the backend's
// record, the entry of the game being edited, merging a change, toggling a
// widget, the dragged position, the test match from the recent lookups and
// the delayed save that a page leaving flushes.
import { leerJuegoConfig, type JuegoConfig } from "../../superposicion/eventos";
import { ORDEN, juegoPorDefecto } from "../../superposicion/widgets";

export interface ConfigSuperposicion {
  activo: boolean;
  tecla: string;
  juegos: JuegoConfig[];
  [otra: string]: unknown;
}

export function leerConfig(v: unknown): ConfigSuperposicion {
  const o = v !== null && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {};
  return {
    ...o,
    activo: o.activo === true,
    tecla: typeof o.tecla === "string" ? o.tecla : "Home",
    juegos: (Array.isArray(o.juegos) ? o.juegos : []).map(leerJuegoConfig).filter((j): j is JuegoConfig => j !== null),
  };
}

const mismo = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

// The stored entry of the game (its process ignoring case), else the
// defaults; always counted as on.
export function entradaDe(cfg: ConfigSuperposicion, juego: { proceso: string; nombre: string }): JuegoConfig {
  const guardada = cfg.juegos.find((j) => mismo(j.proceso, juego.proceso));
  return { ...(guardada ?? juegoPorDefecto(juego.proceso, juego.nombre)), activo: true };
}

// The other entries, then the merged one.
export function cambiarEntrada(cfg: ConfigSuperposicion, entrada: JuegoConfig, cambio: Partial<JuegoConfig>): ConfigSuperposicion {
  const nueva = { ...entrada, ...cambio };
  return { ...cfg, juegos: [...cfg.juegos.filter((j) => !mismo(j.proceso, entrada.proceso)), nueva] };
}

// The canonical list reduced to the widgets that stay on, the toggled one flipped.
export function alternarWidget(widgets: readonly string[] | undefined, id: string): string[] {
  const on = new Set(widgets ?? []);
  if (on.has(id)) on.delete(id);
  else on.add(id);
  return ORDEN.filter((w) => on.has(w));
}

// A dragged panel's position on one axis: (pointer − offset − box origin)
// over the free range, in 0…1 with three decimals; 0 without free range.
export function posicionArrastre(puntero: number, desfase: number, origen: number, libre: number): number {
  if (!(libre > 0)) return 0;
  const v = Math.max(0, Math.min(1, (puntero - desfase - origen) / libre));
  return Math.round(v * 1000) / 1000;
}

const STEAM64 = /^7656\d{13}$/;

// The TAB test's teams from the player page's recent lookups: the valid
// SteamID64s, at most ten; the first half (rounded up) is team 1.
export function equiposDePrueba(recientes: unknown): { nombre: string; jugadores: { steam64: string }[] }[] | null {
  const ids = (Array.isArray(recientes) ? recientes : [])
    .map((r) => (r !== null && typeof r === "object" ? (r as { steam64?: unknown }).steam64 : undefined))
    .filter((s): s is string => typeof s === "string" && STEAM64.test(s))
    .slice(0, 10);
  if (ids.length === 0) return null;
  const mitad = Math.ceil(ids.length / 2);
  return [
    { nombre: "Equipo 1", jugadores: ids.slice(0, mitad).map((steam64) => ({ steam64 })) },
    { nombre: "Equipo 2", jugadores: ids.slice(mitad).map((steam64) => ({ steam64 })) },
  ];
}

export interface Temporizador {
  poner: (f: () => void, ms: number) => unknown;
  quitar: (t: unknown) => void;
}

// Saves the last value 300 ms after the last change. `vaciar` saves a
// pending value at once (the page is closing): a change made just before
// leaving the page is not lost.
export class GuardadoDemorado<T> {
  private pendiente: { valor: T } | null = null;
  private t: unknown;
  constructor(
    private readonly guardar: (v: T) => void,
    private readonly reloj: Temporizador,
    private readonly ms = 300,
  ) {}

  cambiar(valor: T): void {
    this.pendiente = { valor };
    if (this.t !== undefined) this.reloj.quitar(this.t);
    this.t = this.reloj.poner(() => this.vaciar(), this.ms);
  }

  vaciar(): void {
    if (this.t !== undefined) this.reloj.quitar(this.t);
    this.t = undefined;
    const p = this.pendiente;
    this.pendiente = null;
    if (p) this.guardar(p.valor);
  }

  get hayPendiente(): boolean {
    return this.pendiente !== null;
  }
}
