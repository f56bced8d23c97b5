// Where a rival lands when it is picked on the counters page.
import { describe, expect, it } from "vitest";
import { clicRival, lineaParaNuevo } from "./eleccion";
import type { DlSeleccion } from "./tipos";

const sel = (rivales: [number, number | null][], linea: number | null = null, heroe: number | null = null): DlSeleccion => ({
  rivales: rivales.map(([h, l]) => ({ heroe: h, linea: l })),
  heroe,
  linea,
});

describe("línea del rival nuevo", () => {
  it.each<[string, DlSeleccion, number | null, number | null]>([
    ["la casilla activa con lugar", sel([], 4), 6, 6],
    ["la casilla activa llena: tu línea primero", sel([[1, 6], [2, 6]], 4), 6, 4],
    ["sin tu línea: el orden de la tabla", sel([]), null, 1],
    ["Azul (tu línea) llena y sin casilla activa: Amarilla", sel([[1, 4], [2, 4]], 4), null, 1],
    ["Azul y Amarilla llenas: Verde", sel([[1, 4], [2, 4], [3, 1], [5, 1]], 4), null, 6],
    ["todas llenas: sin línea", sel([[1, 4], [2, 4], [3, 1], [5, 1], [7, 6], [8, 6]], 4), null, null],
  ])("%s", (_, s, activa, esperada) => {
    expect(lineaParaNuevo(s, activa)).toBe(esperada);
  });
});

describe("clic en un héroe de la pestaña de rivales", () => {
  it("agrega y la casilla activa sigue mientras su línea tenga lugar", () => {
    const a = clicRival(sel([], null), 6, 10);
    expect(a.seleccion.rivales).toEqual([{ heroe: 10, linea: 6 }]);
    expect(a.activa).toBe(6);
    const b = clicRival(a.seleccion, a.activa, 11);
    expect(b.seleccion.rivales.at(-1)).toEqual({ heroe: 11, linea: 6 });
    expect(b.activa).toBeNull();
  });

  it("un rival ya elegido se saca", () => {
    const r = clicRival(sel([[1, 4], [2, 1]]), 4, 1);
    expect(r.seleccion.rivales).toEqual([{ heroe: 2, linea: 1 }]);
    expect(r.activa).toBe(4);
  });

  it("el séptimo no hace nada", () => {
    const llena = sel([[1, 1], [2, 1], [3, 4], [5, 4], [7, 6], [8, 6]]);
    const r = clicRival(llena, null, 9);
    expect(r.seleccion).toBe(llena);
  });

  it("con las tres líneas llenas el rival queda sin línea y no hay casilla activa", () => {
    const r = clicRival(sel([[1, 1], [2, 1], [3, 4], [5, 4], [7, 6]]), 6, 9);
    expect(r.seleccion.rivales.at(-1)).toEqual({ heroe: 9, linea: 6 });
    expect(r.activa).toBeNull();
  });
});
