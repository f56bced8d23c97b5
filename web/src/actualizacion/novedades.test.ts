import { describe, expect, it } from "vitest";
import { conPunto, entradas, tipoCambio, versionMostrada, cambiosDeSeccion, HISTORIAL, type Version } from "./novedades";
import { BLOQUES, ITEMS, ORDEN, donde } from "./guia";
import { TODAS } from "../shell/tabla";

const HIST: Version[] = [
  { version: "0.3.0", fecha: "2026-02-01", cambios: [{ texto: "Red: menos ping", fecha: "2026-02-01", seccion: "red", tipo: "nuevo" }] },
  { version: "0.2.0", fecha: "2026-01-01", cambios: [{ texto: "Algo", fecha: "2026-01-01", seccion: "red" }] },
];

describe("novedades", () => {
  it("sin pendientes la versión mostrada es la más nueva del historial", () => {
    const l = entradas(HIST, [], "0.3.0");
    expect(l.map((e) => e.version)).toEqual(["0.3.0", "0.2.0"]);
    expect(versionMostrada(l)).toBe("0.3.0");
  });

  it("los pendientes van primero como «Próxima» cuando la interfaz es la versión más nueva", () => {
    const l = entradas(HIST, [{ texto: " ", fecha: "2026-03-09" }, { texto: "Uno", fecha: "2026-03-10" }], "0.3.0");
    expect(l[0]).toMatchObject({ version: "Próxima", proxima: true, fecha: "2026-03-10" });
    expect(l[0]!.cambios.map((c) => c.texto)).toEqual(["Uno"]);
    expect(versionMostrada(l)).toBe("0.3.0");
  });

  it("si no, los pendientes llevan la versión de la interfaz y esa es la mostrada", () => {
    const l = entradas(HIST, [{ texto: "Uno", fecha: "2026-03-10" }], "0.4.0");
    expect(l[0]).toMatchObject({ version: "0.4.0", proxima: false });
    expect(versionMostrada(l)).toBe("0.4.0");
  });

  it("pendientes sin texto no agregan nada", () => {
    expect(entradas(HIST, [{ texto: "   ", fecha: "x" }], "0.3.0").length).toBe(2);
  });

  it.each([
    ["0.3.0", null, true],
    ["0.3.0", "0.2.0", true],
    ["0.3.0", "0.3.0", false],
    ["", null, false],
  ])("punto rojo: mostrada %s, vistas %s → %s", (m, v, esperado) => expect(conPunto(m, v)).toBe(esperado));

  it.each([
    ["nuevo", "nuevo"],
    ["arreglado", "arreglado"],
    ["mejorado", "mejorado"],
    [undefined, "mejorado"],
    ["otro", "mejorado"],
  ])("tipo %s → %s", (t, esperado) => expect(tipoCambio(t)).toBe(esperado));

  it("los cambios de una sección llevan su versión o «Próxima»", () => {
    const l = entradas(HIST, [{ texto: "Uno", fecha: "2026-03-10" }], "0.3.0");
    expect(cambiosDeSeccion(l, "red").map((c) => c.etiqueta)).toEqual(["v0.3.0", "v0.2.0"]);
    expect(cambiosDeSeccion(l, "app").map((c) => c.etiqueta)).toEqual(["Próxima"]);
  });

  it("el historial de esta interfaz nombra secciones que existen", () => {
    const ids = new Set(["app", ...TODAS.map((p) => p.id)]);
    for (const v of HISTORIAL) for (const c of v.cambios) expect(ids.has(c.seccion)).toBe(true);
  });
});

describe("guía", () => {
  it("tiene un ítem por página más la app, y cada ítem está en un solo bloque", () => {
    expect(ITEMS.map((i) => i.id).sort()).toEqual(["app", ...TODAS.map((p) => p.id)].sort());
    expect([...ORDEN].sort()).toEqual(ITEMS.map((i) => i.id).sort());
    for (const i of ITEMS) expect(i.puntos.length).toBeGreaterThan(0);
    expect(BLOQUES.map((b) => b.titulo)).toEqual([
      "Para empezar",
      "Optimizar",
      "Limpieza y programas",
      "Copias y deshacer",
      "Mientras jugás",
      "Counter-Strike 2",
      "Deadlock",
      "Tu cuenta",
    ]);
  });

  it.each([
    ["inicio", "Menú › Inicio"],
    ["configuracion", "Tu cuenta (abajo a la izquierda) › Configuración"],
    ["energia", "Optimizar › Energía"],
    ["deadlockBuilds", "CS2 y Deadlock › Deadlock › Builds"],
    ["jugadores", "CS2 y Deadlock › Counter-Strike 2 › Buscar jugador"],
  ])("dónde está %s", (id, texto) => expect(donde(id)).toBe(texto));
});
