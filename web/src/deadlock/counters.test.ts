// The counters calculator: the selection's rules, the statistics (tables of
// cases) and a recompute over a fake statistics client.
import { describe, expect, it } from "vitest";
import {
  candidatos,
  crearCountersDl,
  itemsEquipo,
  leerSeleccionGuardada,
  mediana,
  normalizarSeleccion,
  ordenarRivales,
  ventajas,
  winrateGeneral,
  type DepsCounters,
} from "./counters";
import { leerCounters, type DlCounters } from "../superposicion/eventos";
import type { DlEnfrentamiento, DlHeroe, DlItem, DlItemStat, DlSeleccion } from "./tipos";

const r = (heroe: number, linea: number | null = null) => ({ heroe, linea });

describe("selección", () => {
  it.each<[string, DlSeleccion, DlSeleccion]>([
    ["un héroe repetido se saltea", { rivales: [r(1, 1), r(1, 4)], heroe: null, linea: null }, { rivales: [r(1, 1)], heroe: null, linea: null }],
    [
      "como mucho 6",
      { rivales: [1, 2, 3, 4, 5, 6, 7].map((h) => r(h)), heroe: null, linea: null },
      { rivales: [1, 2, 3, 4, 5, 6].map((h) => r(h)), heroe: null, linea: null },
    ],
    ["un tercero en una línea con dos queda sin línea", { rivales: [r(1, 4), r(2, 4), r(3, 4)], heroe: 9, linea: 4 }, { rivales: [r(1, 4), r(2, 4), r(3)], heroe: 9, linea: 4 }],
    ["una línea que no es de las tres no es línea", { rivales: [r(1, 2), r(2, 6)], heroe: null, linea: 5 }, { rivales: [r(1), r(2, 6)], heroe: null, linea: null }],
  ])("%s", (_, entrada, salida) => {
    expect(normalizarSeleccion(entrada)).toEqual(salida);
  });

  it.each<[string, unknown, DlSeleccion]>([
    ["la forma vieja: lista de ids, sin líneas", { rivales: [3, 6, 3], heroe: 2, linea: 1 }, { rivales: [r(3), r(6)], heroe: 2, linea: 1 }],
    ["entradas con héroe que no es entero se tiran", { rivales: [{ heroe: "3", linea: 1 }, { heroe: 4.5 }, { heroe: 6, linea: 4 }, null, "x"], heroe: "2", linea: 9 }, { rivales: [r(6, 4)], heroe: null, linea: null }],
    ["algo que no se lee es la selección vacía", "roto", { rivales: [], heroe: null, linea: null }],
    ["null", null, { rivales: [], heroe: null, linea: null }],
    ["una lista suelta", [1, 2], { rivales: [], heroe: null, linea: null }],
    ["rivales que no son lista", { rivales: 3 }, { rivales: [], heroe: null, linea: null }],
  ])("guardada: %s", (_, v, s) => {
    expect(leerSeleccionGuardada(v)).toEqual(s);
  });

  it("los de tu línea primero, el resto en su orden", () => {
    expect(ordenarRivales({ rivales: [r(1, 1), r(2, 4), r(3), r(5, 4)], heroe: null, linea: 4 }).map((x) => x.heroe)).toEqual([2, 5, 1, 3]);
    expect(ordenarRivales({ rivales: [r(1, 1), r(2)], heroe: null, linea: null }).map((x) => x.heroe)).toEqual([1, 2]);
  });
});

const H = (id: number, activo = true): DlHeroe => ({ id, nombre: `H${id}`, icono: null, activo });
const HEROES = new Map([1, 2, 3, 4, 5, 6].map((id) => [id, H(id, id !== 5)]));

describe("estadísticas", () => {
  it.each([
    [[], 0],
    [[3], 3],
    [[3, 1], 3],
    [[5, 1, 3], 3],
    [[4, 1, 3, 2], 3],
  ])("mediana de %j = %j", (v, m) => expect(mediana(v)).toBe(m));

  it("winrate general: victorias sobre partidas de las filas donde es el primero", () => {
    const g = winrateGeneral([
      [1, 2, 30, 100],
      [1, 3, 70, 100],
      [2, 1, 10, 10],
    ]);
    expect(g.get(1)).toBeCloseTo(0.5);
    expect(g.get(2)).toBe(1);
    expect(g.has(3)).toBe(false);
  });

  it("quién le gana: 300 partidas o más, héroe activo, por cuánto sube sobre su winrate general; tu winrate", () => {
    const filas: DlEnfrentamiento[] = [
      [1, 9, 330, 600], // 0.55, general 1000/1600 → −0.075
      [2, 9, 180, 300], // 0.6, general 780/1300 = 0.6 → 0
      [3, 9, 540, 900], // 0.6, general 900/1900 → +0.126
      [4, 9, 290, 299], // under 300 matches
      [5, 9, 900, 1000], // inactive
      [6, 9, 200, 400], // 0.5, general 300/1000 → +0.2
      [1, 8, 670, 1000],
      [2, 8, 600, 1000],
      [3, 8, 360, 1000],
      [6, 8, 100, 600],
    ];
    const g = winrateGeneral(filas);
    const c = candidatos(filas, g, HEROES, 9, 2);
    expect(c.counters.map((x) => x.id)).toEqual([6, 3, 2]);
    expect(c.counters[0]).toEqual({ id: 6, nombre: "H6", icono: null, winrate: 0.5 });
    expect(c.tuWinrate).toBe(0.6);
    expect(candidatos(filas, g, HEROES, 9, 4).tuWinrate).toBeNull();
    expect(candidatos(filas, g, HEROES, 9, null).tuWinrate).toBeNull();
  });

  const st = (o: Record<number, [number, number]>) => new Map(Object.entries(o).map(([k, [w, m]]) => [Number(k), { winrate: w, partidas: m } as DlItemStat]));
  it.each<[string, Record<number, [number, number]>, Record<number, [number, number]>, boolean, Record<number, number>]>([
    ["con tu héroe cuentan 150 partidas", { 1: [0.5, 1000], 2: [0.5, 1000], 3: [0.5, 1000] }, { 1: [0.6, 150], 2: [0.5, 149], 3: [0.4, 500] }, true, { 1: 0, 3: -0.2 }],
    ["sin héroe hacen falta 1000", { 1: [0.5, 1000], 2: [0.5, 1000] }, { 1: [0.6, 999], 2: [0.55, 1000] }, false, { 2: 0 }],
    ["sin base el ítem no cuenta", { 1: [0.5, 1000] }, { 1: [0.6, 1000], 2: [0.9, 1000] }, false, { 1: 0 }],
    ["se resta la mediana", { 1: [0.5, 1], 2: [0.5, 1], 3: [0.5, 1] }, { 1: [0.7, 200], 2: [0.55, 200], 3: [0.5, 200] }, true, { 1: 0.15, 2: 0, 3: -0.05 }],
  ])("ventajas: %s", (_, base, contra, conHeroe, esperado) => {
    const v = ventajas(st(base), st(contra), conHeroe);
    expect([...v.keys()].sort()).toEqual(Object.keys(esperado).map(Number).sort());
    for (const [k, x] of Object.entries(esperado)) expect(v.get(Number(k))).toBeCloseTo(x);
  });

  const ITEMS = new Map<number, DlItem>([10, 11, 12].map((id) => [id, { id, nombre: `I${id}`, imagen: null, ranura: "weapon", tier: 1, costo: 500 }]));
  it("contra el equipo: promedio pesado (2 los de tu línea), sólo positivos y del catálogo", () => {
    const e = itemsEquipo(
      [
        { ventajas: new Map([[10, 0.1], [11, -0.2], [99, 0.5]]), peso: 2 },
        { ventajas: new Map([[11, 0.3], [12, 0.03]]), peso: 1 },
      ],
      ITEMS,
    );
    // 10: 0.2/3; 11: (-0.4 + 0.3)/3 < 0; 12: 0.03/3.
    expect(e.map((x) => x.id)).toEqual([10, 12]);
    expect(e[0].ventaja).toBeCloseTo(0.2 / 3);
    expect(e[1].ventaja).toBeCloseTo(0.01);
    expect(itemsEquipo([], ITEMS)).toEqual([]);
  });
});

// A fake statistics client with item requests that the test releases.
function armar(guardada: unknown = null, falla: Partial<Record<"catalogos" | number, string>> = {}) {
  const enviados: [string, DlCounters | null][] = [];
  const guardado = new Map<string, unknown>([["deadlock-counters", guardada]]);
  const pendientes: { heroe: number | null; enemigo: number | null; linea: boolean; soltar: () => void }[] = [];
  let pedir: (() => void) | null = null;
  const items = new Map<number, DlItem>([10, 11, 12, 13, 14].map((id) => [id, { id, nombre: `I${id}`, imagen: null, ranura: "spirit", tier: 1, costo: id * 100 }]));
  const deps: DepsCounters = {
    cliente: {
      dlHeroes: async () => (falla.catalogos ? Promise.reject(new Error(falla.catalogos)) : HEROES),
      dlItems: async () => items,
      dlEnfrentamientos: async () => [
        [1, 2, 600, 1000],
        [3, 2, 400, 1000],
        [1, 3, 500, 1000],
      ],
      dlItemStats: (heroe, enemigo, linea) =>
        new Promise((ok, mal) => {
          const e = enemigo;
          pendientes.push({
            heroe,
            enemigo,
            linea,
            soltar: () => {
              if (e !== null && falla[e]) return mal(new Error(falla[e]));
              const base = e === null;
              ok(new Map([10, 11, 12].map((id) => [id, { winrate: base ? 0.5 : 0.5 + (id === 10 ? 0.1 : id === 11 ? 0 : -0.1) * (e! % 2 ? 1 : 2), partidas: 5000 }])));
            },
          });
        }),
    },
    almacen: { leer: (c) => guardado.get(c) ?? null, escribir: (c, v) => guardado.set(c, v) },
    enviar: (evento, p) => enviados.push([evento, p as DlCounters | null]),
    escuchar: async (_, f) => ((pedir = () => f(null)), () => (pedir = null)),
  };
  const c = crearCountersDl(deps);
  const esperar = () => new Promise((ok) => setTimeout(ok, 0));
  const soltarTodo = async () => {
    while (pendientes.length) {
      for (const p of pendientes.splice(0)) p.soltar();
      await esperar();
    }
  };
  return { c, enviados, guardado, pendientes, esperar, soltarTodo, pedir: () => pedir?.() };
}

describe("recálculo", () => {
  it("la superposición lee cada resultado enviado tal como salió, con los héroes que le ganan a cada rival", async () => {
    const a = armar({ rivales: [{ heroe: 2, linea: 1 }, { heroe: 3, linea: 4 }, { heroe: 99, linea: null }], heroe: 1, linea: 4 }, { 99: "Demasiadas consultas." });
    a.c.iniciar();
    await a.esperar();
    await a.soltarTodo();
    const mandados = a.enviados.map(([, p]) => p).filter((p): p is DlCounters => p !== null);
    expect(mandados.length).toBeGreaterThan(1);
    expect(mandados.some((p) => p.rivales.some((x) => x.counters.length > 0))).toBe(true);
    for (const p of mandados) expect(leerCounters(JSON.parse(JSON.stringify(p)))).toEqual(p);
  });

  it("primero sin ítems (calculando), después con ítems y contra el equipo", async () => {
    const a = armar({ rivales: [{ heroe: 2, linea: 1 }, { heroe: 3, linea: 4 }], heroe: 1, linea: 4 });
    const vistos: DlCounters[] = [];
    a.c.escuchar((x) => vistos.push(x));
    a.c.iniciar();
    await a.esperar();
    const primero = a.enviados[0][1]!;
    expect(primero.rivales.map((x) => [x.id, x.enTuLinea, x.cargando, x.items.length])).toEqual([
      [3, true, true, 0],
      [2, false, true, 0],
    ]);
    expect(primero.heroe).toEqual({ id: 1, nombre: "H1", icono: null });
    expect(primero.rivales[1].counters.map((x) => x.id)).toEqual([1, 3]);
    expect(primero.rivales[1].tuWinrate).toBe(0.6);
    // Own-lane rival asked with the same-lane flag, the other without.
    expect(a.pendientes.map((p) => [p.heroe, p.enemigo, p.linea]).sort()).toEqual(
      [
        [1, null, false],
        [1, 2, false],
        [1, 3, true],
      ].sort(),
    );
    await a.soltarTodo();
    const ultimo = a.enviados.at(-1)![1]!;
    expect(ultimo.rivales.every((x) => !x.cargando)).toBe(true);
    expect(ultimo.rivales[0].items.map((x) => x.id)).toEqual([10]);
    expect(ultimo.rivales[0].items[0].ventaja).toBeCloseTo(0.1);
    expect(ultimo.equipo.map((x) => x.id)).toEqual([10]);
    // Weighted: rival 3 (own lane, +0.1) weighs 2, rival 2 (+0.2) weighs 1.
    expect(ultimo.equipo[0].ventaja).toBeCloseTo((0.1 * 2 + 0.2) / 3);
    expect(ultimo.error).toBeNull();
    expect(vistos.at(-1)).toEqual(ultimo);
  });

  it("de a 3 rivales por vez", async () => {
    const a = armar({ rivales: [1, 2, 3, 4, 6].map((h) => ({ heroe: h, linea: null })), heroe: null, linea: null });
    a.c.iniciar();
    await a.esperar();
    // The baseline and the first three rivals.
    expect(a.pendientes.filter((p) => p.enemigo !== null).map((p) => p.enemigo)).toEqual([1, 2, 3]);
    for (const p of a.pendientes.splice(0)) p.soltar();
    await a.esperar();
    expect(a.pendientes.map((p) => p.enemigo)).toEqual([4, 6]);
  });

  it("un rival que falla no muestra ítems y el error es el primer texto", async () => {
    const a = armar({ rivales: [{ heroe: 2, linea: null }, { heroe: 3, linea: null }], heroe: null, linea: null }, { 3: "Demasiadas consultas." });
    a.c.iniciar();
    await a.esperar();
    await a.soltarTodo();
    const u = a.enviados.at(-1)![1]!;
    expect(u.error).toBe("Demasiadas consultas.");
    expect(u.rivales.find((x) => x.id === 3)).toMatchObject({ items: [], cargando: false });
    expect(u.rivales.find((x) => x.id === 2)!.items.length).toBe(1);
  });

  it("si fallan los catálogos queda el último resultado con el error", async () => {
    const a = armar({ rivales: [{ heroe: 2, linea: null }], heroe: null, linea: 6 }, { catalogos: "No se pudo conectar." });
    a.c.iniciar();
    await a.esperar();
    expect(a.enviados).toEqual([["superposicion-counters", null]]);
    expect(a.c.resultado()).toEqual({ heroe: null, linea: 6, rivales: [], equipo: [], error: "No se pudo conectar." });
  });

  it("sacar todos los rivales manda null", async () => {
    const a = armar({ rivales: [{ heroe: 2, linea: null }], heroe: null, linea: null });
    a.c.iniciar();
    await a.esperar();
    await a.soltarTodo();
    await a.c.seleccionPoner({ rivales: [], heroe: null, linea: 1 });
    expect(a.enviados.at(-1)).toEqual(["superposicion-counters", null]);
    expect(a.c.resultado()).toEqual({ heroe: null, linea: 1, rivales: [], equipo: [], error: null });
    expect(a.guardado.get("deadlock-counters")).toEqual({ rivales: [], heroe: null, linea: 1 });
  });

  it("cambiar la selección mientras se calculan los ítems: el cálculo viejo ya no manda nada", async () => {
    const a = armar({ rivales: [{ heroe: 2, linea: null }], heroe: null, linea: null });
    a.c.iniciar();
    await a.esperar();
    const viejos = a.pendientes.splice(0);
    const cambio = a.c.seleccionPoner({ rivales: [{ heroe: 3, linea: null }], heroe: null, linea: null });
    await a.esperar();
    const antes = a.enviados.length;
    for (const p of viejos) p.soltar();
    await a.esperar();
    expect(a.enviados.length).toBe(antes);
    await a.soltarTodo();
    await cambio;
    expect(a.enviados.slice(antes).every(([, x]) => x!.rivales.every((y) => y.id === 3))).toBe(true);
  });

  it("guarda normalizado, y al pedido de la superposición reenvía el resultado", async () => {
    const a = armar();
    a.c.iniciar();
    await a.esperar();
    void a.c.seleccionPoner({ rivales: [r(2, 4), r(3, 4), r(6, 4)], heroe: null, linea: null });
    expect(a.c.seleccionLeer().rivales).toEqual([r(2, 4), r(3, 4), r(6)]);
    expect(a.guardado.get("deadlock-counters")).toEqual({ rivales: [r(2, 4), r(3, 4), r(6)], heroe: null, linea: null });
    await a.esperar();
    await a.soltarTodo();
    const n = a.enviados.length;
    a.pedir();
    expect(a.enviados.length).toBe(n + 1);
    expect(a.enviados[n]).toEqual(a.enviados[n - 1]);
  });

  it("las ventajas de cada combinación y la base se piden una vez en la vida de la ventana", async () => {
    const a = armar({ rivales: [{ heroe: 2, linea: null }], heroe: null, linea: null });
    a.c.iniciar();
    await a.esperar();
    await a.soltarTodo();
    const cambio = a.c.seleccionPoner({ rivales: [{ heroe: 2, linea: null }, { heroe: 3, linea: null }], heroe: null, linea: null });
    await a.esperar();
    expect(a.pendientes.map((p) => p.enemigo)).toEqual([3]);
    await a.soltarTodo();
    await cambio;
  });
});
