import { describe, expect, it } from "vitest";
import { POR_DEFECTO, anterior, cargar, empezarAAplicar, marcar, pedirReinicio, siguiente, terminar, trasArranque, type EstadoAsistente } from "./estado";
import { armarPlan, puntaje, colorPuntaje, type PlanPropio } from "./plan";

describe("estado del asistente", () => {
  it.each([
    [null, POR_DEFECTO],
    ["no es json", POR_DEFECTO],
    ["[1,2]", POR_DEFECTO],
    ['{"paso":"inventado","juegos":["cs2"]}', { ...POR_DEFECTO, paso: "plan", juegos: ["cs2"] }],
    ['{"paso":"escaneo","abierto":false}', { ...POR_DEFECTO, paso: "escaneo", abierto: false }],
  ])("carga %j", (texto, esperado) => expect(cargar(texto)).toEqual(esperado));

  it("siguiente y anterior se quedan en los extremos; cada tarea se marca una vez", () => {
    let e: EstadoAsistente = { ...POR_DEFECTO };
    expect(anterior(e).paso).toBe("perfil");
    for (let i = 0; i < 7; i++) e = siguiente(e);
    expect(e.paso).toBe("recorrido");
    expect(marcar(marcar(e, "punto"), "punto").hechos).toEqual(["punto"]);
    expect(empezarAAplicar({ ...e, resumen: { windows: 2 } }, ["ajuste:hags"])).toMatchObject({ paso: "aplicando", fase: "aplicar", seleccion: ["ajuste:hags"], resumen: {} });
    expect(terminar({ ...e, midiendo: true, abierto: true })).toMatchObject({ terminado: true, abierto: false, midiendo: false });
  });

  // Boot times in seconds, as pc_arranque answers them.
  const pendiente: EstadoAsistente = { ...POR_DEFECTO, paso: "aplicando", fase: "despues", abierto: false, reiniciar: true, arranque: 1_766_000_000 };
  it.each([
    ["sin reiniciar todavía (menos de 120 s)", pendiente, 1_766_000_000 + 119, pendiente],
    ["el mismo arranque leído un poco antes", pendiente, 1_766_000_000 - 1, pendiente],
    ["tras reiniciar reabre en «después»", pendiente, 1_766_000_000 + 121, { ...pendiente, reiniciar: false, arranque: null, abierto: true }],
    ["tras reiniciar horas después", pendiente, 1_766_000_000 + 3600, { ...pendiente, reiniciar: false, arranque: null, abierto: true }],
    ["tras reiniciar con el después ya hecho no reabre", { ...pendiente, hechos: ["despues"] as EstadoAsistente["hechos"] }, 1_766_005_000, { ...pendiente, hechos: ["despues"], reiniciar: false, arranque: null }],
    ["terminado no reabre", { ...pendiente, terminado: true }, 1_766_005_000, { ...pendiente, terminado: true, reiniciar: false, arranque: null }],
    ["sin arranque conocido no cambia", pendiente, null, pendiente],
  ])("%s", (_, e, arranque, esperado) => expect(trasArranque(e, arranque)).toEqual(esperado));

  it("pedir reinicio guarda el arranque y conserva uno anterior pendiente", () => {
    const a = pedirReinicio(POR_DEFECTO, 10);
    expect(a).toMatchObject({ reiniciar: true, arranque: 10 });
    expect(pedirReinicio(a, 20).arranque).toBe(10);
  });
});

describe("plan de los primeros pasos", () => {
  const propio = (notebook: boolean): PlanPropio => ({ guid: notebook ? "bbbbbbbb-0000-0000-0000-000000000002" : "aaaaaaaa-0000-0000-0000-000000000001", nombre: notebook ? "Ombrevale Notebook" : "Ombrevale Competitivo", corto: "Plan", plan: { id: notebook ? "notebook" : "competitivo" } });

  it("arma los ítems por categoría con lo que ya está y calcula el puntaje", () => {
    const plan = armarPlan(
      {
        revision: { bateria: false, modoJuego: 0, paginacion: true, pantallas: [{ dispositivo: "D1", monitor: "M", hz: 60, hzMax: 144 }] },
        ajustes: { hags: { existe: true, valor: 2 }, gamemode: { existe: true, valor: 0 }, mpo: { existe: true, valor: 5 } },
        energia: { bateria: false, planes: [{ guid: "AAAAAAAA-0000-0000-0000-000000000001", activo: true }] },
        servicios: { servicios: { DiagTrack: { start: 4 }, WerSvc: { start: 3 }, XblAuthManager: { start: 3 } } },
        red: { nagle: "si", udp: "no", eee: "na", netbios: "no" },
      },
      propio,
    );
    expect(plan.items.map((i) => [i.id, i.ya])).toEqual([
      ["revision:hz-D1", false],
      ["revision:modo-juego", false],
      ["energia", true],
      ["ajuste:hags", true],
      ["ajuste:vrr", false],
      ["ajuste:windowed", false],
      ["ajuste:gamemode", false],
      ["ajuste:mouse", false],
      ["ajuste:sticky", false],
      ["servicio:DiagTrack", true],
      ["servicio:WerSvc", false],
      ["red:nagle", true],
      ["red:udp", false],
    ]);
    expect(plan.items.find((i) => i.id === "ajuste:hags")!.reinicia).toBe(true);
    expect(plan.items.find((i) => i.id === "ajuste:vrr")!.impacto).toBe("Alto");
    // Mark 100 − 20 − 5 = 75; in place 6 + 1 + 0.5 + 1 of 6 + 6 + 1 + 2 = 8.5 / 15.
    expect(puntaje(plan)).toBe(Math.round(75 * 0.5 + (8.5 / 15) * 50));
  });

  it("en una notebook propone el plan Notebook, y sin ítems fuera de la PC el peso cuenta entero", () => {
    const plan = armarPlan({ revision: { bateria: true }, ajustes: {}, energia: { bateria: true, planes: [] }, servicios: null, red: null }, propio);
    expect(plan.items.find((i) => i.id === "energia")!.titulo).toBe("Plan de energía Ombrevale Notebook");
    const vacio = armarPlan({ revision: {}, ajustes: {}, energia: {}, servicios: null, red: null }, () => null);
    expect(vacio.items.filter((i) => i.categoria !== "windows")).toEqual([]);
    expect(puntaje({ ...vacio, items: [] })).toBe(100);
  });

  it.each([
    [null, "gris"],
    [85, "verde"],
    [84, "dorado"],
    [65, "dorado"],
    [64, "rojo"],
  ])("puntaje %s → %s", (v, c) => expect(colorPuntaje(v)).toBe(c));
});
