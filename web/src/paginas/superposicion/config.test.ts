import { describe, expect, it } from "vitest";
import { alternarWidget, cambiarEntrada, entradaDe, equiposDePrueba, GuardadoDemorado, leerConfig, posicionArrastre, type Temporizador } from "./config";

// A clock that moves only when told.
function relojManual() {
  let ahora = 0;
  const pendientes = new Map<number, { en: number; f: () => void }>();
  let n = 0;
  const reloj: Temporizador = {
    poner: (f, ms) => {
      pendientes.set(++n, { en: ahora + ms, f });
      return n;
    },
    quitar: (t) => void pendientes.delete(t as number),
  };
  const avanzar = (ms: number) => {
    ahora += ms;
    for (const [k, p] of [...pendientes].sort((a, b) => a[1].en - b[1].en)) {
      if (p.en <= ahora) {
        pendientes.delete(k);
        p.f();
      }
    }
  };
  return { reloj, avanzar };
}

describe("entradas por juego", () => {
  const cfg = leerConfig({ activo: true, tecla: "End", juegos: [{ proceso: "cs2", nombre: "CS2", widgets: ["fps"], activo: false, propia: 7 }, { proceso: "otro" }] });

  it("un proceso en mayúsculas edita la misma entrada, siempre prendida, con sus claves propias", () => {
    const e = entradaDe(cfg, { proceso: "CS2", nombre: "Counter-Strike 2" });
    expect(e).toMatchObject({ proceso: "cs2", widgets: ["fps"], activo: true, propia: 7 });
    const nueva = cambiarEntrada(cfg, e, { x: 0.5 });
    expect(nueva.juegos.map((j) => j.proceso)).toEqual(["otro", "cs2"]);
    expect(nueva.juegos[1]).toMatchObject({ x: 0.5, propia: 7, widgets: ["fps"] });
    expect(nueva.tecla).toBe("End");
  });

  it("un juego sin entrada toma los valores por defecto", () => {
    expect(entradaDe(cfg, { proceso: "deadlock", nombre: "Deadlock" })).toMatchObject({ proceso: "deadlock", nombre: "Deadlock", x: 0.01, y: 0.02, escala: 1, opacidad: 0.9 });
  });

  it("lee con tolerancia lo que no entiende", () => {
    expect(leerConfig(null)).toEqual({ activo: false, tecla: "Home", juegos: [] });
    expect(leerConfig({ tecla: "", juegos: [{ nombre: "sin proceso" }, 3] })).toMatchObject({ tecla: "", juegos: [] });
  });
});

describe("widgets y arrastre", () => {
  it("alternar deja el orden del catálogo", () => {
    expect(alternarWidget(["servidor", "fps"], "cpu")).toEqual(["fps", "cpu", "servidor"]);
    expect(alternarWidget(["fps", "ping", "servidor"], "ping")).toEqual(["fps", "servidor"]);
    expect(alternarWidget(undefined, "rango")).toEqual(["rango"]);
  });

  it.each([
    // pointer, offset, origin, free range, position
    [500, 20, 100, 760, 0.5],
    [5000, 20, 100, 760, 1],
    [0, 20, 100, 760, 0],
    [333, 0, 0, 1000, 0.333],
    [333.7, 0, 0, 1000, 0.334],
    [50, 0, 0, 0, 0],
    [50, 0, 0, -4, 0],
  ])("puntero %d, desfase %d, origen %d, libre %d → %d", (p, d, o, l, r) => {
    expect(posicionArrastre(p, d, o, l)).toBe(r);
  });
});

describe("partida de prueba", () => {
  const id = (i: number) => `765611980000000${String(i).padStart(2, "0")}`;
  it("con once búsquedas válidas usa las diez primeras, cinco y cinco", () => {
    const recientes = Array.from({ length: 11 }, (_, i) => ({ steam64: id(i), nombre: `j${i}` }));
    const e = equiposDePrueba(recientes)!;
    expect(e.map((x) => x.nombre)).toEqual(["Equipo 1", "Equipo 2"]);
    expect(e[0].jugadores.map((j) => j.steam64)).toEqual([0, 1, 2, 3, 4].map(id));
    expect(e[1].jugadores.map((j) => j.steam64)).toEqual([5, 6, 7, 8, 9].map(id));
  });

  it("descarta lo que no es un SteamID64 y redondea la mitad para arriba", () => {
    const e = equiposDePrueba([{ steam64: id(1) }, { steam64: "12345678901234567" }, { steam64: "7656119800000000" }, "x", null, { steam64: id(2) }, { steam64: id(3) }])!;
    expect(e[0].jugadores.length).toBe(2);
    expect(e[1].jugadores.length).toBe(1);
    expect(equiposDePrueba([])).toBeNull();
    expect(equiposDePrueba("no es lista")).toBeNull();
  });
});

describe("guardado demorado", () => {
  it("tres cambios rápidos dan un solo guardado con el último estado", () => {
    const { reloj, avanzar } = relojManual();
    const guardados: number[] = [];
    const g = new GuardadoDemorado<number>((v) => guardados.push(v), reloj);
    g.cambiar(1);
    avanzar(100);
    g.cambiar(2);
    avanzar(100);
    g.cambiar(3);
    avanzar(299);
    expect(guardados).toEqual([]);
    avanzar(1);
    expect(guardados).toEqual([3]);
    avanzar(1000);
    expect(guardados).toEqual([3]);
  });

  it("al salir de la página guarda lo pendiente una vez, y nada si no había", () => {
    const { reloj, avanzar } = relojManual();
    const guardados: number[] = [];
    const g = new GuardadoDemorado<number>((v) => guardados.push(v), reloj);
    g.vaciar();
    expect(guardados).toEqual([]);
    g.cambiar(9);
    expect(g.hayPendiente).toBe(true);
    g.vaciar();
    expect(guardados).toEqual([9]);
    expect(g.hayPendiente).toBe(false);
    avanzar(1000);
    expect(guardados).toEqual([9]);
  });
});
