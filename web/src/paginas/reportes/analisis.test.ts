import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { analizar, aviso, leerReporte, leerReportes, leerVisto, previoDe, ponerPrimero, subirVisto, tonoDe, type Reporte } from "./analisis";
import { baldosas } from "./visor";

// A quiet session: nothing the analysis would flag.
function reporte(cambios: Partial<Reporte> = {}): Reporte {
  return {
    id: "1",
    juego: "Counter-Strike 2",
    inicio: 1_700_000_000_000,
    minutos: 30,
    fps: { prom: 200, bajo: 150, bajones: 0 },
    ping: { prom: 30, variacion: 2, max: 40 },
    cpu: { prom: 50, max: 70 },
    gpu: { prom: 90, max: 99 },
    ram: { max: 60 },
    tempCpu: { prom: 60, max: 70 },
    tempGpu: { prom: 60, max: 70 },
    ...cambios,
  };
}
const textos = (r: Reporte, p: Reporte | null = null) => analizar(r, p).map((c) => `${c.tono}: ${c.texto}`);
const TODO_BIEN = "ok: Todo en orden: sin calor de más, sin cortes y con la conexión estable.";

describe("análisis de un reporte", () => {
  it("los umbrales, cada uno en su borde", () => {
    const casos: [Partial<Reporte>, string[]][] = [
      [{}, [TODO_BIEN]],
      [{ tempCpu: { prom: 80, max: 95 } }, ["mal: El procesador llegó a 95 °C: a esa temperatura se frena solo."]],
      [{ tempCpu: { prom: 80, max: 94.5 } }, ["aviso: El procesador llegó a 94.5 °C. Está en el límite."]],
      [{ tempCpu: { prom: 80, max: 84.9 } }, [TODO_BIEN]],
      [{ tempGpu: { prom: 80, max: 87 } }, ["mal: La placa de video llegó a 87 °C: puede bajar su velocidad."]],
      [{ tempGpu: { prom: 70, max: 80 } }, ["aviso: La placa de video llegó a 80 °C."]],
      [{ tempGpu: { prom: 70, max: 79 } }, [TODO_BIEN]],
      [{ fps: { prom: 100, bajo: 40, bajones: 3 } }, ["aviso: Los FPS cayeron de golpe 3 veces (a menos del 60% de lo normal)."]],
      [{ fps: { prom: 100, bajo: 40, bajones: 2 } }, [TODO_BIEN]],
      [{ ping: { prom: 95, variacion: 10.4, max: 150 } }, ["aviso: El ping saltó mucho (±10 ms entre mediciones)."]],
      [{ ping: { prom: 90, variacion: 9, max: 120 } }, ["aviso: Jugaste con 90 ms de ping promedio."]],
      [{ ping: { prom: 89, variacion: 9, max: 120 } }, [TODO_BIEN]],
      [{ ram: { max: 90 } }, ["aviso: La RAM llegó al 90%."]],
      [{ ram: { max: 89 } }, [TODO_BIEN]],
      [{ gpu: { prom: 69.6, max: 80 }, cpu: { prom: 80, max: 90 } }, ["aviso: La placa de video estuvo al 70% en promedio: si no limitaste los FPS, el procesador es el que pone el techo."]],
      [{ gpu: { prom: 70, max: 80 }, cpu: { prom: 80, max: 100 } }, [TODO_BIEN]],
      // Without frame rates the processor limit is not judged.
      [{ fps: null, gpu: { prom: 40, max: 80 }, cpu: { prom: 80, max: 100 } }, [TODO_BIEN]],
      // Groups that were not measured flag nothing.
      [{ fps: null, ping: null, cpu: null, gpu: null, ram: null, tempCpu: null, tempGpu: null }, [TODO_BIEN]],
    ];
    for (const [cambios, esperado] of casos) expect(textos(reporte(cambios)), JSON.stringify(cambios)).toEqual(esperado);
  });

  it("procesador a 85 °C y placa a 86 °C: dos avisos y ningún 'Todo en orden'", () => {
    const r = reporte({ tempCpu: { prom: 70, max: 85 }, tempGpu: { prom: 70, max: 86 } });
    expect(textos(r)).toEqual(["aviso: El procesador llegó a 85 °C. Está en el límite.", "aviso: La placa de video llegó a 86 °C."]);
    expect(tonoDe(analizar(r, null))).toBe("aviso");
  });

  it("los bajones suman el calor y la RAM a sus remedios, en orden", () => {
    const r = reporte({ fps: { prom: 100, bajo: 30, bajones: 5 }, tempGpu: { prom: 70, max: 82 }, ram: { max: 86.4 } });
    const bajones = analizar(r, null).find((c) => c.texto.startsWith("Los FPS cayeron"))!;
    expect(bajones.pasos).toEqual([
      "Coincide con temperaturas altas: arreglá primero el calor (mirá el aviso de arriba) y los bajones deberían irse con eso.",
      "La RAM llegó al 86%: cerrá el navegador, Discord con video y otros programas antes de jugar.",
      "Limitá los FPS un poco por debajo de lo que promediás: la partida se siente más pareja aunque el número sea menor.",
      "Pausá las descargas y actualizaciones (Steam, Windows, Epic) mientras jugás.",
      "Si los bajones son solo en las primeras partidas después de actualizar el juego o los drivers, es la caché de sombreadores armándose: se van solos.",
    ]);
    expect(analizar(reporte({ fps: { prom: 100, bajo: 30, bajones: 5 } }), null).find((c) => c.texto.startsWith("Los FPS"))!.pasos).toHaveLength(3);
  });

  it("un 12% más rápido que la anterior: todo en orden y la mejora; el aviso termina en 'Todo en orden.'", () => {
    const previo = reporte({ id: "0", inicio: 1_600_000_000_000, fps: { prom: 100, bajo: 80, bajones: 0 } });
    const r = reporte({ fps: { prom: 112, bajo: 90, bajones: 0 } });
    expect(textos(r, previo)).toEqual([TODO_BIEN, "ok: Promediaste 12% más FPS que en la partida anterior."]);
    expect(aviso(r, previo).texto).toBe("112 FPS · 30 ms de ping. Todo en orden.");
    expect(aviso(r, previo).titulo).toBe("Reporte de tu partida de Counter-Strike 2");
  });

  it("contra la anterior: -10% avisa con el promedio de antes, -9% no dice nada", () => {
    const previo = reporte({ id: "0", fps: { prom: 150.5, bajo: 80, bajones: 0 } });
    expect(textos(reporte({ fps: { prom: 135, bajo: 90, bajones: 0 } }), previo)).toEqual(["aviso: Promediaste 10% menos FPS que en la partida anterior (150.5)."]);
    expect(textos(reporte({ fps: { prom: 137, bajo: 90, bajones: 0 } }), previo)).toEqual([TODO_BIEN]);
  });

  it("una partida anterior de 0 FPS promedio no da 'Infinity %' ni 'NaN'", () => {
    const previo = reporte({ id: "0", fps: { prom: 0, bajo: 0, bajones: 0 } });
    for (const ahora of [0, 144]) {
      const t = textos(reporte({ fps: { prom: ahora, bajo: 0, bajones: 0 } }), previo);
      expect(t.join(" ")).not.toMatch(/Infinity|NaN/);
      expect(t).toEqual([TODO_BIEN]);
    }
  });

  it("el aviso cuenta lo que hay que revisar y sin FPS ni ping es solo el veredicto", () => {
    const uno = reporte({ ram: { max: 95 } });
    expect(aviso(uno, null).texto).toBe("200 FPS · 30 ms de ping. 1 cosa para revisar, con cómo solucionarlas.");
    const dos = reporte({ fps: null, ping: null, ram: { max: 95 }, tempCpu: { prom: 90, max: 99 } });
    expect(aviso(dos, null).texto).toBe("2 cosas para revisar, con cómo solucionarlas.");
    expect(aviso(reporte({ fps: null, ping: null }), null).texto).toBe("Todo en orden.");
    expect(aviso(reporte({ fps: null }), null).texto).toBe("30 ms de ping. Todo en orden.");
  });
});

describe("lista de reportes", () => {
  it("la anterior es la primera del mismo juego que empezó antes", () => {
    const a = reporte({ id: "a", inicio: 300 });
    const b = reporte({ id: "b", inicio: 200, juego: "Deadlock" });
    const c = reporte({ id: "c", inicio: 100 });
    const d = reporte({ id: "d", inicio: 50 });
    const l = [a, b, c, d];
    expect(previoDe(l, a)?.id).toBe("c");
    expect(previoDe(l, c)?.id).toBe("d");
    expect(previoDe(l, b)).toBeNull();
    expect(previoDe(l, d)).toBeNull();
  });

  it("un reporte que vuelve a llegar queda primero y una sola vez", () => {
    const l = [reporte({ id: "a" }), reporte({ id: "b" })];
    expect(ponerPrimero(l, reporte({ id: "b", minutos: 31 })).map((r) => `${r.id}:${r.minutos}`)).toEqual(["b:31", "a:30"]);
  });

  it("lee lo que manda el backend y descarta lo que no se puede ubicar", () => {
    const leido = leerReporte({ id: "5", juego: "X", inicio: 9, minutos: 2, fps: null, ping: { prom: 20, variacion: "mucho", max: 30 }, cpu: { prom: 10, max: 20 } });
    expect(leido).toMatchObject({ id: "5", fps: null, ping: { prom: 20, variacion: null, max: 30 }, gpu: null, tempCpu: null });
    expect(leerReportes([{ juego: "sin id", inicio: 1 }, { id: "x" }, null, 3, { id: 7, inicio: 2 }]).map((r) => r.id)).toEqual(["7"]);
    expect(leerReportes({ no: "es una lista" })).toEqual([]);
  });
});

describe("baldosas del visor", () => {
  it("valores como vienen, redondeados donde corresponde y '—' sin datos", () => {
    const r = reporte({ fps: { prom: 143.7, bajo: 98.2, bajones: 0 }, ping: { prom: 31, variacion: 4.6, max: 55 }, cpu: { prom: 41.4, max: 88.6 }, tempGpu: null, ram: { max: 71.5 } });
    expect(baldosas(r).map((b) => [b.nombre, b.valor, b.detalle])).toEqual([
      ["FPS", "143.7", "lo más bajo 98.2"],
      ["Ping", "31 ms", "±5 ms · máx 55"],
      ["Temp. procesador", "70 °C", "promedio 60 °C"],
      ["Temp. placa", "—", "esta PC no la da"],
      ["Procesador", "41%", "pico 89%"],
      ["Placa de video", "90%", "pico 99%"],
      ["RAM", "72%", "lo más alto"],
    ]);
    // A ping group without its spread shows only the peak, never a made-up "±0".
    expect(baldosas(reporte({ ping: { prom: 31, variacion: null, max: 55 } }))[1].detalle).toBe("máx 55");
    const vacio = baldosas(reporte({ fps: null, ping: null, cpu: null, gpu: null, ram: null, tempCpu: null, tempGpu: null }));
    expect(vacio.map((b) => [b.valor, b.detalle])).toEqual([
      ["—", "sin medir"],
      ["—", "sin medir"],
      ["—", "esta PC no la da"],
      ["—", "esta PC no la da"],
      ["—", null],
      ["—", null],
      ["—", null],
    ]);
  });
});

describe("marca de vistos", () => {
  let guardado: Map<string, string>;
  let eventos: string[];
  beforeEach(() => {
    guardado = new Map();
    eventos = [];
    vi.stubGlobal("localStorage", {
      getItem: (k: string) => guardado.get(k) ?? null,
      setItem: (k: string, v: string) => void guardado.set(k, v),
      removeItem: (k: string) => void guardado.delete(k),
    });
    const blanco = new EventTarget();
    blanco.addEventListener("reportes-vistos", (e) => eventos.push(e.type));
    vi.stubGlobal("window", blanco);
  });
  afterEach(() => vi.unstubAllGlobals());

  it("solo sube: abrir uno más viejo no la baja ni avisa", () => {
    expect(leerVisto()).toBe(0);
    subirVisto(500);
    expect(leerVisto()).toBe(500);
    subirVisto(400);
    subirVisto(500);
    expect(leerVisto()).toBe(500);
    expect(eventos).toEqual(["reportes-vistos"]);
    subirVisto(600);
    expect(eventos).toHaveLength(2);
  });

  it("un valor guardado que no es un número cuenta como 0", () => {
    guardado.set("reportes-vistos", JSON.stringify("ayer"));
    expect(leerVisto()).toBe(0);
    guardado.set("reportes-vistos", "{roto");
    expect(leerVisto()).toBe(0);
  });
});
