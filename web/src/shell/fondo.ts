// Background work of the main window: each job runs first after its delay,
// then at its interval, while the shell is open. A job's failure is its own
// business; the next run comes anyway.
import type { Reloj } from "../actualizacion/estado";
import { RELOJ_REAL } from "../actualizacion/estado";

export interface TrabajoDeFondo {
  nombre: string;
  primeraMs: number;
  cadaMs: number;
  correr: () => Promise<unknown> | unknown;
}

export function programarTrabajos(trabajos: readonly TrabajoDeFondo[], reloj: Reloj = RELOJ_REAL): () => void {
  const paradas: (() => void)[] = [];
  for (const t of trabajos) {
    const correr = () => {
      try {
        void Promise.resolve(t.correr()).catch(() => {});
      } catch {
        /* the next run comes anyway */
      }
    };
    paradas.push(
      reloj.programar(() => {
        correr();
        paradas.push(reloj.cadaTanto(correr, t.cadaMs));
      }, t.primeraMs),
    );
  }
  return () => {
    for (const p of paradas.splice(0)) p();
  };
}

export const SEIS_HORAS = 6 * 3600_000;
export const UNA_HORA = 3600_000;
