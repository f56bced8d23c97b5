import { describe, expect, it } from "vitest";
import { POR_DEFECTO, type EstadoAsistente } from "./estado";
import { alEventoFps, comparar, juegoInicial, leerJuegos, leerManuales, leerMediciones, medicionAntes, medicionDespues, progresoDe, type Medicion } from "./medir";

const m = (etapa: string, fecha: number, fps: number, extra: Partial<Medicion> = {}): Medicion => ({ id: String(fecha), fecha, juego: "CS2", proceso: "cs2", etapa, fps, low1: fps / 2, low01: fps / 4, ...extra });

describe("mediciones del asistente", () => {
  it("el antes es el más nuevo; el después, el más nuevo tomado después de ese antes", () => {
    const l = [m("antes", 10, 100), m("despues", 15, 90), m("antes", 20, 110), m("despues", 30, 130), m("despues", 25, 120)];
    expect(medicionAntes(l)?.fecha).toBe(20);
    expect(medicionDespues(l, medicionAntes(l))?.fecha).toBe(30);
    expect(medicionDespues([m("despues", 5, 1), m("antes", 10, 1)], m("antes", 10, 1))).toBeNull();
    expect(medicionDespues(l, null)).toBeNull();
  });

  it("lee solo mediciones con fps y etapa", () => {
    expect(leerMediciones([{ etapa: "antes", fps: 60, fecha: 1 }, { etapa: "antes" }, { fps: 3 }, "x", null]).map((x) => x.fps)).toEqual([60]);
    expect(leerMediciones({ no: "lista" })).toEqual([]);
  });

  it.each([
    ["sube", 100, 112, "+12%", "más FPS que antes"],
    ["apenas sube", 100, 100.6, "+1%", "Quedó igual que antes"],
    ["igual", 100, 100, "+0%", "Quedó igual que antes"],
    ["apenas baja", 100, 99.5, "+0%", "Quedó igual que antes"],
    ["baja", 100, 95, "-5%", "Salió más bajo: probá medir de nuevo en el mismo lugar"],
    ["antes en 0 no divide por cero", 0, 80, "+0%", "Quedó igual que antes"],
  ])("compara: %s", (_, a, d, total, nota) => {
    const r = comparar(m("antes", 1, a), m("despues", 2, d));
    expect(r.total).toBe(total);
    expect(r.nota).toBe(nota);
    expect(r.filas.map((f) => f.titulo)).toEqual(["FPS promedio", "1% low", "0.1% low"]);
    for (const f of r.filas) expect(Number.isFinite(f.cambio)).toBe(true);
    if (a === 0) expect(r.filas.map((f) => f.cambio)).toEqual([0, 0, 0]);
  });

  it("redondea las filas", () => {
    const r = comparar(m("antes", 1, 99.6, { low1: 40.4, low01: 20.5 }), m("despues", 2, 120.2, { low1: 50.5, low01: 20.4 }));
    expect(r.filas).toEqual([
      { titulo: "FPS promedio", antes: 100, despues: 120, cambio: 21 },
      { titulo: "1% low", antes: 40, despues: 51, cambio: 25 },
      { titulo: "0.1% low", antes: 21, despues: 20, cambio: 0 },
    ]);
  });
});

describe("juegos del asistente", () => {
  const juegos = leerJuegos([
    { id: "steam:730", nombre: "Counter-Strike 2", proceso: "cs2", exe: "C:\\cs2.exe", portada: "data:image/jpeg;base64,AAAA" },
    { id: "epic:x", nombre: "Fortnite", proceso: "FortniteClient-Win64-Shipping", exe: "", portada: "https://afuera/imagen.png" },
    { id: "", nombre: "Sin id" },
    { nombre: 3 },
  ]);

  it("solo con id y nombre; solo portadas propias", () => {
    expect(juegos.map((j) => j.id)).toEqual(["steam:730", "epic:x"]);
    expect(juegos.map((j) => j.portada)).toEqual(["data:image/jpeg;base64,AAAA", null]);
  });

  it.each([
    ["la elección guardada", "epic:x", "cs2", "epic:x"],
    ["el del proceso de la medición anterior", null, "FORTNITECLIENT-WIN64-SHIPPING", "epic:x"],
    ["una elección que ya no está: el proceso", "steam:1", "cs2", "steam:730"],
    ["sin nada: el primero", null, null, "steam:730"],
  ])("elige %s", (_, guardado, proceso, id) => expect(juegoInicial(juegos, guardado, proceso)?.id).toBe(id));

  it("sin juegos no elige ninguno", () => expect(juegoInicial([], "x", "y")).toBeNull());

  it.each([
    [null, []],
    ["no es json", []],
    ['{"a":1}', []],
    ['["C:\\\\a.exe", {"exe": "C:\\\\b.exe"}, {"ruta": "C:\\\\c.exe"}, "", 4, "C:\\\\a.exe"]', ["C:\\a.exe", "C:\\b.exe", "C:\\c.exe"]],
  ])("manuales de %j", (guardado, esperado) => expect(leerManuales(guardado)).toEqual(esperado));
});

describe("evento fps en toda la ventana", () => {
  const listo = (etapa: string) => ({ estado: "listo", medicion: { etapa } });
  const base: EstadoAsistente = { ...POR_DEFECTO, paso: "plan", abierto: false, midiendo: true };

  it.each([
    ["antes midiendo desde el asistente, minimizado: abre en perfil", base, listo("antes"), { paso: "perfil", abierto: true, midiendo: false, hechos: ["antes"] }],
    ["después, minimizado: abre en Medí el después", base, listo("despues"), { paso: "aplicando", fase: "despues", abierto: true, midiendo: false, hechos: ["despues"] }],
    ["con el panel abierto solo marca", { ...base, abierto: true }, listo("antes"), { paso: "plan", abierto: true, midiendo: false, hechos: ["antes"] }],
    ["sin medir desde el asistente solo marca", { ...base, midiendo: false }, listo("despues"), { paso: "plan", abierto: false, hechos: ["despues"] }],
    ["cancelado mientras mide", base, { estado: "cancelado" }, { paso: "plan", abierto: false, midiendo: false, hechos: [] }],
    ["error mientras mide", base, { estado: "error", error: "x" }, { midiendo: false, hechos: [] }],
    ["progreso no cambia nada", base, { estado: "midiendo", fps: 3 }, { midiendo: true, hechos: [] }],
  ])("%s", (_, e, ev, esperado) => expect(alEventoFps(e, ev)).toMatchObject(esperado));

  it("un evento que no cambia nada deja el mismo estado (no se reescribe)", () => {
    expect(alEventoFps(base, { estado: "preparado" })).toBe(base);
    const quieto = { ...base, midiendo: false };
    expect(alEventoFps(quieto, { estado: "error" })).toBe(quieto);
  });
});

describe("progreso de la medición", () => {
  it("sigue los eventos y en pausa conserva los FPS", () => {
    let p = progresoDe({ estado: "esperando", juego: "CS2" }, { tipo: "esperando" });
    expect(p).toEqual({ tipo: "esperando" });
    p = progresoDe({ estado: "preparado" }, p);
    expect(p).toEqual({ tipo: "preparado" });
    p = progresoDe({ estado: "midiendo", segundos: 12.7, total: 60, fps: 143.6, pausada: false }, p);
    expect(p).toEqual({ tipo: "midiendo", fps: 144, segundos: 12, total: 60, pausada: false });
    p = progresoDe({ estado: "midiendo", segundos: 12.7, total: 60, fps: 0, pausada: true }, p);
    expect(p).toEqual({ tipo: "midiendo", fps: 144, segundos: 12, total: 60, pausada: true });
    expect(progresoDe({ estado: "error", error: "PresentMon no arrancó." }, p)).toEqual({ tipo: "error", texto: "PresentMon no arrancó." });
    expect(progresoDe({ estado: "raro" }, p)).toBe(p);
    expect(progresoDe({ estado: "cancelado" }, p)).toEqual({ tipo: "fin" });
  });
});
