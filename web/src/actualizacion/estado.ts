// The update check state of the main window: the last answer, the time of
// the last good check and the listeners; and the timing that drives it
// (at once, a retry 60 s after a failure, every 600 s, and on focus when the
// last good check is older than 120 s).
export interface Actualizacion {
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
}

export type Respuesta = Actualizacion | null;
type Oyente = (r: Respuesta) => void;

export interface Reloj {
  ahora(): number;
  programar(f: () => void, ms: number): () => void;  // answers the cancel
  cadaTanto(f: () => void, ms: number): () => void;
}

export const RELOJ_REAL: Reloj = {
  ahora: () => Date.now(),
  programar: (f, ms) => {
    const t = setTimeout(f, ms);
    return () => clearTimeout(t);
  },
  cadaTanto: (f, ms) => {
    const t = setInterval(f, ms);
    return () => clearInterval(t);
  },
};

export const REINTENTO_MS = 60_000;
export const PERIODO_MS = 600_000;
export const FOCO_MS = 120_000;

export function crearVerificador(buscar: () => Promise<Respuesta>, reloj: Reloj = RELOJ_REAL) {
  let respuesta: Respuesta | undefined;
  let ultimoOk: number | null = null;
  let pospuesta: string | null = null;
  let cancelarReintento: (() => void) | null = null;
  const oyentes = new Set<Oyente>();

  function avisar() {
    for (const f of [...oyentes]) f(visible());
  }

  // The answer the dialog shows: an update the user put off ("Más tarde",
  // after a failed install) stays hidden until a check asked by hand.
  function visible(): Respuesta {
    if (!respuesta) return null;
    return respuesta.version === pospuesta ? null : respuesta;
  }

  async function verificar(): Promise<Respuesta> {
    cancelarReintento?.();
    cancelarReintento = null;
    const r = await buscar();
    respuesta = r;
    ultimoOk = reloj.ahora();
    avisar();
    return r;
  }

  // A check of the timing: its failure is silent and schedules one retry.
  function verificarSolo(): void {
    verificar().catch(() => {
      cancelarReintento?.();
      cancelarReintento = reloj.programar(() => {
        cancelarReintento = null;
        verificarSolo();
      }, REINTENTO_MS);
    });
  }

  return {
    verificar,
    // Asked by hand (settings page): shows an update put off before.
    async verificarAhora(): Promise<Respuesta> {
      pospuesta = null;
      return verificar();
    },
    suscribir(f: Oyente): () => void {
      oyentes.add(f);
      if (respuesta !== undefined) f(visible());
      return () => oyentes.delete(f);
    },
    desdeUltimo(): number {
      return ultimoOk === null ? Infinity : reloj.ahora() - ultimoOk;
    },
    posponer(version: string): void {
      pospuesta = version;
      avisar();
    },
    // Starts the timing; answers its stop. `alEnfocar` subscribes to the
    // window's focus and answers its own stop.
    arrancar(alEnfocar: (f: () => void) => () => void): () => void {
      verificarSolo();
      const pararPeriodo = reloj.cadaTanto(verificarSolo, PERIODO_MS);
      const pararFoco = alEnfocar(() => {
        if (ultimoOk === null || reloj.ahora() - ultimoOk > FOCO_MS) verificarSolo();
      });
      return () => {
        pararPeriodo();
        pararFoco();
        cancelarReintento?.();
        cancelarReintento = null;
      };
    },
  };
}

export type Verificador = ReturnType<typeof crearVerificador>;

export interface EventoDescarga {
  evento: "Started" | "Progress" | "Finished";
  contentLength?: number | null;
  chunkLength?: number;
}

// Download progress: the total from "Started" (0 when missing), chunks added
// up, a percentage rounded and at most 100, none while the total is unknown.
export interface Progreso {
  total: number;
  recibido: number;
  terminado: boolean;
}

export const PROGRESO_INICIAL: Progreso = { total: 0, recibido: 0, terminado: false };

export function avanzar(p: Progreso, e: EventoDescarga): Progreso {
  switch (e.evento) {
    case "Started":
      return { total: typeof e.contentLength === "number" && e.contentLength > 0 ? e.contentLength : 0, recibido: 0, terminado: false };
    case "Progress":
      return { ...p, recibido: p.recibido + (e.chunkLength ?? 0) };
    case "Finished":
      return { ...p, terminado: true };
  }
}

export function porcentaje(p: Progreso): number | null {
  if (p.terminado) return 100;
  if (p.total <= 0) return null;
  return Math.min(100, Math.round((p.recibido / p.total) * 100));
}
