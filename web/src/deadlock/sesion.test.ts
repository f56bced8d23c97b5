// The play-stretch poll: which matches count for the stretch (a table), and
// the poll's ticks over fake commands, client and clock.
import { describe, expect, it } from "vitest";
import { crearSesionDl, partidasDelTramo, type DepsSesion } from "./sesion";
import { leerSesionDeadlock, type DlRango } from "../superposicion/eventos";
import type { DlSesionPartida } from "./tipos";

const MIN = 60_000;
const S = 1_000_000_000_000; // the stretch start
const p = (inicioMin: number, duracionMin: number, resultado: DlSesionPartida["resultado"] = "victoria"): DlSesionPartida => ({
  inicio: S + inicioMin * MIN,
  fin: S + (inicioMin + duracionMin) * MIN,
  resultado,
});

describe("partidas del tramo", () => {
  it.each([
    ["sin partidas", [], []],
    ["una después del arranque", [p(10, 30)], [0]],
    ["una que arrancó 60 s antes cuenta", [p(-1, 30)], [0]],
    ["una que arrancó 61 s antes y terminó hace poco cuenta por la pausa", [p(-1.0167, 0.5)], [0]],
    // Ended 90 min before the start: still in; 90 min and a bit: out.
    ["terminó justo 90 min antes del arranque", [p(10, 30), p(-120, 30)], [0, 1]],
    ["terminó 91 min antes del arranque", [p(10, 30), p(-121, 30)], [0]],
    // A chain of breaks within 90 min, counted back from each match's start.
    ["cadena de pausas de 80 min", [p(5, 30), p(-110, 30), p(-220, 30)], [0, 1, 2]],
    // 95 minutes between the end of a match and the start of the next one counted ends the walk.
    ["95 min de pausa corta el recorrido", [p(5, 30), p(-110, 30), p(-235, 30), p(-300, 30)], [0, 1]],
    ["llegan desordenadas", [p(-110, 30), p(5, 30)], [1, 0]],
  ])("%s", (_, partidas, esperadas) => {
    const r = partidasDelTramo(partidas as DlSesionPartida[], S);
    expect(r).toEqual((esperadas as number[]).map((i) => (partidas as DlSesionPartida[])[i]));
  });
});

const RANGO: DlRango = { badge: 74, tier: 7, sub: 4, nombre: "Ritualista", color: "#b04ad0", imagen: "https://x/7/4" };

function armar(o: { abierto?: boolean[]; cuenta?: (string | null)[] } = {}) {
  let ahora = S;
  const abiertos = [...(o.abierto ?? [true])];
  const cuentas = [...(o.cuenta ?? ["76561197960265828"])];
  const enviados: unknown[] = [];
  const pedidos = { cuenta: 0, rango: 0, historial: 0, steam: 0 };
  let pedir: ((p: unknown) => void) | null = null;
  let rango: () => Promise<DlRango | null> = async () => RANGO;
  let historial: () => Promise<DlSesionPartida[]> = async () => [p(5, 30), p(-40, 30, "derrota"), p(-80, 30, "otro")];
  const deps: DepsSesion = {
    cliente: {
      dlCuentaDeTexto: async (t) => (pedidos.cuenta++, Number(BigInt(t) - 76561197960265728n)),
      dlRangoDeCuenta: () => (pedidos.rango++, rango()),
      dlHistorialSesion: () => (pedidos.historial++, historial()),
    },
    deadlockAbierto: async () => (abiertos.length > 1 ? abiertos.shift()! : abiertos[0]),
    steamCuenta: async () => (pedidos.steam++, cuentas.length > 1 ? cuentas.shift()! : cuentas[0]),
    enviar: (evento, payload) => enviados.push([evento, payload]),
    escuchar: async (_, f) => ((pedir = f), () => (pedir = null)),
    ahora: () => ahora,
    cadaTanto: () => () => {},
  };
  const s = crearSesionDl(deps);
  return {
    s,
    enviados,
    pedidos,
    pasar: (ms: number) => (ahora += ms),
    pedir: () => pedir?.(null),
    conRango: (f: typeof rango) => (rango = f),
    conHistorial: (f: typeof historial) => (historial = f),
  };
}

describe("sondeo del tramo de juego", () => {
  it("con Deadlock cerrado no manda nada nunca; al cerrarlo tras jugar manda un solo null", async () => {
    const a = armar({ abierto: [false, false, true, false, false] });
    await a.s.tick();
    a.pasar(30_000);
    await a.s.tick();
    expect(a.enviados).toEqual([]);
    a.pasar(30_000);
    await a.s.tick();
    expect(a.enviados).toEqual([["superposicion-deadlock", { rango: RANGO, victorias: 1, derrotas: 1 }]]);
    a.pasar(30_000);
    await a.s.tick();
    a.pasar(30_000);
    await a.s.tick();
    expect(a.enviados.slice(1)).toEqual([["superposicion-deadlock", null]]);
  });

  it("sin cuenta de Steam abre el tramo pero no manda nada, y vuelve a preguntar a los 120 s", async () => {
    const a = armar({ cuenta: [null] });
    await a.s.tick();
    expect(a.s.estado.inicio).toBe(S);
    for (let i = 0; i < 3; i++) {
      a.pasar(30_000);
      await a.s.tick();
    }
    expect(a.pedidos.steam).toBe(1);
    a.pasar(30_000);
    await a.s.tick();
    expect(a.pedidos.steam).toBe(2);
    expect(a.enviados).toEqual([]);
  });

  it("la cuenta se resuelve una vez y los datos se piden como mucho cada 120 s", async () => {
    const a = armar();
    await a.s.tick();
    for (let i = 0; i < 4; i++) {
      a.pasar(30_000);
      await a.s.tick();
    }
    expect([a.pedidos.rango, a.pedidos.historial, a.pedidos.cuenta]).toEqual([2, 2, 1]);
    expect(a.enviados.length).toBe(2);
  });

  it("si falla el rango llegan las cuentas sin rango, y el siguiente tick (30 s) vuelve a pedir", async () => {
    const a = armar();
    a.conRango(() => Promise.reject(new Error("caído")));
    await a.s.tick();
    expect(a.enviados).toEqual([["superposicion-deadlock", { victorias: 1, derrotas: 1 }]]);
    expect("rango" in (a.enviados[0] as [string, object])[1]).toBe(false);
    a.conRango(async () => null);
    a.pasar(30_000);
    await a.s.tick();
    expect(a.enviados[1]).toEqual(["superposicion-deadlock", { rango: null, victorias: 1, derrotas: 1 }]);
  });

  it("si fallan las partidas se queda con las cuentas anteriores y el rango nuevo", async () => {
    const a = armar();
    await a.s.tick();
    a.conHistorial(() => Promise.reject(new Error("caído")));
    a.conRango(async () => null);
    a.pasar(120_000);
    await a.s.tick();
    expect(a.enviados[1]).toEqual(["superposicion-deadlock", { rango: null, victorias: 1, derrotas: 1 }]);
    a.pasar(30_000);
    await a.s.tick();
    expect(a.pedidos.historial).toBe(3);
  });

  it("la superposición lee cada envío tal como salió: sin rango todavía, sin rango, con rango y null", async () => {
    const a = armar({ abierto: [true, true, true, false] });
    a.conRango(() => Promise.reject(new Error("caído")));
    await a.s.tick();
    a.conRango(async () => null);
    a.pasar(30_000);
    await a.s.tick();
    a.conRango(async () => RANGO);
    a.pasar(120_000);
    await a.s.tick();
    a.pasar(30_000);
    await a.s.tick();
    const mandados = a.enviados.map((e) => (e as [string, unknown])[1]);
    expect(mandados).toEqual([{ victorias: 1, derrotas: 1 }, { rango: null, victorias: 1, derrotas: 1 }, { rango: RANGO, victorias: 1, derrotas: 1 }, null]);
    for (const p of mandados) expect(leerSesionDeadlock(JSON.parse(JSON.stringify(p)))).toEqual(p);
    expect("rango" in leerSesionDeadlock(mandados[0])!).toBe(false);
  });

  it("dos ticks encimados: el segundo no hace nada", async () => {
    const a = armar();
    const uno = a.s.tick();
    const dos = a.s.tick();
    await Promise.all([uno, dos]);
    expect(a.pedidos.rango).toBe(1);
    expect(a.enviados.length).toBe(1);
  });

  it("al pedido de la superposición reenvía lo guardado, también null", async () => {
    const a = armar({ abierto: [true, false] });
    const parar = a.s.iniciar();
    await new Promise((ok) => setTimeout(ok, 0));
    a.pedir();
    expect(a.enviados.at(-1)).toEqual(["superposicion-deadlock", { rango: RANGO, victorias: 1, derrotas: 1 }]);
    await a.s.tick();
    a.pedir();
    expect(a.enviados.slice(-2)).toEqual([
      ["superposicion-deadlock", null],
      ["superposicion-deadlock", null],
    ]);
    parar();
    a.pedir();
    expect(a.enviados.length).toBe(4);
  });
});
