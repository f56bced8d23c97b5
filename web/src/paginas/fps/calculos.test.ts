import { describe, expect, it } from "vitest";
import { cambio, comparar, culpables, delJuego, evolucion, filaPublicada, filtrarComunidad, graficoCuadros, leerMediciones, mediana, nombreAmigable, normalizarHardware, sugerencia, textoCambio, textoMs, textoSugerencia, type FilaComunidad, type Medicion } from "./calculos";
import { recortar } from "./imagen";

const med = (o: Partial<Medicion>): Medicion => ({
  id: "m", fecha: 0, juego: "J", proceso: "j", etapa: "antes", segundos: 60, fps: 100, low1: 80, low01: 60, mediana: 10, grafico: [], tirones: [], hz: 0, ...o,
});

describe("antes, después y cambios", () => {
  it("las mediciones del juego sin mirar mayúsculas; antes y después son las últimas de cada etapa", () => {
    const todas = [med({ id: "1", proceso: "CS2" }), med({ id: "2", proceso: "otro" }), med({ id: "3", proceso: "cs2", etapa: "despues" }), med({ id: "4", proceso: "cs2" })];
    const d = delJuego(todas, "Cs2");
    expect(d.propias.map((m) => m.id)).toEqual(["1", "3", "4"]);
    expect(d.antes?.id).toBe("4");
    expect(d.despues?.id).toBe("3");
    expect(delJuego(todas, "nada")).toEqual({ propias: [], antes: null, despues: null });
  });

  it.each([
    [100, 112, "+12%"],
    [100, 100, "+0%"],
    [100, 96.4, "-4%"],
    [3, 4, "+33%"],
    [0, 50, "—"],
    [-5, 50, "—"],
  ])("de %d a %d: %s", (a, b, t) => {
    expect(textoCambio(a, b)).toBe(t);
  });

  it("un antes de 0 FPS no da Infinity", () => {
    expect(cambio(0, 100)).toBeNull();
    expect(textoCambio(0, 0)).not.toMatch(/Infinity|NaN/);
  });

  it.each([
    [6.94, "6,9 ms"],
    [12.6, "13 ms"],
    [9.96, "10,0 ms"],
    [10, "10 ms"],
    [0.5, "0,5 ms"],
  ])("%d ms se escribe %s", (v, t) => expect(textoMs(v)).toBe(t));

  it("lee con tolerancia lo que manda el backend", () => {
    const [m] = leerMediciones([{ id: "a", fps: "x", grafico: [1, "2", null, 3], tirones: [{ segundo: 2, ms: 40 }, "mal"] }]);
    expect(m.fps).toBe(0);
    expect(m.grafico).toEqual([1, 3]);
    expect(m.tirones).toEqual([{ segundo: 2, ms: 40, culpable: null }, { segundo: 0, ms: 0, culpable: null }]);
    expect(leerMediciones(null)).toEqual([]);
  });
});

describe("sugerencia de límite", () => {
  it("140 FPS, 1% low 120 en 144 Hz sin tirones: ninguna", () => {
    expect(sugerencia(med({ fps: 140, low1: 120, hz: 144 }))).toBeNull();
  });

  it("90 FPS, 1% low 40 en 60 Hz: 57 por los saltos", () => {
    const m = med({ fps: 90, low1: 40, hz: 60 });
    const s = sugerencia(m)!;
    expect(s).toEqual({ n: 57, motivo: "saltos" });
    expect(textoSugerencia(s, m)).toBe(
      "Los FPS saltan mucho entre 40 y 90. Con un límite cada cuadro tarda parecido y se siente más fluido, aunque el promedio baje. Ponelo en las opciones del juego si lo tiene, o en el panel de NVIDIA (Velocidad máxima de fotogramas) o de AMD (Frame Rate Target Control).",
    );
  });

  it("nunca baja de los Hz del monitor: hz − 3", () => {
    const m = med({ fps: 200, low1: 150, hz: 144 });
    expect(sugerencia(m)).toEqual({ n: 141, motivo: "hz" });
    expect(textoSugerencia({ n: 141, motivo: "hz" }, m)).toMatch(/^Tu PC da más que los 144 Hz del monitor sin bajar de ahí\. Si tenés G-Sync o FreeSync, con 141 FPS/);
  });

  it("tres tirones por minuto cuentan como inestable; sin monitor conocido no hay tope", () => {
    const tirones = Array.from({ length: 3 }, (_, i) => ({ segundo: i, ms: 50, culpable: null }));
    expect(sugerencia(med({ fps: 100, low1: 80, tirones }))).toEqual({ n: 90, motivo: "saltos" });
    // n must stay under 0.97 × fps.
    expect(sugerencia(med({ fps: 31, low1: 10 }))).toBeNull();
  });
});

describe("tirones y culpables", () => {
  const t = (culpable: string | null) => ({ segundo: 1, ms: 40, culpable });
  it("los tres más frecuentes, con nombres amigables, y el enlace cuando hay programas de fondo", () => {
    const c = culpables(med({ segundos: 600, tirones: [t("chrome"), t("chrome"), t("MsMpEng"), t("juego_raro"), t(null), t("dwm"), t("dwm"), t("dwm")] }));
    expect(c.frase).toBe("En ese momento 3 de 8 coincidieron con Escritorio de Windows · 2 de 8 coincidieron con Chrome · 1 de 8 coincidió con Antivirus de Windows.");
    expect(c.deFondo).toBe(true);
    expect(c.sinCulpables).toBe(false);
    expect(c.muchos).toBeNull();
  });

  it("todos con el mismo, sin culpables, y muchos por minuto", () => {
    expect(culpables(med({ tirones: [t("steam"), t("steamwebhelper")] })).frase).toBe("En ese momento todos coincidieron con Steam.");
    const sin = culpables(med({ segundos: 60, tirones: [t(null), t(null), t(null)] }));
    expect(sin).toEqual({ frase: null, deFondo: false, sinCulpables: true, muchos: 3 });
    expect(culpables(med({})).sinCulpables).toBe(false);
    expect(nombreAmigable("juego_raro")).toBe("Juego_raro");
    expect(nombreAmigable("Memory Compression")).toBe("Compresión de memoria");
  });

  it("gráfico: escala, mediana y marcas de tirones con su texto", () => {
    const g = graficoCuadros({ grafico: [10, 20, 10], mediana: 10, segundos: 60, tirones: [{ segundo: 30, ms: 20, culpable: "discord" }, { segundo: 90, ms: 5, culpable: null }] });
    // top = max(20, 30) × 1.1 = 33
    expect(g.yMediana).toBeCloseTo(150 - (10 / 33) * 150, 6);
    expect(g.linea.split(" ")[2]).toBe(`600.0,${(150 - (10 / 33) * 150).toFixed(1)}`);
    expect(g.marcas[0]).toMatchObject({ x: 50, titulo: "Segundo 30: 20 ms · coincidió con Discord" });
    expect(g.marcas[1]).toMatchObject({ x: 100, titulo: "Segundo 90: 5,0 ms" });
    expect(g.maximo).toBe(20);
  });
});

describe("evolución", () => {
  it("ordena por fecha y avisa de una caída de más del 10% contra la mejor anterior", () => {
    const e = evolucion([med({ fecha: 3, fps: 80, etapa: "despues" }), med({ fecha: 1, fps: 100 }), med({ fecha: 2, fps: 120 })]);
    expect(e.orden.map((m) => m.fps)).toEqual([100, 120, 80]);
    expect(e.puntos.map((p) => p.x)).toEqual([14, 300, 586]);
    expect(e.puntos[1].y).toBe(14);
    expect(e.puntos[2].y).toBe(126);
    expect(e.caida).toMatchObject({ p: 33 });
    expect(e.caida?.mejor.fps).toBe(120);
    expect(evolucion([med({ fecha: 1, fps: 100 }), med({ fecha: 2, fps: 91 })]).caida).toBeNull();
    // Equal values: range 1, everything on the lower line.
    expect(evolucion([med({ fps: 50 }), med({ fps: 50 })]).puntos.map((p) => p.y)).toEqual([126, 126]);
  });
});

describe("otras PCs", () => {
  it("normaliza nombres de hardware", () => {
    expect(normalizarHardware("NVIDIA GeForce RTX 4070")).toBe("rtx 4070");
    expect(normalizarHardware("AMD Ryzen 7 5800X 8-Core Processor")).toBe("ryzen 7 5800x");
    expect(normalizarHardware("Intel(R) Core(TM) i5-12400F CPU @ 2.50GHz")).toBe("i5-12400f");
    expect(normalizarHardware("AMD Radeon RX 7800 XT Graphics")).toBe("rx 7800 xt");
  });

  it("mediana de pares e impares", () => {
    expect(mediana([3, 1, 2])).toBe(2);
    expect(mediana([4, 1, 3, 2])).toBe(2.5);
  });

  const fila = (usuario_id: string, gpu: string, cpu: string, fps: number) => ({ usuario_id, gpu, cpu, fps_despues: fps });
  it("con una sola PC habla de la otra PC y no dice a cuántas superás", () => {
    const c = comparar([fila("yo", "RTX 4070", "x", 500), fila("otro", "NVIDIA GeForce RTX 4070", "y", 100)], "yo", 120, "GeForce RTX 4070", "i5");
    expect(c?.titulo).toBe("Estás 20% arriba de las PCs con tu GeForce RTX 4070");
    expect(c?.nota).toBe("Vos 120 FPS · la mitad de la otra PC saca más de 100 FPS. Puede variar por la resolución y la calidad gráfica.");
  });

  it("sin pares por placa busca por procesador; abajo sugiere revisar", () => {
    const filas = [fila("a", "GTX 1060", "Ryzen 5 3600", 100), fila("b", "GTX 1070", "AMD Ryzen 5 3600 6-Core Processor", 120), fila("c", "RX 580", "i7", 300)];
    const c = comparar(filas, null, 90, "RTX 3060", "Ryzen 5 3600")!;
    expect(c.etiqueta).toBe("Ryzen 5 3600");
    expect(c.m).toBe(110);
    expect(c.veredicto).toBe("abajo");
    expect(c.titulo).toBe("Estás 18% abajo de las PCs con tu Ryzen 5 3600");
    expect(c.nota).toBe("Vos 90 FPS · la mitad de las 2 PCs saca más de 110 FPS · superás al 0%. Puede variar por la resolución y la calidad gráfica. Revisá que estén aplicadas las optimizaciones y que no haya programas de fondo.");
    expect(comparar(filas, null, 108, "RTX 3060", "Ryzen 5 3600")?.titulo).toBe("Rendís como las PCs con tu Ryzen 5 3600");
    expect(comparar(filas, null, 90, "RTX 3060", "i9")).toBeNull();
  });
});

describe("comunidad y publicación", () => {
  const fila = (o: Partial<FilaComunidad>): FilaComunidad => ({
    id: "1", usuario_id: "u", alias: "ana", juego: "CS2", cpu: "i5", gpu: "RTX 4070", ram: "16 GB", resolucion: "1920×1080", segundos: 60,
    fps_antes: 100, low1_antes: 80, low01_antes: 50, fps_despues: 110, low1_despues: 90, low01_despues: 60, creado: "2026-01-01T00:00:00Z", ...o,
  });
  const filas = [fila({ id: "a" }), fila({ id: "b", fps_antes: 50, fps_despues: 100, juego: "Deadlock", alias: null, creado: "2026-03-01T00:00:00Z" }), fila({ id: "c", fps_despues: 300, gpu: "RX 580", creado: "2026-02-01T00:00:00Z" })];
  const base = { juego: "", buscar: "", parecidas: false, orden: "mejora" as const, gpu: "GeForce RTX 4070", cpu: "" };
  it("ordena por mejora, FPS o fecha y filtra por juego, texto y PC parecida", () => {
    expect(filtrarComunidad(filas, base).map((f) => f.id)).toEqual(["c", "b", "a"]);
    expect(filtrarComunidad(filas, { ...base, orden: "fps" }).map((f) => f.id)).toEqual(["c", "a", "b"]);
    expect(filtrarComunidad(filas, { ...base, orden: "nuevos" }).map((f) => f.id)).toEqual(["b", "c", "a"]);
    expect(filtrarComunidad(filas, { ...base, juego: "CS2" }).map((f) => f.id)).toEqual(["c", "a"]);
    expect(filtrarComunidad(filas, { ...base, buscar: "  rx 5 " }).map((f) => f.id)).toEqual(["c"]);
    expect(filtrarComunidad(filas, { ...base, parecidas: true }).map((f) => f.id)).toEqual(["b", "a"]);
  });

  it("la fila publicada lleva el alias, la RAM armada y los valores con un decimal", () => {
    const f = filaPublicada({
      juego: "CS2", alias: "ana", pc: { cpu: "i5", gpu: "RTX", totalGb: 32, tipo: "DDR5", velocidad: 6000 }, ancho: 2560, alto: 1440,
      antes: med({ fps: 100.04, low1: 80.06, segundos: 61.6 }), despues: med({ fps: 120.25, low1: 90, segundos: 59.6 }), ahora: new Date("2026-12-19T12:00:00Z"),
    });
    expect(f).toMatchObject({ alias: "ana", ram: "32 GB DDR5 6000 MT/s", resolucion: "2560×1440", segundos: 60, fps_antes: 100, low1_antes: 80.1, fps_despues: 120.3, creado: "2026-12-19T12:00:00.000Z" });
    expect(filaPublicada({ juego: "x", alias: null, pc: { cpu: "", gpu: "", totalGb: null, tipo: "", velocidad: null }, ancho: 1, alto: 1, antes: med({}), despues: med({}), ahora: new Date(0) }).ram).toBe("");
  });
});

describe("recorte de textos de la imagen", () => {
  const ctx = { measureText: (t: string) => ({ width: t.length * 10 }) as TextMetrics };
  it("saca de a dos caracteres y termina en …", () => {
    expect(recortar(ctx, "corto", 100)).toBe("corto");
    expect(recortar(ctx, "un nombre larguísimo", 100)).toBe("un nombre…");
    expect(recortar(ctx, "abcdef", 10)).toBe("abcd…");
  });
});
