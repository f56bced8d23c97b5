import { describe, expect, it } from "vitest";
import { ficha } from "./fichas-de-prueba";
import { CLAVES, crearRastreo, type Dependencias, type RespuestaFuncion } from "./rastreo";
import { leerAlerta, leerPartida, type Partida, type Reportes, type Sospechoso } from "../superposicion/eventos";
import type { BanGuardado, PartidaGuardada } from "./tipos";

const AHORA = Date.parse("2026-12-19T12:00:00Z");
const DIA = 86400000;
const id = (n: number) => `765611980000000${String(n).padStart(2, "0")}`;
const YO = id(99);

// A window-less world: hosted functions answered by `funciones`, reports by
// `reportes`, storage in a map, events recorded, timers by hand.
function mundo(opciones: {
  funciones?: Record<string, (cuerpo: Record<string, unknown>) => Promise<RespuestaFuncion> | RespuestaFuncion>;
  reportes?: Record<string, Reportes>;
  cs2?: boolean;
  yo?: string | null;
  config?: unknown;
  almacen?: Record<string, unknown>;
} = {}) {
  const almacen = new Map(Object.entries(opciones.almacen ?? {}));
  const emitidos: { ventana: string; evento: string; payload: unknown }[] = [];
  const llamadas: { nombre: string; cuerpo: Record<string, unknown> }[] = [];
  const escuchas = new Map<string, (p: unknown) => void>();
  const timers: { f: () => void; ms: number; parado: boolean }[] = [];
  const estado = { ahora: AHORA, cs2: opciones.cs2 ?? true, yo: opciones.yo === undefined ? YO : opciones.yo, config: opciones.config ?? { activo: true, juegos: [{ proceso: "cs2", activo: true }] } };
  const dep: Dependencias = {
    funcion: async (nombre, cuerpo) => {
      llamadas.push({ nombre, cuerpo });
      const f = opciones.funciones?.[nombre];
      if (f) return f(cuerpo);
      if (nombre === "ficha-jugador") return { ok: true, datos: ficha(cuerpo.steam as string) };
      return { ok: false, error: null };
    },
    rpc: async (nombre, args) => {
      llamadas.push({ nombre, cuerpo: args });
      const ids = args.p_steam64s as string[];
      return { data: Object.fromEntries(ids.filter((i) => opciones.reportes?.[i]).map((i) => [i, opciones.reportes![i]])), error: null };
    },
    haySesion: async () => true,
    cs2Abierto: async () => estado.cs2,
    steamCuenta: async () => estado.yo,
    superposicionLeer: async () => estado.config,
    emitir: async (ventana, evento, payload) => {
      emitidos.push({ ventana, evento, payload });
    },
    escuchar: async (evento, f) => {
      escuchas.set(evento, f);
      return () => escuchas.delete(evento);
    },
    ahora: () => estado.ahora,
    leer: <T,>(clave: string, porDefecto: T) => (almacen.has(clave) ? (structuredClone(almacen.get(clave)) as T) : porDefecto),
    escribir: (clave, valor) => void almacen.set(clave, structuredClone(valor)),
    cadaTanto: (f, ms) => {
      const t = { f, ms, parado: false };
      timers.push(t);
      return () => (t.parado = true);
    },
  };
  const rastreo = crearRastreo(dep);
  const eventos = (nombre: string) => emitidos.filter((e) => e.evento === nombre).map((e) => e.payload);
  return { rastreo, almacen, emitidos, eventos, llamadas, escuchas, timers, estado };
}

const esperar = () => new Promise((r) => setTimeout(r, 0));
async function hasta(cond: () => boolean) {
  for (let i = 0; i < 200 && !cond(); i++) await esperar();
  expect(cond()).toBe(true);
}

const partidaFaceit = (idP: string, equipos: string[][]) => ({
  ok: true as const,
  datos: { partida: { id: idP, mapa: "de_inferno", equipos: equipos.map((ids, i) => ({ nombre: `team${i}`, jugadores: ids.map((s) => ({ steam64: s, nick: `n${s.slice(-2)}`, nivel: 5 })) })) } },
});

describe("partida actual", () => {
  it("se publica vacía, después con cada ficha, y avisa al completarse", async () => {
    const m = mundo();
    const completadas: Partida[] = [];
    m.rastreo.alCompletar((p) => completadas.push(p));
    await m.rastreo.establecer("prueba", "Prueba", [{ nombre: "Equipo 1", jugadores: [{ steam64: id(1), ficha: null, error: null }, { steam64: id(2), ficha: null, error: null }] }]);
    const publicadas = m.eventos("superposicion-partida") as Partida[];
    expect(publicadas[0].equipos[0].jugadores.every((j) => j.ficha === null)).toBe(true);
    expect(publicadas.at(-1)!.equipos[0].jugadores.every((j) => j.ficha !== null)).toBe(true);
    expect(m.emitidos.every((e) => e.ventana === "superposicion")).toBe(true);
    expect(completadas).toHaveLength(1);
  });

  it("una ficha que llega tarde de una partida vieja no toca la nueva", async () => {
    let soltar!: () => void;
    const demorada = new Promise<void>((r) => (soltar = r));
    const m = mundo({
      funciones: {
        "ficha-jugador": async (c) => {
          if (c.steam === id(1)) await demorada;
          return { ok: true, datos: ficha(c.steam as string) };
        },
      },
    });
    const completadas: Partida[] = [];
    m.rastreo.alCompletar((p) => completadas.push(p));
    const vieja = m.rastreo.establecer("prueba", "Vieja", [{ nombre: "E", jugadores: [{ steam64: id(1), ficha: null, error: null }] }]);
    await m.rastreo.establecer("prueba", "Nueva", [{ nombre: "E", jugadores: [{ steam64: id(2), ficha: null, error: null }] }]);
    soltar();
    await vieja;
    expect(m.rastreo.actual()!.titulo).toBe("Nueva");
    expect(m.rastreo.actual()!.equipos[0].jugadores.map((j) => j.steam64)).toEqual([id(2)]);
    expect(completadas.map((p) => p.titulo)).toEqual(["Nueva"]);
  });

  it("una ficha que falla queda con su texto de error; limpiar corta el llenado", async () => {
    const m = mundo({ funciones: { "ficha-jugador": (c) => (c.steam === id(1) ? { ok: false, error: "Perfil privado de más." } : { ok: false, error: null }) } });
    await m.rastreo.establecer("prueba", "P", [{ nombre: "E", jugadores: [{ steam64: id(1), ficha: null, error: null }, { steam64: id(2), ficha: null, error: null }] }]);
    expect(m.rastreo.actual()!.equipos[0].jugadores.map((j) => j.error)).toEqual(["Perfil privado de más.", "No se pudo armar la ficha. Revisá la conexión y reintentá."]);
    m.rastreo.limpiar();
    expect(m.rastreo.actual()).toBeNull();
    expect(m.eventos("superposicion-partida").at(-1)).toBeNull();
  });

  it("la ventana de la superposición pide la partida y se la vuelve a mandar", async () => {
    const m = mundo({ cs2: false });
    const parar = m.rastreo.arrancar();
    await esperar();
    const antes = m.eventos("superposicion-partida").length;
    m.escuchas.get("superposicion-pedir-partida")!(null);
    expect(m.eventos("superposicion-partida").length).toBe(antes + 1);
    parar();
    expect(m.escuchas.has("superposicion-pedir-partida")).toBe(false);
    expect(m.timers.map((t) => [t.ms, t.parado])).toEqual([
      [20000, true],
      [300000, true],
      [3600000, true],
    ]);
  });
});

describe("FACEIT en vivo", () => {
  it("con el usuario en el segundo equipo se muestra invertida; la misma partida no se vuelve a armar", async () => {
    const m = mundo({ funciones: { "faceit-partida": () => partidaFaceit("f1", [[id(1)], [YO, id(2)]]) } });
    await m.rastreo.pasoFaceit();
    await hasta(() => m.rastreo.actual()?.equipos.every((e) => e.jugadores.every((j) => j.ficha)) ?? false);
    expect(m.rastreo.actual()!.titulo).toBe("FACEIT · inferno");
    expect(m.rastreo.actual()!.equipos.map((e) => e.nombre)).toEqual(["team1", "team0"]);
    expect(m.rastreo.actual()!.id).toBe("faceit-f1");
    const fichas = m.llamadas.filter((l) => l.nombre === "ficha-jugador").length;
    await m.rastreo.pasoFaceit();
    await esperar();
    expect(m.llamadas.filter((l) => l.nombre === "ficha-jugador").length).toBe(fichas);
  });

  it("sin partida después de una de FACEIT se limpia; una de prueba solo la saca el usuario", async () => {
    let respuesta: RespuestaFuncion = partidaFaceit("f1", [[YO], [id(1)]]);
    const m = mundo({ funciones: { "faceit-partida": () => respuesta } });
    await m.rastreo.pasoFaceit();
    await hasta(() => m.rastreo.actual()?.fuente === "faceit");
    respuesta = { ok: true, datos: { partida: null } };
    await m.rastreo.pasoFaceit();
    expect(m.rastreo.actual()).toBeNull();
    await m.rastreo.establecer("prueba", "Prueba", [{ nombre: "Equipo 1", jugadores: [{ steam64: id(3), ficha: null, error: null }] }]);
    await m.rastreo.pasoFaceit();
    expect(m.rastreo.actual()!.fuente).toBe("prueba");
  });

  it.each([
    ["CS2 cerrado", { cs2: false }],
    ["superposición apagada", { config: { activo: false, juegos: [{ proceso: "cs2", activo: true }] } }],
    ["sin cuenta de Steam", { yo: null }],
  ])("%s: no consulta FACEIT", async (_n, o) => {
    const m = mundo(o);
    await m.rastreo.pasoFaceit();
    expect(m.llamadas.some((l) => l.nombre === "faceit-partida")).toBe(false);
  });

  it("un error de FACEIT no cambia la partida mostrada", async () => {
    let respuesta: RespuestaFuncion = partidaFaceit("f1", [[YO], [id(1)]]);
    const m = mundo({ funciones: { "faceit-partida": () => respuesta } });
    await m.rastreo.pasoFaceit();
    await hasta(() => m.rastreo.actual() !== null);
    respuesta = { ok: false, error: "FACEIT caído" };
    await m.rastreo.pasoFaceit();
    respuesta = { ok: true, datos: { error: "Cuota agotada" } };
    await m.rastreo.pasoFaceit();
    expect(m.rastreo.actual()?.fuente).toBe("faceit");
  });
});

describe("al terminar una partida", () => {
  it("la guarda sin el usuario y alerta a la superposición por los sospechosos", async () => {
    const m = mundo({
      reportes: { [id(2)]: { total: 2, motivos: { aimbot: 2 }, mio: false, ultimo: "" } },
      funciones: { "ficha-jugador": (c) => ({ ok: true, datos: ficha(c.steam as string, c.steam === id(1) ? { vac: 1, dias: 10 } : {}) }) },
    });
    m.rastreo.arrancar();
    await m.rastreo.establecer("faceit", "FACEIT", [
      { nombre: "A", jugadores: [{ steam64: YO, ficha: null, error: null }, { steam64: id(1), ficha: null, error: null }] },
      { nombre: "B", jugadores: [{ steam64: id(2), ficha: null, error: null }, { steam64: id(3), ficha: null, error: null }] },
    ]);
    await hasta(() => m.eventos("superposicion-alerta").length > 0);
    expect(m.eventos("superposicion-alerta")[0]).toEqual([
      { steam64: id(1), nombre: "jugador01", aliado: true, motivos: ["VAC hace 10 días"] },
      { steam64: id(2), nombre: "jugador02", aliado: false, motivos: ["2 reportes"] },
    ]);
    const guardadas = m.almacen.get(CLAVES.partidas) as PartidaGuardada[];
    expect(guardadas[0].jugadores.map((j) => j.steam64)).toEqual([id(1), id(2), id(3)]);
  });

  it("la superposición lee cada partida y cada alerta enviadas tal como salieron", async () => {
    const sinNick = { ok: true as const, datos: { partida: { id: "f9", mapa: "de_nuke", equipos: [
      { nombre: "A", jugadores: [{ steam64: YO, nick: "yo", nivel: 10 }, { steam64: id(1), nick: null, nivel: null }] },
      { nombre: "B", jugadores: [{ steam64: id(2), nick: "dos", nivel: 3 }, { steam64: id(3), nick: "tres", nivel: 8 }] },
    ] } } };
    const m = mundo({
      reportes: { [id(2)]: { total: 3, motivos: { aimbot: 2, wallhack: 1 }, mio: true, ultimo: "2026-12-18T10:00:00Z" } },
      funciones: {
        "faceit-partida": () => sinNick,
        "ficha-jugador": (c) =>
          c.steam === id(3)
            ? { ok: false, error: "Perfil privado de más." }
            : { ok: true, datos: ficha(c.steam as string, c.steam === id(2) ? { nivel: "dudoso", vac: 1, dias: 5 } : {}) },
      },
    });
    m.rastreo.arrancar();
    await hasta(() => m.eventos("superposicion-alerta").length > 0);
    const partidas = m.eventos("superposicion-partida") as (Partida | null)[];
    const ultima = partidas.at(-1)!;
    expect(ultima.equipos[0].jugadores[1].previa).toEqual({ nick: null, nivel: null });
    expect(ultima.equipos[1].jugadores.map((j) => [j.ficha !== null, j.error, j.reportes?.total])).toEqual([
      [true, null, 3],
      [false, "Perfil privado de más.", undefined],
    ]);
    for (const p of partidas) expect(leerPartida(JSON.parse(JSON.stringify(p)))).toEqual(p);
    const alertas = m.eventos("superposicion-alerta") as Sospechoso[][];
    expect(alertas[0].map((x) => x.motivos)).toEqual([["3 reportes", "Confianza dudosa", "VAC hace 5 días"]]);
    for (const l of alertas) expect(leerAlerta(JSON.parse(JSON.stringify(l)))).toEqual(l);
  });

  it("sin nadie con ban, reportes ni confianza dudosa no hay alerta", async () => {
    const m = mundo({ funciones: { "ficha-jugador": (c) => ({ ok: true, datos: { ...ficha(c.steam as string), steam: { ...ficha(c.steam as string).steam, diasUltimoBan: 0 } } }) } });
    m.rastreo.arrancar();
    await m.rastreo.establecer("faceit", "FACEIT", [{ nombre: "A", jugadores: [{ steam64: YO, ficha: null, error: null }] }, { nombre: "B", jugadores: [{ steam64: id(1), ficha: null, error: null }] }]);
    await hasta(() => m.almacen.has(CLAVES.partidas));
    expect(m.eventos("superposicion-alerta")).toEqual([]);
  });
});

describe("Leetify", () => {
  const respuesta = (partidas: unknown[]) => () => ({ ok: true as const, datos: { partidas } });
  const premier = (idP: string, terminada: string, marcador: [number, number] | null) => ({
    id: idP,
    tipo: "premier",
    mapa: "de_ancient",
    terminada,
    marcador,
    equipos: [
      { nombre: "Tu equipo", jugadores: [{ steam64: YO, nick: "yo", stats: { k: 20 } }, id(1)] },
      { nombre: "Rivales", jugadores: [id(2)] },
    ],
  });

  it("importa de la más vieja a la más nueva, guarda cada una y recuerda hasta cuándo", async () => {
    const m = mundo({ funciones: { "leetify-partidas": respuesta([premier("b", "2026-12-18T10:00:00Z", [13, 7]), premier("a", "2026-12-17T10:00:00Z", [5, 13])]) } });
    m.rastreo.arrancar();
    await hasta(() => ((m.almacen.get(CLAVES.partidas) as PartidaGuardada[] | undefined)?.length ?? 0) === 2);
    const guardadas = m.almacen.get(CLAVES.partidas) as PartidaGuardada[];
    expect(guardadas.map((p) => [p.id, p.titulo, p.marcador, p.propias])).toEqual([
      ["leetify-b", "Premier · ancient", [13, 7], { k: 20 }],
      ["leetify-a", "Premier · ancient", [5, 13], { k: 20 }],
    ]);
    await hasta(() => m.almacen.get(CLAVES.leetifyHasta) === Date.parse("2026-12-18T10:00:00Z"));
    expect(m.llamadas.find((l) => l.nombre === "leetify-partidas")!.cuerpo).toEqual({ steam: YO, desde: AHORA - 7 * DIA });
    expect(m.eventos("superposicion-alerta")).toEqual([]);
  });

  it("después de la primera vuelta solo consulta si CS2 corrió en la última hora", async () => {
    const m = mundo({ cs2: false, funciones: { "leetify-partidas": respuesta([]) } });
    await m.rastreo.pasoLeetify();
    await m.rastreo.pasoLeetify();
    expect(m.llamadas.filter((l) => l.nombre === "leetify-partidas")).toHaveLength(1);
    m.estado.cs2 = true;
    await m.rastreo.pasoLeetify();
    m.estado.cs2 = false;
    m.estado.ahora += 59 * 60000;
    await m.rastreo.pasoLeetify();
    m.estado.ahora += 2 * 60000;
    await m.rastreo.pasoLeetify();
    expect(m.llamadas.filter((l) => l.nombre === "leetify-partidas")).toHaveLength(3);
  });
});

describe("revisión de bans", () => {
  const guardada = (idP: string, fecha: number, ids: string[], fuente: PartidaGuardada["fuente"] = "premier"): PartidaGuardada => ({
    id: idP,
    fuente,
    titulo: "",
    fecha,
    jugadores: ids.map((s) => ({ steam64: s, nombre: `j${s.slice(-3)}`, avatar: null, aliado: false, confianza: null, reportes: 0, bans: 0 })),
  });

  it("pregunta de a 100, guarda los nuevos primero y la hora de la revisión", async () => {
    const muchos = Array.from({ length: 150 }, (_, i) => `76561198000001${String(i).padStart(3, "0")}`);
    const viejo: BanGuardado = { steam64: id(50), nombre: "viejo", avatar: null, vac: true, fecha: 1, partida: "x", detectado: 1, visto: true };
    const m = mundo({
      almacen: { [CLAVES.partidas]: [guardada("a", AHORA - DIA, muchos), guardada("p", AHORA, [id(7)], "prueba")], [CLAVES.bans]: [viejo] },
      funciones: {
        bans: (c) => {
          const ids = c.steam64s as string[];
          return { ok: true, datos: { bans: Object.fromEntries(ids.map((s) => [s, s === muchos[120] ? { vac: 1, juego: 0, dias: 0 } : { vac: 0, juego: 0, dias: 0 }])) } };
        },
      },
    });
    expect(await m.rastreo.revisarBans()).toBe(1);
    const pedidos = m.llamadas.filter((l) => l.nombre === "bans").map((l) => (l.cuerpo.steam64s as string[]).length);
    expect(pedidos).toEqual([100, 50]);
    expect(m.llamadas.some((l) => (l.cuerpo.steam64s as string[] | undefined)?.includes(id(7)))).toBe(false);
    const bans = m.almacen.get(CLAVES.bans) as BanGuardado[];
    expect(bans.map((b) => b.steam64)).toEqual([muchos[120], id(50)]);
    expect(m.almacen.get(CLAVES.ultima)).toBe(AHORA);
  });

  it.each([
    ["el texto del servicio", { ok: false, error: "Steam no responde." } as RespuestaFuncion, "Steam no responde."],
    ["sin bans en la respuesta", { ok: true, datos: { error: "Cuota agotada." } } as RespuestaFuncion, "Cuota agotada."],
    ["sin texto", { ok: false, error: null } as RespuestaFuncion, "No se pudieron revisar los bans. Reintentá en un rato."],
  ])("una falla lleva %s y no guarda nada", async (_n, r, texto) => {
    const m = mundo({ almacen: { [CLAVES.partidas]: [guardada("a", AHORA - DIA, [id(1)])] }, funciones: { bans: () => r } });
    await expect(m.rastreo.revisarBans()).rejects.toThrow(texto);
    expect(m.almacen.has(CLAVES.ultima)).toBe(false);
    expect(m.almacen.has(CLAVES.bans)).toBe(false);
  });

  it("la revisión automática corre con partidas y sin revisión en las últimas 6 horas", async () => {
    const casos: [Record<string, unknown>, boolean][] = [
      [{}, false],
      [{ [CLAVES.partidas]: [guardada("a", AHORA - DIA, [id(1)])] }, true],
      [{ [CLAVES.partidas]: [guardada("a", AHORA - DIA, [id(1)])], [CLAVES.ultima]: AHORA - 5 * 3600000 }, false],
      [{ [CLAVES.partidas]: [guardada("a", AHORA - DIA, [id(1)])], [CLAVES.ultima]: AHORA - 7 * 3600000 }, true],
    ];
    for (const [almacen, corre] of casos) {
      const m = mundo({ cs2: false, almacen, funciones: { bans: () => ({ ok: true, datos: { bans: {} } }) } });
      m.rastreo.arrancar();
      await esperar();
      await esperar();
      expect(m.llamadas.some((l) => l.nombre === "bans")).toBe(corre);
    }
  });

  it("borrar una partida saca sus bans; marcar vistos avisa solo si había sin ver", () => {
    const ban = (partida: string, visto: boolean): BanGuardado => ({ steam64: id(1), nombre: "", avatar: null, vac: true, fecha: 1, partida, detectado: 1, visto });
    const m = mundo({ almacen: { [CLAVES.partidas]: [guardada("a", 1, [id(1)]), guardada("b", 2, [id(2)])], [CLAVES.bans]: [ban("a", false), ban("b", false)] } });
    let avisos = 0;
    m.rastreo.alCambiarListas(() => avisos++);
    m.rastreo.borrarPartida("a");
    expect(m.rastreo.partidas().map((p) => p.id)).toEqual(["b"]);
    expect(m.rastreo.bans().map((b) => b.partida)).toEqual(["b"]);
    m.rastreo.marcarVistos();
    m.rastreo.marcarVistos();
    expect(m.rastreo.bans().every((b) => b.visto)).toBe(true);
    expect(avisos).toBe(2);
  });
});
