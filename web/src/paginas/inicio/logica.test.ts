import { describe, expect, it } from "vitest";
import { cambiosAplicados, filaDisco, filaGpu, lineasNovedad, mejoraFps, nivelCarga, nivelTemp, nombreCpu, respaldo, windows } from "./logica";

it.each([
  ["AMD Ryzen 7 5800X 8-Core Processor", "AMD Ryzen 7 5800X"],
  ["Intel(R) Core(TM) i7-12700K", "Intel Core i7-12700K"],
  ["AMD Ryzen 9 7950X3D 16-Core Processor   ", "AMD Ryzen 9 7950X3D"],
  ["Apple M2", "Apple M2"],
])("procesador %s → %s", (c, t) => expect(nombreCpu(c)).toBe(t));

it("Windows sin «Microsoft » y con la versión", () => {
  expect(windows({ windows: "Microsoft Windows 11 Pro", version: "24H2" })).toBe("Windows 11 Pro · 24H2");
});

it("placa de video: la primera, y cuántas más", () => {
  expect(filaGpu({ gpus: [{ nombre: "RTX 4070", vramGb: 12, driver: "560.94" }, { nombre: "Intel UHD", vramGb: 1, driver: "1" }] })).toEqual({
    nombre: "RTX 4070",
    detalle: "12 GB VRAM · driver 560.94",
    mas: "+1 más",
  });
  expect(filaGpu({ gpus: [] })).toBeNull();
});

describe("almacenamiento", () => {
  it("el disco con C:, ese volumen, y cuántos discos más", () => {
    const pc = {
      discos: [
        { nombre: "HDD", tipo: "HDD", volumenes: [{ letra: "D:", totalGb: 1000, libreGb: 500 }] },
        { nombre: "NVMe", tipo: "SSD", volumenes: [{ letra: "E:", totalGb: 100, libreGb: 90 }, { letra: "C:", totalGb: 500, libreGb: 40 }] },
        { nombre: "USB", tipo: "USB", volumenes: [] },
      ],
    };
    expect(filaDisco(pc)).toEqual({ nombre: "NVMe", detalle: "C: 40 GB libres de 500 GB", usado: 92, lleno: true, chip: "+2 discos" });
  });
  it("sin C: el primero; con un solo disco, su tipo", () => {
    expect(filaDisco({ discos: [{ nombre: "SSD", tipo: "SSD", volumenes: [{ letra: "D:", totalGb: 200, libreGb: 100 }] }] })).toEqual({
      nombre: "SSD",
      detalle: "D: 100 GB libres de 200 GB",
      usado: 50,
      lleno: false,
      chip: "SSD",
    });
  });
});

describe("mejora de FPS", () => {
  const m = (juego: string, etapa: string, fecha: number, fps: number) => ({ juego, etapa, fecha, fps });
  it.each<[string, object[], string | null, boolean | null, string | null]>([
    ["antes y después del mismo juego", [m("CS2", "antes", 1, 200), m("CS2", "despues", 2, 250)], "+25%", true, "CS2 · 200 → 250 FPS"],
    ["baja", [m("CS2", "antes", 1, 200), m("CS2", "despues", 2, 180.4)], "-10%", false, "CS2 · 200 → 180 FPS"],
    ["un antes de otro juego no se empareja", [m("Valorant", "antes", 1, 200), m("CS2", "despues", 2, 250)], null, null, null],
    ["un antes posterior no cuenta", [m("CS2", "despues", 2, 250), m("CS2", "antes", 3, 200)], null, null, null],
    ["el después más nuevo y el antes más nuevo anterior a él", [m("CS2", "antes", 1, 100), m("CS2", "antes", 3, 200), m("CS2", "despues", 4, 300), m("CS2", "despues", 2, 1)], "+50%", true, "CS2 · 200 → 300 FPS"],
    ["antes en cero", [m("CS2", "antes", 1, 0), m("CS2", "despues", 2, 250)], null, null, null],
    ["sin mediciones", [], null, null, null],
  ])("%s", (_, lista, valor, bueno, detalle) => {
    const r = mejoraFps(lista);
    expect(r?.valor ?? null).toBe(valor);
    expect(r?.bueno ?? null).toBe(bueno);
    expect(r?.detalle ?? null).toBe(detalle);
  });
});

it("cambios aplicados: ni deshechos ni puntos de restauración", () => {
  expect(
    cambiosAplicados([
      { tipo: "ajustes", fecha: 10, deshecho: false },
      { tipo: "punto", fecha: 30, deshecho: false },
      { tipo: "servicios", fecha: 20, deshecho: true },
      { tipo: "red", fecha: 15, deshecho: false },
    ]),
  ).toEqual({ cantidad: 2, ultimo: 15 });
  expect(cambiosAplicados(null)).toEqual({ cantidad: 0, ultimo: null });
});

it("respaldo: solo con la restauración prendida", () => {
  const puntos = [{ numero: 2, descripcion: "x", fecha: "2026-12-18T10:00:00.0000000-03:00" }];
  expect(respaldo({ activa: true, puntos })).toBe("2026-12-18T10:00:00.0000000-03:00");
  expect(respaldo({ activa: false, puntos })).toBeNull();
  expect(respaldo({ activa: true, puntos: [] })).toBeNull();
});

it("novedades: el texto antes del primer «:», tres y el resto", () => {
  expect(lineasNovedad(["Menú: a", "Guía : b", "Configuración: c", "Energía: d", "Otra"])).toEqual({ lineas: ["Menú", "Guía", "Configuración"], resto: 2 });
});

it.each<[number | null, string]>([
  [69, ""],
  [70, "alto"],
  [89, "alto"],
  [90, "limite"],
  [null, ""],
])("carga %s → %s", (p, n) => expect(nivelCarga(p)).toBe(n));

it.each<[number | null, string]>([
  [69, ""],
  [70, "tibia"],
  [85, "caliente"],
  [null, ""],
])("temperatura %s → %s", (c, n) => expect(nivelTemp(c)).toBe(n));
