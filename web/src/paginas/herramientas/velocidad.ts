// Internet speed test in the page, against a public speed-test service whose
// base address is a setting: ping from empty downloads, then download and
// upload with four parallel loops for a fixed time each.
export interface Medida {
  ping?: number;
  bajada?: number;
  subida?: number;
}

export type Etapa = "ping" | "bajada" | "subida";

export interface Entorno {
  // fetch with the page's abort signal; bodies are read as streams.
  fetch: typeof fetch;
  ahora: () => number;
  // Posts `bytes` bytes and reports the bytes sent so far as they go.
  subir: (url: string, bytes: number, progreso: (enviados: number) => void, senal: AbortSignal) => Promise<void>;
  azar: () => string;
}

export const PARAMETROS = { pings: 8, hilos: 4, segundos: 8, bajada: 25_000_000, subida: 4_000_000 };

export function mbps(bytes: number, segundos: number): number {
  return segundos > 0 ? (bytes * 8) / segundos / 1_000_000 : 0;
}

// One decimal under 10, none from 10.
export function formatoMbps(v: number): string {
  return new Intl.NumberFormat("es-AR", { maximumFractionDigits: v < 10 ? 1 : 0, minimumFractionDigits: v < 10 ? 1 : 0 }).format(v);
}

// The first time is the connection set-up and is dropped; of the other
// seven, sorted, the one at index 3.
export function pingDe(tiempos: readonly number[]): number {
  const resto = [...tiempos.slice(1)].sort((a, b) => a - b);
  return Math.round(resto[Math.min(3, resto.length - 1)] ?? 0);
}

export function esCancelacion(e: unknown): boolean {
  return e instanceof DOMException ? e.name === "AbortError" : (e as { name?: string })?.name === "AbortError";
}

export async function medirVelocidad(
  base: string,
  senal: AbortSignal,
  entorno: Entorno,
  avisar: (etapa: Etapa, m: Medida) => void,
  p = PARAMETROS,
): Promise<Medida> {
  const m: Medida = {};
  avisar("ping", m);
  const tiempos: number[] = [];
  for (let i = 0; i < p.pings; i++) {
    const t0 = entorno.ahora();
    const r = await entorno.fetch(`${base}/__down?bytes=0&r=${entorno.azar()}`, { cache: "no-store", signal: senal });
    await r.arrayBuffer();
    if (!r.ok) throw new Error(`el servicio respondió ${r.status}`);
    tiempos.push(entorno.ahora() - t0);
  }
  m.ping = pingDe(tiempos);
  avisar("bajada", { ...m });

  m.bajada = await durante(p.segundos, senal, entorno, (v) => avisar("bajada", { ...m, bajada: v }), async (sumar, hasta) => {
    while (!hasta.aborted) {
      const r = await entorno.fetch(`${base}/__down?bytes=${p.bajada}&r=${entorno.azar()}`, { cache: "no-store", signal: hasta });
      if (!r.ok || !r.body) throw new Error(`el servicio respondió ${r.status}`);
      const lector = r.body.getReader();
      for (;;) {
        const { done, value } = await lector.read();
        if (done) break;
        sumar(value.byteLength);
      }
    }
  });
  avisar("subida", { ...m });

  m.subida = await durante(p.segundos, senal, entorno, (v) => avisar("subida", { ...m, subida: v }), async (sumar, hasta) => {
    while (!hasta.aborted) {
      let antes = 0;
      await entorno.subir(`${base}/__up?r=${entorno.azar()}`, p.subida, (enviados) => {
        sumar(enviados - antes);
        antes = enviados;
      }, hasta);
    }
  });
  return m;
}

// Runs `hilos` loops until the deadline; answers the Mbps over the elapsed
// time. The deadline aborts the loops' requests, which is not a failure;
// the page's own cancel is.
async function durante(
  segundos: number,
  senal: AbortSignal,
  entorno: Entorno,
  enVivo: (v: number) => void,
  bucle: (sumar: (n: number) => void, hasta: AbortSignal) => Promise<void>,
  hilos = PARAMETROS.hilos,
): Promise<number> {
  const plazo = new AbortController();
  const cortar = () => plazo.abort();
  senal.addEventListener("abort", cortar);
  const t0 = entorno.ahora();
  let bytes = 0;
  const sumar = (n: number) => {
    bytes += n;
    const s = (entorno.ahora() - t0) / 1000;
    enVivo(mbps(bytes, s));
    if (s >= segundos) plazo.abort();
  };
  const reloj = setTimeout(cortar, segundos * 1000);
  try {
    await Promise.all(
      Array.from({ length: hilos }, () =>
        bucle(sumar, plazo.signal).catch((e) => {
          if (!(plazo.signal.aborted && esCancelacion(e))) throw e;
        }),
      ),
    );
  } catch (e) {
    plazo.abort();
    throw e;
  } finally {
    clearTimeout(reloj);
    senal.removeEventListener("abort", cortar);
  }
  if (senal.aborted) throw new DOMException("Cancelado", "AbortError");
  return mbps(bytes, Math.min((entorno.ahora() - t0) / 1000, segundos) || segundos);
}

// Upload through XMLHttpRequest, the one browser interface that reports the
// bytes of a request body as they leave.
export function subirConXhr(url: string, bytes: number, progreso: (n: number) => void, senal: AbortSignal): Promise<void> {
  return new Promise((ok, mal) => {
    const x = new XMLHttpRequest();
    x.open("POST", url);
    x.upload.onprogress = (e) => progreso(e.loaded);
    x.onload = () => (x.status >= 200 && x.status < 300 ? (progreso(bytes), ok()) : mal(new Error(`el servicio respondió ${x.status}`)));
    x.onerror = () => mal(new Error("no hubo respuesta del servicio"));
    x.onabort = () => mal(new DOMException("Cancelado", "AbortError"));
    if (senal.aborted) return mal(new DOMException("Cancelado", "AbortError"));
    senal.addEventListener("abort", () => x.abort(), { once: true });
    x.send(new Uint8Array(bytes));
  });
}

export const ENTORNO_NAVEGADOR: Entorno = {
  fetch: (...a) => fetch(...a),
  ahora: () => performance.now(),
  subir: subirConXhr,
  azar: () => Math.random().toString(36).slice(2),
};
