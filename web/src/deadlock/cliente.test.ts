// The statistics client against a loopback double of the service: the
// address and reading of each request, the failure texts, malformed answers,
// the one-day caches and what the client must not invent.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { abrirDobleDeadlock, CUENTA, HISTORIAL, OTRA, POR_HEROE, type DobleDeadlock } from "../../pruebas/deadlock-doble.mjs";
import {
  FALTA_PERFIL,
  LINK_INVALIDO,
  NO_ES_STEAM,
  PARTIDA_SIN_DATOS,
  PERFIL_NO_ENCONTRADO,
  SIN_DATOS_CUENTA,
  SIN_PARTIDAS_CUENTA,
  SIN_SERVICIO,
  TEXTO_INVALIDO,
  crearClienteDl,
  dlMiles,
  dlMinSeg,
  dlSteam64,
  esPerfilSteam,
  textoConexion,
  textoDemasiadas,
  textoRespuestaMala,
  type EntornoDl,
} from "./cliente";

let doble: DobleDeadlock;
beforeAll(async () => {
  doble = await abrirDobleDeadlock();
});
afterAll(async () => {
  await doble.cerrar();
});
afterEach(() => {
  doble.limpiar();
  vi.useRealTimers();
});

const HORA = 3_600_000;
function entorno(extra: Partial<EntornoDl> = {}) {
  const guardado = new Map<string, unknown>();
  const nombres: string[] = [];
  let ahora = Date.now();
  const e: EntornoDl = {
    base: () => doble.direccion,
    fetch: (...a) => fetch(...a),
    ahora: () => ahora,
    almacen: { leer: (c) => (guardado.has(c) ? JSON.parse(JSON.stringify(guardado.get(c))) : null), escribir: (c, v) => guardado.set(c, v) },
    steamId: async (nombre) => {
      nombres.push(nombre);
      return { steam64: "76561197960266728" };
    },
    ...extra,
  };
  return { e, guardado, nombres, correr: (ms: number) => (ahora += ms), cliente: crearClienteDl(e) };
}
const host = () => new URL(doble.direccion).host;
const rutas = () => doble.pedidos.map((p) => p.ruta + p.consulta);

describe("consultas y textos de falla", () => {
  it.each([
    [429, "", () => textoDemasiadas(host())],
    [404, "", () => SIN_DATOS_CUENTA],
    [500, '{"ok":true}', () => textoRespuestaMala(host())],
    [503, "", () => textoRespuestaMala(host())],
    [200, "<html>no es JSON</html>", () => textoRespuestaMala(host())],
  ])("status %i con cuerpo %j", async (status, cuerpo, texto) => {
    doble.poner("/v1/players/5/rank", { status, cuerpo });
    await expect(entorno().cliente.dlRangoDeCuenta(5)).rejects.toThrow(texto());
  });

  it("un servicio que no contesta es el texto de conexión, con el nombre del host", async () => {
    const cliente = crearClienteDl({ ...entorno().e, base: () => "http://127.0.0.1:9" });
    await expect(cliente.dlHeroes()).rejects.toThrow(textoConexion("127.0.0.1:9"));
  });

  it("a los 20 segundos sin respuesta corta y da el texto de conexión", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    doble.poner("/v1/assets/heroes", { cuerpo: [], demoraMs: 600_000 });
    const p = entorno().cliente.dlHeroes();
    const fallo = expect(p).rejects.toThrow(textoConexion(host()));
    // Wait for the request without moving the fake clock.
    while (doble.pedidos.length === 0) await new Promise((ok) => setImmediate(ok));
    await vi.advanceTimersByTimeAsync(19_999);
    let termino = false;
    p.then(() => (termino = true), () => (termino = true));
    await new Promise((ok) => queueMicrotask(() => ok(null)));
    expect(termino).toBe(false);
    await vi.advanceTimersByTimeAsync(2);
    await fallo;
  });

  it("sin dirección configurada no pide nada", async () => {
    const cliente = crearClienteDl({ ...entorno().e, base: () => null });
    await expect(cliente.dlFicha(CUENTA)).rejects.toThrow(SIN_SERVICIO);
    expect(doble.pedidos).toEqual([]);
  });

  it("una respuesta con otra forma (un objeto donde va una lista) es una respuesta mala, no datos vacíos", async () => {
    doble.poner("/v1/assets/heroes", { cuerpo: { heroes: [] } });
    await expect(entorno().cliente.dlHeroes()).rejects.toThrow(textoRespuestaMala(host()));
  });
});

describe("catálogos", () => {
  it("héroes: nombre, ícono webp o chico, sólo https, y activo", async () => {
    const h = await entorno().cliente.dlHeroes();
    expect(rutas()).toEqual(["/v1/assets/heroes"]);
    expect(h.get(1)).toEqual({ id: 1, nombre: "Infernus", icono: "https://deadlock.prueba/img/infernus.webp", activo: true });
    expect(h.get(2)?.icono).toBe("https://deadlock.prueba/img/seven.png");
    expect(h.get(3)?.icono).toBeNull();
    expect(h.get(4)?.icono).toBeNull(); // a javascript: address is no image
    expect(h.get(99)?.activo).toBe(false);
  });

  it("ítems en español latino con su ranura, costo 0 cuando falta", async () => {
    const i = await entorno().cliente.dlItems();
    expect(rutas()).toEqual(["/v1/assets/items/by-type/upgrade?language=latam"]);
    expect(i.get(101)).toEqual({ id: 101, nombre: "Munición de emergencia", imagen: "https://deadlock.prueba/img/101.webp", ranura: "weapon", tier: 1, costo: 500 });
    expect(i.get(102)?.imagen).toBe("https://deadlock.prueba/img/102.webp");
    expect(i.get(104)?.costo).toBe(0);
  });

  it("los enfrentamientos piden los últimos 30 días en segundos", async () => {
    const { cliente, e } = entorno();
    const filas = await cliente.dlEnfrentamientos();
    const t = Math.floor(e.ahora() / 1000) - 30 * 86_400;
    expect(rutas()).toEqual([`/v1/analytics/hero-counter-stats?min_unix_timestamp=${t}`]);
    expect(filas).toContainEqual([7, 2, 200, 299]);
  });

  it.each([
    [23, 0],
    [25, 1],
  ])("un catálogo guardado hace %i h se pide %i veces", async (horas, pedidos) => {
    const a = entorno();
    await a.cliente.dlHeroes();
    doble.limpiar();
    a.correr(horas * HORA);
    // A new run of the window: same storage, no memo.
    const b = crearClienteDl(a.e);
    expect((await b.dlHeroes()).get(1)?.nombre).toBe("Infernus");
    expect(doble.pedidos.length).toBe(pedidos);
  });

  it("una entrada rota del almacén cuenta como que falta", async () => {
    const a = entorno();
    a.guardado.set("deadlock-heroes-2", { fecha: "ayer", datos: [] });
    await a.cliente.dlHeroes();
    expect(doble.pedidos.length).toBe(1);
  });

  it("llamadas simultáneas comparten un pedido; uno que falla no queda guardado y el siguiente reintenta", async () => {
    const a = entorno();
    doble.poner("/v1/assets/items/by-type/upgrade", { status: 500 });
    const [x, y] = await Promise.allSettled([a.cliente.dlItems(), a.cliente.dlItems()]);
    expect([x.status, y.status]).toEqual(["rejected", "rejected"]);
    expect(doble.pedidos.length).toBe(1);
    expect(a.guardado.has("deadlock-items-latam")).toBe(false);
    doble.quitar("/v1/assets/items/by-type/upgrade");
    expect((await a.cliente.dlItems()).size).toBe(6);
    expect(doble.pedidos.length).toBe(2);
    await a.cliente.dlItems();
    expect(doble.pedidos.length).toBe(2);
  });
});

describe("rangos", () => {
  it.each([
    [0, null],
    [null, null],
    [74, { tier: 7, sub: 4, nombre: "Ritualista", color: "#b04ad0" }],
    [116, { tier: 11, sub: 6, nombre: "Eternus", color: "#ffd36b" }],
    [35, { tier: 3, sub: 5, nombre: "Rango 3", color: "#9a9a9a" }],
  ])("insignia %j", async (badge, esperado) => {
    const r = await entorno().cliente.dlRangoDeInsignia(badge);
    if (esperado === null) expect(r).toBeNull();
    else expect(r).toEqual({ badge, ...esperado, imagen: `${doble.direccion}/v1/assets/ranks/${esperado.tier}/${esperado.sub}/image?format=webp` });
  });

  it("con el catálogo de rangos caído, el rango sale igual con su nombre genérico", async () => {
    doble.poner("/v1/assets/ranks", { status: 500 });
    expect(await entorno().cliente.dlRangoDeInsignia(74)).toMatchObject({ nombre: "Rango 7", color: "#9a9a9a" });
  });
});

describe("cuenta de lo que se escribe", () => {
  it.each([
    ["76561197960265729", 1],
    ["  76561197960265729 ", 1],
    ["https://steamcommunity.com/profiles/76561197960265729/", 1],
    ["123456789", 123456789],
    ["4294967295", 4294967295],
  ])("%j es la cuenta %i sin preguntar al backend", async (t, cuenta) => {
    const a = entorno();
    expect(await a.cliente.dlCuentaDeTexto(t)).toBe(cuenta);
    expect(a.nombres).toEqual([]);
  });

  it.each([
    ["4294967296", "4294967296"],
    ["0", "0"],
    ["steamcommunity.com/id/pibe", "pibe"],
    ["www.steamcommunity.com/id/pibe/", "pibe"],
    ["HTTPS://www.SteamCommunity.com/id/pi%62e/home", "pibe"],
    ["un.nombre-raro_9", "un.nombre-raro_9"],
  ])("%j va al backend como el nombre %j", async (t, nombre) => {
    const a = entorno();
    expect(await a.cliente.dlCuentaDeTexto(t)).toBe(1000);
    expect(a.nombres).toEqual([nombre]);
  });

  it.each([
    ["https://steamcommunity.com/id", FALTA_PERFIL],
    ["https://steamcommunity.com/groups/algo", FALTA_PERFIL],
    ["https://steamcommunity.com.malo.com/id/x", NO_ES_STEAM],
    ["http://otro.com/id/x", NO_ES_STEAM],
    ["https://[::1", LINK_INVALIDO],
    ["https://steamcommunity.com/id/%E0%A4%A", LINK_INVALIDO],
    ["pibe con espacio", TEXTO_INVALIDO],
    ["x".repeat(41), TEXTO_INVALIDO],
    ["76560000000000000", TEXTO_INVALIDO],
    ["https://steamcommunity.com/id/a%2F..%2Fb", TEXTO_INVALIDO],
  ])("%j falla con su texto sin llamar al backend", async (t, texto) => {
    const a = entorno();
    await expect(a.cliente.dlCuentaDeTexto(t)).rejects.toThrow(texto);
    expect(a.nombres).toEqual([]);
  });

  it.each([
    [async () => ({ error: "Ese perfil no existe." }), "Ese perfil no existe."],
    [async () => ({}), PERFIL_NO_ENCONTRADO],
    [async () => ({ steam64: "hola" }), PERFIL_NO_ENCONTRADO],
    [() => Promise.reject({ error: "Steam no contesta." }), "Steam no contesta."],
    [() => Promise.reject(new Error("red")), PERFIL_NO_ENCONTRADO],
  ])("la respuesta del backend %#", async (steamId, texto) => {
    const a = entorno({ steamId });
    await expect(crearClienteDl(a.e).dlCuentaDeTexto("pibe")).rejects.toThrow(texto);
  });

  it("SteamID64 exacto más allá de 2^53", () => {
    expect(dlSteam64(1)).toBe("76561197960265729");
    expect(dlSteam64(4294967295)).toBe("76561202255233023");
  });
});

describe("ficha", () => {
  it("cuatro pedidos a la vez y su lectura", async () => {
    const f = await entorno().cliente.dlFicha(CUENTA);
    expect(rutas().sort()).toEqual(
      [
        `/v1/players/steam?account_ids=${CUENTA}`,
        `/v1/players/${CUENTA}/rank`,
        `/v1/players/hero-stats?account_ids=${CUENTA}`,
        `/v1/players/${CUENTA}/match-history`,
        "/v1/assets/ranks",
      ].sort(),
    );
    expect(f).toMatchObject({
      cuenta: CUENTA,
      steam64: dlSteam64(CUENTA),
      nombre: "Pibe Prueba",
      avatar: "https://deadlock.prueba/img/avatar.png",
      perfil: "https://steamcommunity.com/id/pibeprueba/",
      pais: "AR",
      partidas30d: 42,
      rango: { badge: 74, tier: 7, sub: 4, nombre: "Ritualista" },
    });
    expect(f.heroes.map((h) => [h.heroe, h.partidas, h.victorias])).toEqual([
      [2, 8, 6],
      [1, 4, 1],
    ]);
    expect(f.heroes[0].ultima).toBe((POR_HEROE[0].last_played as number) * 1000);
    expect(f.historial.length).toBe(12);
    expect(f.historial.map((p) => p.id)).toEqual(HISTORIAL.map((p) => p.match_id));
    expect(f.historial[0]).toEqual({
      id: 9000,
      inicio: (HISTORIAL[0].start_time as number) * 1000,
      duracion: 1800,
      heroe: 1,
      resultado: "victoria",
      modo: "Normal",
      k: 5,
      d: 3,
      a: 10,
      almas: 30_000,
      nivel: 30,
      badge: 74,
    });
    expect(f.historial.map((p) => p.resultado).slice(0, 6)).toEqual(["victoria", "victoria", "derrota", "victoria", "victoria", "otro"]);
    expect(f.historial.map((p) => p.modo).slice(0, 4)).toEqual(["Normal", "Clasificatoria", "Normal", "Street Brawl"]);
    expect(f.historial[1].badge).toBeNull();
  });

  it("las partidas llegan desordenadas: salen de la más nueva a la más vieja, 30 como mucho", async () => {
    const muchas = Array.from({ length: 40 }, (_, i) => ({ match_id: i + 1, start_time: 1_000_000 + ((i * 7) % 40) * 60, player_match_outcome: 1 }));
    doble.poner(`/v1/players/${CUENTA}/match-history`, { cuerpo: muchas });
    const f = await entorno().cliente.dlFicha(CUENTA);
    expect(f.historial.length).toBe(30);
    for (let i = 1; i < 30; i++) expect(f.historial[i - 1].inicio).toBeGreaterThan(f.historial[i].inicio);
    // Fields the answer lacks stay unknown, not zero.
    expect(Number.isNaN(f.historial[0].k)).toBe(true);
  });

  it("si falla el pedido del jugador falla la ficha entera", async () => {
    doble.poner("/v1/players/steam", { status: 500 });
    await expect(entorno().cliente.dlFicha(CUENTA)).rejects.toThrow(textoRespuestaMala(host()));
  });

  it("si fallan el rango, los héroes y las partidas, la ficha sale con lo que hay", async () => {
    doble.poner(`/v1/players/${CUENTA}/rank`, { status: 500 });
    doble.poner("/v1/players/hero-stats", { cuerpo: "roto{" });
    doble.poner(`/v1/players/${CUENTA}/match-history`, { status: 429 });
    const f = await entorno().cliente.dlFicha(CUENTA);
    expect(f.rango).toBeNull();
    expect(f.heroes).toEqual([]);
    expect(f.historial).toEqual([]);
    expect(f.nombre).toBe("Pibe Prueba");
  });

  it("sin jugador ni partidas no hay ficha", async () => {
    await expect(entorno().cliente.dlFicha(5)).rejects.toThrow(SIN_PARTIDAS_CUENTA);
  });

  it("sin jugador pero con partidas: nombre y perfil de la cuenta", async () => {
    doble.poner("/v1/players/steam", { cuerpo: [] });
    const f = await entorno().cliente.dlFicha(CUENTA);
    expect(f.nombre).toBe(`Cuenta ${CUENTA}`);
    expect(f.perfil).toBe(`https://steamcommunity.com/profiles/${dlSteam64(CUENTA)}`);
    expect(f.avatar).toBeNull();
    expect(f.pais).toBeNull();
    expect(f.partidas30d).toBeNull();
  });

  it.each([0, -1, 1.5, 2 ** 32])("la cuenta %j no arma ningún pedido", async (c) => {
    await expect(entorno().cliente.dlFicha(c)).rejects.toThrow(TEXTO_INVALIDO);
    expect(doble.pedidos).toEqual([]);
  });
});

describe("partida", () => {
  it("los 12 jugadores con nombres de un solo pedido, daño y cura del último tramo", async () => {
    const p = await entorno().cliente.dlPartida(9000);
    expect(rutas()[0]).toBe("/v1/matches/9000/metadata");
    expect(rutas()[1]).toBe(`/v1/players/steam?account_ids=${CUENTA},${OTRA},${[2, 3, 4, 5, 6, 7, 8, 9, 10, 11].map((i) => 1000 + i).join(",")}`);
    expect(p.ganador).toBe(1);
    expect(p.duracion).toBe(1800);
    expect(p.jugadores.length).toBe(12);
    expect(p.jugadores[0]).toEqual({
      cuenta: CUENTA,
      nombre: "Pibe Prueba",
      avatar: "https://deadlock.prueba/img/avatar.png",
      equipo: 1,
      heroe: 1,
      k: 0,
      d: 2,
      a: 3,
      almas: 20_000,
      nivel: 25,
      dano: 10_000,
      curacion: 3000,
      mvp: null,
      abandono: false,
    });
    expect(p.jugadores[11].mvp).toBe(1);
    expect(p.jugadores[7].abandono).toBe(true);
  });

  it("si no se pueden leer los nombres, cada uno es \"Cuenta\" y su número", async () => {
    doble.poner("/v1/players/steam", { status: 500 });
    const p = await entorno().cliente.dlPartida(9000);
    expect(p.jugadores[1].nombre).toBe(`Cuenta ${OTRA}`);
    expect(p.jugadores[1].avatar).toBeNull();
  });

  it.each([{ match_info: { players: [] } }, { match_info: {} }, {}])("sin jugadores: todavía no tiene datos (%j)", async (cuerpo) => {
    doble.poner("/v1/matches/77/metadata", { cuerpo });
    await expect(entorno().cliente.dlPartida(77)).rejects.toThrow(PARTIDA_SIN_DATOS);
    expect(rutas()).toEqual(["/v1/matches/77/metadata"]);
  });
});

describe("builds", () => {
  it("las más jugadas primero, una sin build se cae, nombres y categorías", async () => {
    const b = await entorno().cliente.dlBuilds(2);
    expect(rutas()[0]).toBe("/v1/analytics/hero-build-stats/2?min_matches=50");
    expect(rutas().slice(1).sort()).toEqual([501, 502, 503, 504].map((id) => `/v1/builds?build_id=${id}&only_latest=true`).sort());
    expect(b.map((x) => x.id)).toEqual([502, 501, 504]);
    expect(b[0]).toMatchObject({ nombre: "Build 502", descripcion: "", partidas: 2000, victorias: 950, jugadores: 700 });
    expect(b[0].categorias).toEqual([{ nombre: "Todo", descripcion: "Compralos en orden", items: [105, 999, 106] }]);
    expect(b[1]).toMatchObject({ nombre: "Seven tormenta", descripcion: "La de siempre" });
    expect(b[1].categorias).toEqual([{ nombre: "Arranque", descripcion: null, items: [101, 103] }]);
  });

  it("como mucho 8", async () => {
    doble.poner("/v1/analytics/hero-build-stats/5", { cuerpo: Array.from({ length: 12 }, (_, i) => ({ hero_build_id: 501, matches: i })) });
    expect((await entorno().cliente.dlBuilds(5)).length).toBe(8);
  });
});

describe("estadísticas de ítems e historial de la sesión", () => {
  it.each([
    [null, null, true, ""],
    [2, null, true, "&hero_id=2"],
    [2, 6, false, "&hero_id=2&enemy_hero_ids=6"],
    [2, 6, true, "&hero_id=2&enemy_hero_ids=6&same_lane_filter=true"],
    [null, 6, true, "&enemy_hero_ids=6&same_lane_filter=true"],
  ])("héroe %j contra %j, misma línea %j", async (h, en, linea, resto) => {
    const { cliente, e } = entorno();
    const m = await cliente.dlItemStats(h, en, linea);
    expect(rutas()).toEqual([`/v1/analytics/item-stats?min_unix_timestamp=${Math.floor(e.ahora() / 1000) - 30 * 86_400}${resto}`]);
    expect(m.has(108)).toBe(false); // 0 matches
    expect(m.get(101)?.partidas).toBe(1000);
  });

  it.each([NaN, 0, 2.5])("un héroe %j no arma ningún pedido", async (h) => {
    await expect(entorno().cliente.dlItemStats(h, null, false)).rejects.toThrow(textoRespuestaMala(host()));
    await expect(entorno().cliente.dlItemStats(null, h, true)).rejects.toThrow(textoRespuestaMala(host()));
    expect(doble.pedidos).toEqual([]);
  });

  it("historial de la sesión en ms, de la más nueva a la más vieja", async () => {
    const h = await entorno().cliente.dlHistorialSesion(CUENTA);
    const s = HISTORIAL[0].start_time as number;
    expect(h[0]).toEqual({ inicio: s * 1000, fin: (s + 1800) * 1000, resultado: "victoria" });
    expect(h.length).toBe(12);
  });
});

describe("perfil de Steam que se puede abrir", () => {
  it.each([
    ["https://steamcommunity.com/id/pibe/", true],
    ["https://www.steamcommunity.com/profiles/76561197960265729", true],
    ["http://steamcommunity.com/id/pibe/", false],
    ["https://steamcommunity.com.malo.com/id/pibe", false],
    ["https://malo.com/?steamcommunity.com", false],
    ["https://usuario:clave@steamcommunity.com/id/pibe", false],
    ["javascript:alert(1)", false],
    ["file:///etc/passwd", false],
    ["", false],
    [null, false],
  ])("%j: %j", (d, si) => expect(esPerfilSteam(d)).toBe(si));
});

describe("formatos", () => {
  it.each([
    [999, "999"],
    [1000, "1k"],
    [1250, "1,3k"],
    [35_000, "35k"],
    [NaN, "—"],
  ])("dlMiles(%j) = %j", (n, t) => expect(dlMiles(n)).toBe(t));
  it.each([
    [754, "12:34"],
    [60, "1:00"],
    [5, "0:05"],
    [NaN, "—"],
  ])("dlMinSeg(%j) = %j", (n, t) => expect(dlMinSeg(n)).toBe(t));
});
