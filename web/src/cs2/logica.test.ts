import { describe, expect, it } from "vitest";
import {
  agregarReciente,
  alternarOrden,
  antiguedad,
  banNuevo,
  candidatosBan,
  conteos,
  desdeFaceit,
  desdeLeetify,
  equiposDe,
  filtrarRanking,
  frescura,
  guardarPartida,
  ORDEN_INICIAL,
  panelTabQuerido,
  registroPartida,
  resultadoEquipo,
  revisarFicha,
  sospechosos,
  textoMarcador,
  textoMotivos,
  textoRating,
  ultimoReporte,
} from "./logica";
import { ficha } from "./fichas-de-prueba";
import type { JugadorPartida, Partida } from "../superposicion/eventos";
import type { BanGuardado, FilaRanking, JugadorGuardado, Reciente, PartidaGuardada } from "./tipos";

const AHORA = Date.parse("2026-12-19T12:00:00Z");
const DIA = 86400000;
const id = (n: number) => `765611980000000${String(n).padStart(2, "0")}`;
const YO = id(99);

const jugador = (n: number, extra: Partial<JugadorPartida> = {}): JugadorPartida => ({ steam64: id(n), ficha: null, error: null, ...extra });
const partida = (equipos: JugadorPartida[][], extra: Partial<Partida> = {}): Partida => ({
  fuente: "faceit",
  titulo: "FACEIT · mirage",
  equipos: equipos.map((jugadores, i) => ({ nombre: `Equipo ${i + 1}`, jugadores })),
  ...extra,
});

describe("ficha", () => {
  it.each([
    [{ ...ficha(id(1)) }, "ficha"],
    [{ ...ficha(id(1)), version: 2 }, "El servidor devolvió una ficha que no se pudo leer."],
    [{ ...ficha(id(1)), steam64: "12345678901234567" }, "El servidor devolvió una ficha que no se pudo leer."],
    [{ ...ficha(id(1)), steam64: 76561198000000001 }, "El servidor devolvió una ficha que no se pudo leer."],
    [{ error: "Perfil inexistente." }, "Perfil inexistente."],
    [{ error: {} }, "No se pudo armar la ficha."],
    [null, "El servidor devolvió una ficha que no se pudo leer."],
    ["texto", "El servidor devolvió una ficha que no se pudo leer."],
  ])("%j → %s", (valor, esperado) => {
    const r = revisarFicha(valor);
    expect("ficha" in r ? "ficha" : r.error).toBe(esperado);
  });

  it.each([
    [null, "Oculta"],
    [13, "1 año"],
    [25, "2 años"],
    [24, "2 años"],
    [12, "1 año"],
    [11, "11 meses"],
    [2, "2 meses"],
    [1, "1 mes"],
    [0, "1 mes"],
  ])("una cuenta de %s meses muestra %s", (meses, texto) => {
    const creada = meses === null ? null : Math.floor(AHORA / 1000 - meses * 30.44 * 86400 - 3600);
    expect(antiguedad(creada, AHORA)).toBe(texto);
  });

  it.each([
    [0.5, "recién"],
    [1, "hace 1 min"],
    [59.9, "hace 59 min"],
    [60, "hace 1 h"],
    [89, "hace 1 h"],
    [90, "hace 2 h"],
  ])("actualizada hace %s min: %s", (min, texto) => expect(frescura(AHORA - min * 60000, AHORA)).toBe(texto));

  it("los motivos van de más a menos, con su nombre", () => {
    expect(textoMotivos({ wallhack: 1, aimbot: 3, otro: 2, spinbot: 0 })).toBe("3 Aimbot · 2 Otro · 1 Wallhack");
    expect(textoMotivos({})).toBe("");
  });

  it.each([
    [0.2, "Hoy"],
    [1.5, "Ayer"],
    [2, "Hace 2 días"],
    [29, "Hace 29 días"],
  ])("último reporte hace %s días: %s", (dias, texto) => expect(ultimoReporte(new Date(AHORA - dias * DIA).toISOString(), AHORA)).toBe(texto));

  it("buscar dos veces al mismo deja una sola entrada, adelante; quedan 6", () => {
    let lista: Reciente[] = [1, 2, 3, 4, 5, 6].map((n) => ({ steam64: id(n), nombre: `j${n}`, avatar: null }));
    lista = agregarReciente(lista, { steam64: id(3), nombre: "nuevo nombre", avatar: null });
    expect(lista.map((r) => r.steam64)).toEqual([3, 1, 2, 4, 5, 6].map(id));
    expect(lista[0].nombre).toBe("nuevo nombre");
    lista = agregarReciente(lista, { steam64: id(7), nombre: "j7", avatar: null });
    expect(lista.map((r) => r.steam64)).toEqual([7, 3, 1, 2, 4, 5].map(id));
  });
});

describe("sospechosos", () => {
  it("2 reportes, confianza dudosa y VAC de hace 10 días dan los tres motivos, en ese orden", () => {
    const p = partida([[jugador(99)], [jugador(1, { ficha: ficha(id(1), { nivel: "dudoso", vac: 1, dias: 10 }), reportes: { total: 2, motivos: { aimbot: 2 }, mio: false, ultimo: "" } })]]);
    expect(sospechosos(p, YO)).toEqual([{ steam64: id(1), nombre: "jugador01", aliado: false, motivos: ["2 reportes", "Confianza dudosa", "VAC hace 10 días"] }]);
  });

  it.each([
    ["sin ban, con días en 0 como los da Steam", { vac: 0, juego: 0, dias: 0 }, []],
    ["sin ban y sin días", { vac: 0, juego: 0, dias: null }, []],
    ["ban de juego de hace 100 días", { juego: 1, dias: 100 }, ["Ban hace 100 días"]],
    ["VAC y de juego: cuenta como VAC", { vac: 1, juego: 1, dias: 5 }, ["VAC hace 5 días"]],
    ["VAC de hace 730 días", { vac: 1, dias: 730 }, ["VAC hace 730 días"]],
    ["VAC de hace 731 días", { vac: 1, dias: 731 }, []],
  ])("alerta de ban solo con ban: %s", (_n, cambios, motivos) => {
    const p = partida([[jugador(99)], [jugador(1, { ficha: ficha(id(1), cambios) })]]);
    expect(sospechosos(p, YO).flatMap((s) => s.motivos)).toEqual(motivos);
  });

  it("1 reporte no alcanza; el usuario nunca es sospechoso; sin ficha el nombre sale de la previa o «Jugador»", () => {
    const dos = { total: 2, motivos: {}, mio: false, ultimo: "" };
    const p = partida([
      [jugador(99, { reportes: dos }), jugador(2, { reportes: { ...dos, total: 1 } })],
      [jugador(3, { reportes: dos, previa: { nick: "nick3", nivel: 5 } }), jugador(4, { reportes: dos })],
    ]);
    expect(sospechosos(p, YO)).toEqual([
      { steam64: id(3), nombre: "nick3", aliado: false, motivos: ["2 reportes"] },
      { steam64: id(4), nombre: "Jugador", aliado: false, motivos: ["2 reportes"] },
    ]);
  });

  it("sin usuario conocido, los aliados son los del primer equipo", () => {
    const dudoso = { ficha: ficha(id(1), { nivel: "dudoso" }) };
    const p = partida([[jugador(1, dudoso)], [jugador(2, { ficha: ficha(id(2), { nivel: "dudoso" }) })]]);
    expect(sospechosos(p, null).map((s) => [s.steam64, s.aliado])).toEqual([
      [id(1), true],
      [id(2), false],
    ]);
    // With the user known, his team is the allied one, whichever it is.
    const q = partida([[jugador(1, dudoso)], [jugador(99), jugador(2, { ficha: ficha(id(2), { nivel: "dudoso" }) })]]);
    expect(sospechosos(q, YO).map((s) => [s.steam64, s.aliado])).toEqual([
      [id(1), false],
      [id(2), true],
    ]);
  });
});

describe("guardar partidas", () => {
  it("el registro deja afuera al usuario y toma nombre, confianza, reportes y bans de la ficha", () => {
    const p = partida([
      [jugador(99, { stats: { k: 20 } }), jugador(1, { ficha: ficha(id(1), { nivel: "dudoso", vac: 1, juego: 2 }), reportes: { total: 3, motivos: {}, mio: false, ultimo: "" } })],
      [jugador(2, { previa: { nick: "nick2", nivel: 3 } }), jugador(3)],
    ], { id: "leetify-1", fecha: AHORA - DIA, marcador: [13, 9] });
    const r = registroPartida(p, YO, AHORA)!;
    expect(r.jugadores).toEqual([
      { steam64: id(1), nombre: "jugador01", avatar: null, aliado: true, confianza: "dudoso", reportes: 3, bans: 3 },
      { steam64: id(2), nombre: "nick2", avatar: null, aliado: false, confianza: null, reportes: 0, bans: 0 },
      { steam64: id(3), nombre: id(3), avatar: null, aliado: false, confianza: null, reportes: 0, bans: 0 },
    ]);
    expect([r.id, r.fecha, r.marcador, r.propias]).toEqual(["leetify-1", AHORA - DIA, [13, 9], { k: 20 }]);
  });

  it("sin otros jugadores no se guarda nada; sin id ni fecha toma la hora", () => {
    expect(registroPartida(partida([[jugador(99)]]), YO, AHORA)).toBeNull();
    const r = registroPartida(partida([[jugador(1)]]), YO, AHORA)!;
    expect([r.id, r.fecha, "marcador" in r]).toEqual([String(AHORA), AHORA, false]);
  });

  const guardada = (idP: string, fecha: number, marcador?: [number, number]): PartidaGuardada => ({ id: idP, fuente: "premier", titulo: "Premier", fecha, jugadores: [], ...(marcador ? { marcador, propias: null } : {}) });

  it.each([
    ["con marcador no se pisa con la misma sin marcador", [guardada("a", 1, [13, 2])], guardada("a", 1), null],
    ["sin marcador se reemplaza por la que tiene", [guardada("a", 1)], guardada("a", 1, [13, 2]), ["a"]],
    ["sin marcador no se pisa con otra sin marcador", [guardada("a", 1)], guardada("a", 2), null],
    ["con marcador no se pisa con otra con marcador", [guardada("a", 1, [1, 13])], guardada("a", 1, [13, 1]), null],
    ["una nueva entra ordenada por fecha", [guardada("b", 30), guardada("c", 10)], guardada("a", 20), ["b", "a", "c"]],
  ])("%s", (_n, lista, nueva, ids) => {
    const r = guardarPartida(lista, nueva);
    expect(r && r.map((p) => p.id)).toEqual(ids);
  });

  it("quedan las 60 más nuevas", () => {
    const lista = Array.from({ length: 60 }, (_, i) => guardada(`p${i}`, 1000 - i));
    const r = guardarPartida(lista, guardada("nueva", 2000))!;
    expect(r.length).toBe(60);
    expect(r[0].id).toBe("nueva");
    expect(r.some((p) => p.id === "p59")).toBe(false);
  });
});

describe("revisión de bans", () => {
  const jg = (n: number, bans = 0): JugadorGuardado => ({ steam64: id(n), nombre: `j${n}`, avatar: null, aliado: false, confianza: null, reportes: 0, bans });
  const p = (idP: string, fecha: number, jugadores: JugadorGuardado[], fuente: PartidaGuardada["fuente"] = "premier"): PartidaGuardada => ({ id: idP, fuente, titulo: "", fecha, jugadores });

  it("cada jugador va con la primera partida de los últimos 90 días; ni la fuente de prueba ni los ya baneados", () => {
    const partidas = [p("nueva", AHORA - DIA, [jg(1), jg(2)]), p("vieja", AHORA - 10 * DIA, [jg(1), jg(3)]), p("antigua", AHORA - 91 * DIA, [jg(4)]), p("prueba", AHORA, [jg(5)], "prueba")];
    const bans: BanGuardado[] = [{ steam64: id(3), nombre: "", avatar: null, vac: true, fecha: 0, partida: "vieja", detectado: 0, visto: true }];
    const c = candidatosBan(partidas, bans, AHORA);
    expect([...c.entries()].map(([k, v]) => [k, v.partida.id])).toEqual([
      [id(1), "vieja"],
      [id(2), "nueva"],
    ]);
  });

  it.each([
    ["ban de hace 400 días a alguien de hoy: no es nuevo", 0, { vac: 1, juego: 0, dias: 400 }, null],
    ["ban de hoy a alguien de ayer: nuevo", 0, { vac: 1, juego: 0, dias: 0 }, { vac: true, fecha: AHORA }],
    ["ban estimado un día antes de la partida: entra por el margen", 0, { vac: 0, juego: 1, dias: 2 }, { vac: false, fecha: AHORA - DIA }],
    ["ban estimado dos días antes: no", 0, { vac: 0, juego: 1, dias: 3 }, null],
    ["ya tenía ese ban en la partida: no", 1, { vac: 1, juego: 0, dias: 0 }, null],
    ["tenía uno y ahora tiene dos: nuevo", 1, { vac: 1, juego: 1, dias: 0 }, { vac: true, fecha: AHORA }],
  ])("%s", (_n, bansAntes, respuesta, esperado) => {
    const partidaDe = p("x", AHORA - DIA, [jg(1, bansAntes)]);
    const r = banNuevo({ partida: partidaDe, jugador: partidaDe.jugadores[0] }, respuesta, AHORA);
    expect(r && { vac: r.vac, fecha: r.fecha }).toEqual(esperado);
    if (r) expect(r).toMatchObject({ steam64: id(1), partida: "x", detectado: AHORA, visto: false });
  });

  it("conteos de Mis partidas: seguidos sin la prueba, sospechosos distintos", () => {
    const x = { ...jg(1), reportes: 2 };
    const partidas = [p("a", 1, [x, jg(2)]), p("b", 2, [x, { ...jg(3), confianza: "dudoso" }]), p("c", 3, [jg(4)], "prueba")];
    expect(conteos(partidas, [])).toEqual({ seguidos: 3, sospechosos: 2, baneados: 0 });
  });
});

describe("marcador y equipos", () => {
  it.each([
    [[13, 9], "Victoria 13-9", "Ganó", "Perdió"],
    [[9, 13], "Derrota 9-13", "Perdió", "Ganó"],
    [[12, 12], "Empate 12-12", null, null],
  ] as const)("%j", (m, texto, propio, ajeno) => {
    expect(textoMarcador([...m])).toBe(texto);
    expect(resultadoEquipo([...m], true)).toBe(propio);
    expect(resultadoEquipo([...m], false)).toBe(ajeno);
  });

  it("con marcador el usuario entra como «Vos», cada lista por kills y sin stats al final; MVP por rating", () => {
    const j = (n: number, aliado: boolean, k?: number, rating?: number) => ({ steam64: id(n), nombre: `j${n}`, avatar: null, aliado, confianza: null, reportes: 0, bans: 0, ...(k !== undefined ? { stats: { k, rating } } : {}) });
    const r = equiposDe({ id: "a", fuente: "premier", titulo: "", fecha: 1, jugadores: [j(1, true, 10, 0.01), j(2, true), j(3, false, 5, 0.02), j(4, false, 30, 0.05)], marcador: [13, 5], propias: { k: 20, rating: 0.03 } });
    expect(r.aliados.map((f) => f.nombre)).toEqual(["Vos", "j1", "j2"]);
    expect(r.rivales.map((f) => f.nombre)).toEqual(["j4", "j3"]);
    expect(r.mvp).toBe(id(4));
    const sinMarcador = equiposDe({ id: "b", fuente: "faceit", titulo: "", fecha: 1, jugadores: [j(1, true)] });
    expect(sinMarcador.aliados.map((f) => f.nombre)).toEqual(["j1"]);
  });

  it.each([
    [0.0312, "+3,12"],
    [-0.015, "−1,50"],
    [0, "+0,00"],
    [null, "–"],
  ])("rating %s → %s", (r, t) => expect(textoRating(r)).toBe(t));
});

describe("ranking", () => {
  const fila = (n: number, total: number, ultimoDias: number, extra: Partial<FilaRanking> = {}): FilaRanking => ({
    steam64: id(n),
    nombre: `jugador ${n}`,
    avatar: null,
    bans: 0,
    total,
    motivos: {},
    mio: false,
    ultimo: new Date(AHORA - ultimoDias * DIA).toISOString(),
    ...extra,
  });

  it("con totales 5, 5 y 3, los dos cinco van por el último reporte, el más nuevo primero", () => {
    const filas = [fila(1, 5, 10), fila(2, 3, 0), fila(3, 5, 1)];
    expect(filtrarRanking(filas, "", "todos", ORDEN_INICIAL).map((f) => f.steam64)).toEqual([3, 1, 2].map(id));
  });

  it("filtra por búsqueda y estado, y la posición es la del ranking", () => {
    const filas = [fila(1, 9, 1, { bans: 2, nombre: "Ñoño" }), fila(2, 5, 1, { mio: true }), fila(3, 3, 1, { nombre: null })];
    const ids = (b: string, e: Parameters<typeof filtrarRanking>[2]) => filtrarRanking(filas, b, e, ORDEN_INICIAL).map((f) => [f.posicion, f.steam64]);
    expect(ids(" ÑOÑO ", "todos")).toEqual([[1, id(1)]]);
    expect(ids(id(3).slice(5), "todos")).toEqual([[3, id(3)]]);
    expect(ids("", "conBan")).toEqual([[1, id(1)]]);
    expect(ids("", "sinBan")).toEqual([[2, id(2)], [3, id(3)]]);
    expect(ids("", "mios")).toEqual([[2, id(2)]]);
  });

  it("ordena por jugador con colación española, y alterna la columna", () => {
    const filas = [fila(1, 1, 1, { nombre: "zeta" }), fila(2, 1, 1, { nombre: "Ángel" }), fila(3, 1, 1, { nombre: "beto" })];
    const porJugador = alternarOrden(ORDEN_INICIAL, "jugador");
    expect(porJugador).toEqual({ columna: "jugador", descendente: false });
    expect(filtrarRanking(filas, "", "todos", porJugador).map((f) => f.nombre)).toEqual(["Ángel", "beto", "zeta"]);
    expect(alternarOrden(porJugador, "jugador")).toEqual({ columna: "jugador", descendente: true });
    expect(alternarOrden(porJugador, "ultimo")).toEqual({ columna: "ultimo", descendente: true });
  });
});

describe("partida en vivo", () => {
  it.each([
    [{ activo: true, juegos: [{ proceso: "cs2", activo: true }] }, true],
    [{ activo: true, juegos: [{ proceso: "CS2", activo: true, panelTab: true }] }, true],
    [{ activo: true, juegos: [{ proceso: "cs2", activo: true, panelTab: false }] }, false],
    [{ activo: true, juegos: [{ proceso: "cs2", activo: false }] }, false],
    [{ activo: false, juegos: [{ proceso: "cs2", activo: true }] }, false],
    [{ activo: true, juegos: [{ proceso: "deadlock", activo: true }] }, false],
    [null, false],
  ])("panel TAB con %j: %s", (config, esperado) => expect(panelTabQuerido(config)).toBe(esperado));

  it("con el usuario en el segundo equipo, los equipos se invierten; el título va sin «de_»", () => {
    const r = desdeFaceit({ id: "m", mapa: "de_mirage", equipos: [{ nombre: "A", jugadores: [{ steam64: id(1), nick: "a", nivel: 3 }] }, { nombre: "B", jugadores: [{ steam64: YO, nick: "yo", nivel: 10 }] }] }, YO);
    expect(r.titulo).toBe("FACEIT · mirage");
    expect(r.equipos.map((e) => e.nombre)).toEqual(["B", "A"]);
    expect(r.equipos[0].jugadores[0].previa).toEqual({ nick: "yo", nivel: 10 });
    const sinMapa = desdeFaceit({ id: "m", mapa: null, equipos: [{ nombre: "A", jugadores: [{ steam64: YO, nick: null, nivel: null }] }, { nombre: "B", jugadores: [] }] }, YO);
    expect([sinMapa.titulo, sinMapa.equipos[0].nombre]).toEqual(["FACEIT", "A"]);
  });

  it("una partida de Leetify toma tipo, título, id, fecha y acepta jugadores como texto u objeto", () => {
    const p = desdeLeetify({ id: "9", tipo: "competitivo", mapa: "de_nuke", terminada: "2026-12-10T20:00:00Z", marcador: [13, 4], equipos: [{ nombre: "T", jugadores: [id(1), { steam64: id(2), nick: "dos", stats: { k: 3 } }, "malo"] }] });
    expect([p.fuente, p.titulo, p.id, p.fecha, p.marcador]).toEqual(["competitivo", "Competitivo · nuke", "leetify-9", Date.parse("2026-12-10T20:00:00Z"), [13, 4]]);
    expect(p.equipos[0].jugadores).toEqual([
      { steam64: id(1), ficha: null, error: null },
      { steam64: id(2), ficha: null, error: null, previa: { nick: "dos", nivel: null }, stats: { k: 3 } },
    ]);
  });
});
