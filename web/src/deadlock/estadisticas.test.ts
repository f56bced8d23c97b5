// The figures of the Deadlock pages: streak, trends, totals, bars, recent
// searches and the es-AR display.
import { describe, expect, it } from "vitest";
import { type Reciente, agregarReciente, almasPorMinuto, anchoBarra, colorWinrate, fmt, leerRecientes, pctVentaja, pctWinrate, porcentaje, racha, tendencias, total, ultimas } from "./estadisticas";
import type { DlPartidaResumen, DlResultado } from "./tipos";

const partida = (resultado: DlResultado, o: Partial<DlPartidaResumen> = {}): DlPartidaResumen => ({
  id: 1,
  inicio: 0,
  duracion: 1800,
  heroe: 1,
  resultado,
  modo: "Normal",
  k: 5,
  d: 2,
  a: 5,
  almas: 30000,
  nivel: 30,
  badge: null,
  ...o,
});
const de = (r: string) => r.split(",").map((x) => partida(x === "v" ? "victoria" : x === "d" ? "derrota" : "otro"));

describe("racha", () => {
  it.each([
    ["v,v,d", { n: 2, resultado: "victoria" }],
    ["v,d", null],
    ["o,d,d,d,v", { n: 3, resultado: "derrota" }],
    ["o,o", null],
    ["v", null],
  ])("%s", (r, esperada) => expect(racha(de(r))).toEqual(esperada));
});

describe("tendencias", () => {
  it("con 5 partidas no hay; con 6 sí, las 5 últimas contra todas", () => {
    expect(tendencias(de("v,v,v,v,v"))).toEqual([]);
    const seis = [...Array.from({ length: 5 }, () => partida("victoria", { k: 10, d: 1, a: 0 })), partida("derrota", { k: 0, d: 10, a: 0, almas: 90000 })];
    const t = tendencias(seis);
    expect(t.map((x) => x.nombre)).toEqual(["KDA", "Almas/min"]);
    expect(t[0]).toEqual({ nombre: "KDA", reciente: 10, promedio: 50 / 15, sube: true });
    expect(t[1].sube).toBe(false);
  });

  it("almas por minuto: 0 sin duración", () => {
    expect(almasPorMinuto([partida("victoria", { duracion: 0 })])).toBe(0);
    expect(almasPorMinuto([partida("victoria", { duracion: 600, almas: 12000 })])).toBe(1200);
  });
});

describe("resúmenes", () => {
  it("últimas: winrate sólo de las que tienen puntaje, promedios por partida", () => {
    const u = ultimas(de("v,d,o,v"))!;
    expect(u.winrate).toBe(67);
    expect([u.k, u.d, u.a]).toEqual([5, 2, 5]);
    expect(u.kda).toBe(5);
    expect(ultimas([])).toBeNull();
  });

  it("total: sumas por héroe y almas por minuto pesadas por partidas", () => {
    const t = total([
      { heroe: 1, partidas: 3, victorias: 3, k: 30, d: 10, a: 0, almasMin: 1000, danoMin: 0, ultima: 0 },
      { heroe: 2, partidas: 1, victorias: 0, k: 0, d: 10, a: 10, almasMin: 2000, danoMin: 0, ultima: 0 },
    ])!;
    expect(t).toEqual({ partidas: 4, winrate: 75, kda: 2, heroes: 2, almasMin: 1250 });
    expect(total([])).toBeNull();
  });

  it.each([
    [50, 100, 50],
    [1, 100, 4],
    [0, 100, 4],
    [10, 0, 0],
    [NaN, 100, 0],
  ])("barra de %j sobre %j = %j%%", (v, m, a) => expect(anchoBarra(v, m)).toBe(a));

  it.each([
    [55, "#3ecf7a"],
    [54, undefined],
    [45, undefined],
    [44, "#ff5a55"],
    [null, undefined],
  ])("color de %j%%", (p, c) => expect(colorWinrate(p)).toBe(c));

  it("porcentaje y formatos es-AR", () => {
    expect(porcentaje(1, 3)).toBe(33);
    expect(porcentaje(1, 0)).toBeNull();
    expect(fmt(NaN)).toBe("—");
    expect(fmt(1234.5, 1)).toBe("1.234,5");
    expect(pctWinrate(0.5234)).toBe("52,3%");
    expect(pctVentaja(0.05)).toBe("+5,0%");
  });
});

describe("buscados hace poco", () => {
  const r = (cuenta: number): Reciente => ({ cuenta, nombre: `J${cuenta}`, avatar: null });
  it("el mismo jugador dos veces queda una vez, arriba; el séptimo saca al más viejo", () => {
    let l = [1, 2, 3].reduce((a, c) => agregarReciente(a, r(c)), [] as Reciente[]);
    l = agregarReciente(l, r(1));
    expect(l.map((x) => x.cuenta)).toEqual([1, 3, 2]);
    for (const c of [4, 5, 6, 7]) l = agregarReciente(l, r(c));
    expect(l.map((x) => x.cuenta)).toEqual([7, 6, 5, 4, 1, 3]);
  });
  it.each([null, "x", { a: 1 }, [{ cuenta: "1" }, 5]])("lo que no es lista (o entradas rotas) se ignora: %j", (v) => {
    expect(leerRecientes(v)).toEqual([]);
  });
});
