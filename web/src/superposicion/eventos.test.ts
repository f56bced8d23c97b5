// The overlay's readers against payloads of another shape: what cannot be
// drawn reads as nothing, and what is kept always has the type the panels
// expect (the senders' own payloads are read back in their tests).
import { describe, expect, it } from "vitest";
import { leerAlerta, leerCounters, leerFicha, leerPartida, leerSesionDeadlock } from "./eventos";

const S = "76561198000000001";
const ficha = (cambios: Record<string, unknown> = {}) => ({ version: 1, steam64: S, nombre: "ana", confianza: { puntaje: 70, nivel: "normal" }, steam: { vac: 0, juego: 0 }, ...cambios });

describe("ficha en la partida", () => {
  it.each([
    ["otra versión", { version: 2 }],
    ["sin SteamID64", { steam64: "123" }],
    ["nivel de confianza desconocido", { confianza: { puntaje: 70, nivel: "rarísimo" } }],
    ["puntaje que no es número", { confianza: { puntaje: "70", nivel: "normal" } }],
    ["sin bloque de Steam", { steam: null }],
  ])("%s: no se lee", (_n, cambios) => {
    expect(leerFicha(ficha(cambios))).toBeNull();
  });

  it("lo que falta toma su valor vacío y lo que viene de otro tipo no pasa", () => {
    const f = leerFicha(
      ficha({
        nombre: 5,
        avatar: 3,
        confianza: { puntaje: 10, nivel: "dudoso", motivos: "x", anomalias: { "faceit.kd": null, "leetify.aim": { nivel: "rara" }, "leetify.kd": { nivel: "otra" } } },
        steam: { vac: "1", diasUltimoBan: 12 },
        faceit: { partidas: "20", recientes: 4 },
        leetify: "no",
      }),
    )!;
    expect(f.nombre).toBe(S);
    expect(f.avatar).toBeNull();
    expect(f.confianza).toEqual({ puntaje: 10, nivel: "dudoso", motivos: [], anomalias: { "leetify.aim": { nivel: "rara", detalle: "" } } });
    expect(f.steam).toMatchObject({ vac: 0, juego: 0, diasUltimoBan: 12, amigos: null });
    expect(f.faceit).toMatchObject({ partidas: 0, recientes: null, nickname: null });
    expect(f.leetify).toBeNull();
  });
});

describe("partida", () => {
  it.each([
    ["nada", null],
    ["sin equipos", { fuente: "faceit", titulo: "FACEIT" }],
    ["de una fuente desconocida", { fuente: "otra", titulo: "X", equipos: [] }],
  ])("%s: no hay partida", (_n, v) => {
    expect(leerPartida(v)).toBeNull();
  });

  it("jugadores sin SteamID64 se descartan; una ficha ilegible queda como no cargada; reportes y marcador se leen con su tipo", () => {
    const p = leerPartida({
      fuente: "prueba",
      titulo: 7,
      marcador: [13, "x"],
      equipos: [
        {
          nombre: "A",
          jugadores: [
            { steam64: 1 },
            { steam64: S, ficha: ficha({ version: 9 }), error: null, reportes: { total: "3", motivos: { aimbot: 2, inventado: 4, wallhack: "1" } } },
            { steam64: "76561198000000002", ficha: null, error: 4, previa: { nick: 3, nivel: "10" }, stats: { k: 20, d: "x", extra: 1 } },
          ],
        },
        "equipo",
      ],
    })!;
    expect(p.titulo).toBe("");
    expect(p.marcador).toBeNull();
    expect(p.equipos).toHaveLength(1);
    expect(p.equipos[0].jugadores).toEqual([
      { steam64: S, ficha: null, error: null, reportes: { total: 0, motivos: { aimbot: 2 }, mio: false, ultimo: "" } },
      { steam64: "76561198000000002", ficha: null, error: null, previa: { nick: null, nivel: null }, stats: { k: 20, d: null } },
    ]);
  });
});

describe("alerta, sesión y counters", () => {
  it("alerta: solo objetos, con nombre y motivos de texto", () => {
    expect(leerAlerta({ steam64: S })).toEqual([]);
    expect(leerAlerta([null, { steam64: S, aliado: "sí", motivos: ["2 reportes", 3] }])).toEqual([{ steam64: S, nombre: "Jugador", aliado: false, motivos: ["2 reportes"] }]);
  });

  it("sesión: null o ilegible es Deadlock cerrado; un rango ilegible se lee como sin rango", () => {
    expect(leerSesionDeadlock(null)).toBeNull();
    expect(leerSesionDeadlock([1, 2])).toBeNull();
    expect(leerSesionDeadlock({ victorias: "2", rango: "x" })).toEqual({ victorias: 0, derrotas: 0, rango: null });
  });

  it("counters: sin rivales no hay panel; ítems y héroes de otro tipo no pasan", () => {
    expect(leerCounters({ rivales: [], equipo: [] })).toBeNull();
    expect(leerCounters({ rivales: [null, 3] })).toBeNull();
    const c = leerCounters({
      linea: "4",
      rivales: [{ id: 2, nombre: "Haze", icono: 5, items: [null, { id: 10, nombre: "Bala", ranura: "weapon", costo: "500" }], counters: [{ id: 3, nombre: "Lash" }, "x"], cargando: "sí" }],
      equipo: "todos",
      error: 1,
    })!;
    expect(c).toEqual({
      heroe: null,
      linea: null,
      rivales: [
        {
          id: 2,
          nombre: "Haze",
          icono: null,
          linea: null,
          enTuLinea: false,
          items: [{ id: 10, nombre: "Bala", imagen: null, ranura: "weapon", costo: 0, ventaja: 0 }],
          counters: [{ id: 3, nombre: "Lash", icono: null, winrate: 0 }],
          tuWinrate: null,
          cargando: false,
        },
      ],
      equipo: [],
      error: null,
    });
  });
});
