// The Deadlock play-stretch poll of the main window: while Deadlock runs it
// sends the player's rank and the wins and losses of the current play
// stretch to the overlay ("superposicion-deadlock"), and null once when the
// game closes. It never shows a message: a failure only brings the next
// fetch forward to the next tick.
import type { ClienteDl } from "./cliente";
import { EVENTO_DEADLOCK, EVENTO_PEDIR_PARTIDA, type DlSesion } from "../superposicion/eventos";
import type { DlSesionPartida } from "./tipos";

export const TICK_MS = 30_000;
export const ENTRE_CONSULTAS_MS = 120_000;
export const ANTES_DEL_TRAMO_MS = 60_000;
export const PAUSA_MAXIMA_MS = 5_400_000;

// The matches of the play stretch, walking newest first with a mark that
// starts at the stretch start: a match that started at most 60 s before the
// start belongs (the mark moves to the earlier start); an older one belongs
// while the gap from its end to the mark is at most 90 min (the mark moves
// to its start); the first one further away ends the walk.
export function partidasDelTramo(partidas: readonly DlSesionPartida[], inicio: number): DlSesionPartida[] {
  const orden = [...partidas].sort((a, b) => b.inicio - a.inicio);
  const dentro: DlSesionPartida[] = [];
  let marca = inicio;
  for (const p of orden) {
    if (p.inicio >= inicio - ANTES_DEL_TRAMO_MS) {
      dentro.push(p);
      marca = Math.min(marca, p.inicio);
    } else if (marca - p.fin <= PAUSA_MAXIMA_MS) {
      dentro.push(p);
      marca = p.inicio;
    } else break;
  }
  return dentro;
}

export interface DepsSesion {
  cliente: Pick<ClienteDl, "dlCuentaDeTexto" | "dlRangoDeCuenta" | "dlHistorialSesion">;
  deadlockAbierto: () => Promise<boolean>;
  steamCuenta: () => Promise<string | null>;
  enviar: (evento: string, payload: unknown) => void;
  escuchar: (evento: string, f: (p: unknown) => void) => Promise<() => void>;
  ahora: () => number;
  cadaTanto: (f: () => void, ms: number) => () => void;
}

export interface EstadoSesion {
  inicio: number | null;
  ultimaConsulta: number;
  cuenta: number | null;
  ocupado: boolean;
  payload: DlSesion | null;
}

export function crearSesionDl(d: DepsSesion) {
  const estado: EstadoSesion = { inicio: null, ultimaConsulta: 0, cuenta: null, ocupado: false, payload: null };

  const mandar = (p: DlSesion | null) => {
    try {
      d.enviar(EVENTO_DEADLOCK, p);
    } catch {
      /* un envío fallido se ignora */
    }
  };

  async function tick(): Promise<void> {
    if (estado.ocupado) return;
    estado.ocupado = true;
    try {
      const abierto = await d.deadlockAbierto().catch(() => false);
      if (!abierto) {
        if (estado.inicio !== null) {
          estado.inicio = null;
          estado.payload = null;
          mandar(null);
        }
        return;
      }
      if (estado.inicio === null) {
        estado.inicio = d.ahora();
        estado.ultimaConsulta = 0;
        estado.payload = { victorias: 0, derrotas: 0 };
      }
      if (d.ahora() - estado.ultimaConsulta < ENTRE_CONSULTAS_MS) return;
      estado.ultimaConsulta = d.ahora();
      try {
        if (estado.cuenta === null) {
          const s = await d.steamCuenta().catch(() => null);
          if (!s) return;
          estado.cuenta = await d.cliente.dlCuentaDeTexto(s);
        }
        const cuenta = estado.cuenta;
        const [rango, partidas] = await Promise.allSettled([d.cliente.dlRangoDeCuenta(cuenta), d.cliente.dlHistorialSesion(cuenta)]);
        const nuevo: DlSesion = { ...(estado.payload ?? { victorias: 0, derrotas: 0 }) };
        if (rango.status === "fulfilled") nuevo.rango = rango.value;
        if (partidas.status === "fulfilled" && estado.inicio !== null) {
          const del = partidasDelTramo(partidas.value, estado.inicio);
          nuevo.victorias = del.filter((p) => p.resultado === "victoria").length;
          nuevo.derrotas = del.filter((p) => p.resultado === "derrota").length;
        }
        estado.payload = nuevo;
        mandar(nuevo);
        if (rango.status === "rejected" || partidas.status === "rejected") estado.ultimaConsulta = 0;
      } catch {
        estado.ultimaConsulta = 0;
      }
    } finally {
      estado.ocupado = false;
    }
  }

  function iniciar(): () => void {
    let vigente = true;
    void tick();
    const parar = d.cadaTanto(() => void tick(), TICK_MS);
    let dejar: (() => void) | null = null;
    d.escuchar(EVENTO_PEDIR_PARTIDA, () => {
      if (vigente) mandar(estado.payload);
    }).then(
      (f) => (vigente ? (dejar = f) : f()),
      () => {},
    );
    return () => {
      vigente = false;
      parar();
      dejar?.();
    };
  }

  return { iniciar, tick, estado };
}
