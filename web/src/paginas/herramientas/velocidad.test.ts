import { describe, expect, it } from "vitest";
import { formatoMbps, mbps, medirVelocidad, pingDe, type Entorno } from "./velocidad";

it("el ping descarta el primer pedido y toma el cuarto de los otros siete ordenados", () => {
  expect(pingDe([500, 10, 12, 11, 30, 9, 14, 13])).toBe(12);
  // The first one is dropped even when it is the fastest.
  expect(pingDe([1, 20, 20, 20, 20, 20, 20, 20])).toBe(20);
  expect(pingDe([100, 10.4, 10.6, 10.5, 10.5, 10.5, 10.5, 10.5])).toBe(11);
});

it.each([
  [9.94, "9,9"],
  [0.5, "0,5"],
  [10, "10"],
  [123.6, "124"],
])("%f Mbps se muestra %s", (v, t) => expect(formatoMbps(v)).toBe(t));

it("Mbps: bytes × 8 ÷ segundos ÷ 1.000.000", () => {
  expect(mbps(10_000_000, 8)).toBe(10);
  expect(mbps(1, 0)).toBe(0);
});

// A service double with a clock the test moves: each empty download takes
// the next ping time; each 1 MB chunk and each 1 MB of upload takes 100 ms.
function entornoFalso(pings: number[]) {
  let t = 0;
  const urls: string[] = [];
  const corta = (s: AbortSignal | null | undefined) => {
    if (s?.aborted) throw new DOMException("Cancelado", "AbortError");
  };
  const entorno: Entorno = {
    ahora: () => t,
    azar: () => String(urls.length),
    fetch: (async (url: string, init?: RequestInit) => {
      urls.push(url);
      corta(init?.signal);
      if (url.includes("bytes=0&")) {
        t += pings.shift() ?? 0;
        return { ok: true, status: 200, arrayBuffer: async () => new ArrayBuffer(0) };
      }
      let enviados = 0;
      return {
        ok: true,
        status: 200,
        body: {
          getReader: () => ({
            read: async () => {
              await Promise.resolve();
              corta(init?.signal);
              if (enviados >= 25_000_000) return { done: true };
              enviados += 1_000_000;
              t += 100;
              return { done: false, value: new Uint8Array(1_000_000) };
            },
          }),
        },
      };
    }) as unknown as typeof fetch,
    subir: async (url, bytes, progreso, senal) => {
      urls.push(url);
      for (let e = 0; e < bytes; ) {
        await Promise.resolve();
        corta(senal);
        e += 1_000_000;
        t += 100;
        progreso(e);
      }
    },
  };
  return { entorno, urls };
}

describe("prueba de velocidad", () => {
  it("mide ping, bajada y subida contra el servicio, con cuatro pedidos en paralelo hasta el plazo", async () => {
    const { entorno, urls } = entornoFalso([400, 10, 12, 11, 30, 9, 14, 13]);
    const etapas: string[] = [];
    const m = await medirVelocidad("http://127.0.0.1:9", new AbortController().signal, entorno, (e) => etapas.push(e));
    expect(m.ping).toBe(12);
    // 8 s of 1 MB per 100 ms of clock: 80 MB in 8 s is 80 Mbps.
    expect(m.bajada).toBeGreaterThan(79);
    expect(m.bajada).toBeLessThan(82);
    expect(m.subida).toBeGreaterThan(79);
    expect(m.subida).toBeLessThan(82);
    expect(etapas[0]).toBe("ping");
    expect(etapas).toContain("bajada");
    expect(etapas.at(-1)).toBe("subida");
    expect(urls.slice(0, 8).every((u) => /^http:\/\/127\.0\.0\.1:9\/__down\?bytes=0&r=/.test(u))).toBe(true);
    // No two requests share a query value (nothing comes from a cache).
    expect(new Set(urls).size).toBe(urls.length);
    expect(urls.some((u) => u.includes("/__down?bytes=25000000"))).toBe(true);
    expect(urls.some((u) => u.includes("/__up?"))).toBe(true);
  });

  it("cancelar corta todo y termina como cancelación", async () => {
    const { entorno } = entornoFalso([1, 1, 1, 1, 1, 1, 1, 1]);
    const c = new AbortController();
    const promesa = medirVelocidad("http://127.0.0.1:9", c.signal, entorno, (e) => e === "bajada" && c.abort());
    await expect(promesa).rejects.toMatchObject({ name: "AbortError" });
  });

  it("una respuesta de error del servicio es una falla con su texto", async () => {
    const { entorno } = entornoFalso([]);
    entorno.fetch = (async () => ({ ok: false, status: 503, arrayBuffer: async () => new ArrayBuffer(0) })) as unknown as typeof fetch;
    await expect(medirVelocidad("http://x", new AbortController().signal, entorno, () => {})).rejects.toThrow("el servicio respondió 503");
  });
});
