// The CS2 functions of the local backend over HTTP, against loopback
// stand-ins of the public player-data services.
import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { arrancarBase, arrancarDoble, CLAVE, cuentaActiva, pedirDoble } from "./comun.mjs";
import { leerEntradaSteam } from "../doble/funciones-cs2.mjs";
import { arrancarServiciosCs2, CLAVES, jugadoresDeEjemplo, LIMPIO, PRIVADO, TRAMPOSO } from "../../web/pruebas/cs2-servicios.mjs";

let base;
let doble;
let sinServicios;
let servicios;
let token;

before(async () => {
  base = await arrancarBase();
  servicios = await arrancarServiciosCs2({ jugadores: jugadoresDeEjemplo(), vanidades: { limpito: LIMPIO } });
  doble = await arrancarDoble(base, { servicios: servicios.servicios });
  sinServicios = await arrancarDoble(base);
  token = (await cuentaActiva(doble, "ficha@prueba.ar")).access_token;
});
after(async () => {
  await doble?.cerrar();
  await sinServicios?.cerrar();
  await servicios?.cerrar();
  await base?.detener();
});
beforeEach(async () => {
  await base.pool.query("truncate public.cs2_fichas");
  servicios.pedidos.length = 0;
  servicios.datos.caido.clear();
});

const pedir = (metodo, ruta, { puerto = doble.puerto, ...opciones } = {}) => pedirDoble(puerto, metodo, ruta, opciones);

const funcion = (nombre, cuerpo, opciones = {}) => pedir("POST", `/functions/v1/${nombre}`, { cuerpo, token, ...opciones });

describe("lectura de lo que pegó el usuario", () => {
  it("acepta SteamID64, links de perfil, [U:1:n] y nombres de URL; rechaza lo demás", () => {
    const casos = [
      ["76561198000000010", { steam64: "76561198000000010" }],
      ["  https://steamcommunity.com/profiles/76561198000000010/  ", { steam64: "76561198000000010" }],
      ["steamcommunity.com/profiles/76561198000000010", { steam64: "76561198000000010" }],
      ["https://www.steamcommunity.com/id/limpito/?tab=all", { vanidad: "limpito" }],
      ["[U:1:39734282]", { steam64: "76561198000000010" }],
      ["limpito", { vanidad: "limpito" }],
      ["https://steamcommunity.com/profiles/12345/", null],
      ["https://steamcommunity.evil.com/id/limpito", null],
      ["https://otro.sitio/id/limpito", null],
      ["javascript:alert(1)", null],
      ["nombre con espacios", null],
      ["../../ISteamUser", null],
      ["a".repeat(201), null],
      ["", null],
      [42, null],
    ];
    for (const [entrada, esperado] of casos) assert.deepEqual(leerEntradaSteam(entrada), esperado, String(entrada));
  });
});

describe("ficha-jugador", () => {
  it("arma la ficha de un jugador limpio desde los tres servicios y la guarda", async () => {
    const r = await funcion("ficha-jugador", { steam: `https://steamcommunity.com/profiles/${LIMPIO}/`, forzar: false });
    assert.equal(r.estado, 200, r.texto);
    const f = r.cuerpo;
    assert.equal(f.version, 1);
    assert.equal(f.steam64, LIMPIO);
    assert.equal(f.nombre, "Limpito");
    assert.equal(f.pais, "AR");
    assert.equal(f.privado, false);
    assert.equal(f.perfil, `https://steamcommunity.com/profiles/${LIMPIO}/`, "el link se arma del id, no del que manda el servicio");
    assert.deepEqual({ ...f.steam, creada: typeof f.steam.creada }, { creada: "number", nivel: 35, horasCs2: 2000, vac: 0, juego: 0, amigos: 5, amigosBaneados: 0, amigosRevisados: 5, diasUltimoBan: null });
    assert.equal(f.leetify.premier, 18250);
    assert.equal(f.leetify.winrate, 53);
    assert.equal(f.leetify.reaccionMs, 610);
    assert.deepEqual(f.faceit.recientes, { kd: 1.1, cabeza: 47, winrate: 50, adr: 76 });
    assert.equal(f.faceit.partidas, 320);
    assert.equal(f.confianza.nivel, "confiable");
    assert.deepEqual(f.confianza.anomalias, {});
    const guardada = await base.pool.query("select ficha from public.cs2_fichas where steam64 = $1", [LIMPIO]);
    assert.deepEqual(guardada.rows[0].ficha, f);
    assert.ok(!r.texto.includes(CLAVES.steam) && !r.texto.includes(CLAVES.faceit) && !r.texto.includes(CLAVES.leetify));
  });

  it("un tramposo con ban VAC reciente y estadísticas raras sale dudoso, con el porqué", async () => {
    const f = (await funcion("ficha-jugador", { steam: TRAMPOSO, forzar: false })).cuerpo;
    assert.equal(f.confianza.nivel, "dudoso");
    assert.equal(f.steam.diasUltimoBan, 10);
    assert.equal(f.steam.amigosBaneados, 4);
    assert.equal(f.steam.amigosRevisados, 10);
    assert.equal(f.faceit, null);
    assert.equal(f.confianza.anomalias["leetify.kd"].nivel, "muy_rara");
    assert.equal(f.confianza.anomalias["leetify.reaccionMs"].nivel, "muy_rara");
    assert.ok(f.confianza.motivos.some((m) => m.texto === "Tiene 1 ban VAC." && m.efecto < 0));
    assert.ok(f.confianza.puntaje >= 0 && f.confianza.puntaje < 40);
  });

  it("un perfil privado no tiene antigüedad, horas ni lista de amigos", async () => {
    const f = (await funcion("ficha-jugador", { steam: PRIVADO, forzar: false })).cuerpo;
    assert.equal(f.privado, true);
    assert.equal(f.avatar, null);
    assert.deepEqual([f.steam.creada, f.steam.horasCs2, f.steam.amigos, f.leetify], [null, null, null, null]);
  });

  it("resuelve el nombre de la URL y avisa cuando no existe", async () => {
    assert.equal((await funcion("ficha-jugador", { steam: "https://steamcommunity.com/id/limpito" })).cuerpo.steam64, LIMPIO);
    const r = await funcion("ficha-jugador", { steam: "nadie_asi" });
    assert.equal(r.estado, 404);
    assert.equal(r.cuerpo.error, "No encontramos ese perfil de Steam.");
  });

  it("una entrada mala no llega a ningún servicio", async () => {
    for (const steam of ["javascript:alert(1)", "https://otro.sitio/id/x", "a/../b", null, 5]) {
      const r = await funcion("ficha-jugador", { steam });
      assert.equal(r.estado, 400, String(steam));
      assert.match(r.cuerpo.error, /Pegá el link del perfil de Steam/);
    }
    assert.deepEqual(servicios.pedidos, []);
  });

  it("usa la ficha guardada de la última hora; actualizar la vuelve a leer si tiene más de un minuto", async () => {
    await funcion("ficha-jugador", { steam: LIMPIO });
    const antes = servicios.pedidos.length;
    await funcion("ficha-jugador", { steam: LIMPIO, forzar: false });
    assert.equal(servicios.pedidos.length, antes);
    await base.pool.query("update public.cs2_fichas set actualizado = now() - interval '61 minutes'");
    await funcion("ficha-jugador", { steam: LIMPIO });
    assert.ok(servicios.pedidos.length > antes);
    // Forcing right after a refresh answers the stored card; a minute later it reads again.
    const otraVez = servicios.pedidos.length;
    await funcion("ficha-jugador", { steam: LIMPIO, forzar: true });
    assert.equal(servicios.pedidos.length, otraVez);
    await base.pool.query("update public.cs2_fichas set actualizado = now() - interval '61 seconds'");
    await funcion("ficha-jugador", { steam: LIMPIO, forzar: true });
    assert.ok(servicios.pedidos.length > otraVez);
  });

  it("con Steam caído falla con un texto y no guarda nada; sin FACEIT ni Leetify la ficha sale igual", async () => {
    servicios.datos.caido.add("steam");
    const r = await funcion("ficha-jugador", { steam: LIMPIO });
    assert.equal(r.estado, 502);
    assert.match(r.cuerpo.error, /no respondió bien/);
    assert.equal((await base.pool.query("select count(*)::int as n from public.cs2_fichas")).rows[0].n, 0);
    servicios.datos.caido = new Set(["faceit", "leetify"]);
    const f = (await funcion("ficha-jugador", { steam: LIMPIO })).cuerpo;
    assert.deepEqual([f.steam64, f.faceit, f.leetify], [LIMPIO, null, null]);
  });

  it("sin sesión no corre; sin servicios configurados lo dice", async () => {
    const sin = await funcion("ficha-jugador", { steam: LIMPIO }, { token: null });
    assert.equal(sin.estado, 401);
    assert.deepEqual(servicios.pedidos, []);
    const t2 = (await pedir("POST", "/auth/v1/token?grant_type=password", { puerto: sinServicios.puerto, cuerpo: { email: "ficha@prueba.ar", password: "secreto1" } })).cuerpo.access_token;
    const r = await pedir("POST", "/functions/v1/ficha-jugador", { puerto: sinServicios.puerto, token: t2, cuerpo: { steam: LIMPIO } });
    assert.equal(r.estado, 503);
    assert.match(r.cuerpo.error, /no tiene configurado/);
    assert.equal((await funcion("no-existe", {})).estado, 404);
  });
});

describe("bans", () => {
  it("responde VAC, de juego y días por jugador", async () => {
    const r = await funcion("bans", { steam64s: [LIMPIO, TRAMPOSO] });
    assert.deepEqual(r.cuerpo, { bans: { [LIMPIO]: { vac: 0, juego: 0, dias: 0 }, [TRAMPOSO]: { vac: 1, juego: 0, dias: 10 } } });
  });

  it("rechaza listas vacías, de más de 100 o con ids inválidos", async () => {
    const muchos = Array.from({ length: 101 }, (_, i) => `76561198${String(i).padStart(9, "0")}`);
    for (const steam64s of [[], muchos, ["123"], "76561198000000010", null]) {
      const r = await funcion("bans", { steam64s });
      assert.equal(r.estado, 400);
      assert.equal(r.cuerpo.error, "Mandá de 1 a 100 SteamID64.");
    }
    assert.deepEqual(servicios.pedidos, []);
  });
});

describe("partidas", () => {
  const roster = (ids) => ids.map((id, i) => ({ player_id: `p${i}`, nickname: `nick${i}`, game_player_id: id, game_skill_level: 5 + i }));

  it("faceit-partida da la partida en curso y null cuando terminó", async () => {
    servicios.datos.faceitPartidas[LIMPIO] = {
      match_id: "1-abc",
      status: "ONGOING",
      voting: { map: { pick: ["de_mirage"] } },
      teams: { faction1: { name: "team_Limpito", roster: roster([LIMPIO, PRIVADO]) }, faction2: { name: "team_otro", roster: roster([TRAMPOSO]) } },
    };
    const r = (await funcion("faceit-partida", { steam: LIMPIO })).cuerpo;
    assert.deepEqual(r.partida.equipos.map((e) => [e.nombre, e.jugadores.map((j) => j.steam64)]), [
      ["team_Limpito", [LIMPIO, PRIVADO]],
      ["team_otro", [TRAMPOSO]],
    ]);
    assert.equal(r.partida.mapa, "de_mirage");
    assert.equal(r.partida.id, "1-abc");
    servicios.datos.faceitPartidas[LIMPIO].status = "FINISHED";
    assert.deepEqual((await funcion("faceit-partida", { steam: LIMPIO })).cuerpo, { partida: null });
    assert.deepEqual((await funcion("faceit-partida", { steam: TRAMPOSO })).cuerpo, { partida: null }, "sin cuenta de FACEIT");
  });

  it("leetify-partidas da las terminadas después de `desde`, con el equipo propio primero", async () => {
    const st = (id, equipo, k) => ({ steam64_id: id, name: `n${k}`, initial_team_number: equipo, total_kills: k, total_deaths: 10, total_assists: 2, dpr: 80.26, accuracy_head: 0.5, leetify_rating: 0.0312 });
    servicios.datos.leetifyPartidas[LIMPIO] = [
      { id: "m-2", finished_at: "2026-12-10T20:00:00Z", data_source: "premier", map_name: "de_inferno", team_scores: [{ team_number: 2, score: 13 }, { team_number: 3, score: 9 }], stats: [st(TRAMPOSO, 2, 25), st(LIMPIO, 3, 14), st(PRIVADO, 3, 9)] },
      { id: "m-1", finished_at: "2026-12-01T20:00:00Z", data_source: "matchmaking", map_name: "de_nuke", team_scores: [], stats: [st(LIMPIO, 2, 5)] },
      { id: "m-0", finished_at: "2026-12-09T20:00:00Z", data_source: "faceit", map_name: "de_nuke", team_scores: [], stats: [st(LIMPIO, 2, 5)] },
    ];
    const r = (await funcion("leetify-partidas", { steam: LIMPIO, desde: Date.parse("2026-12-05T00:00:00Z") })).cuerpo;
    assert.equal(r.partidas.length, 1);
    const p = r.partidas[0];
    assert.deepEqual([p.id, p.tipo, p.mapa, p.marcador], ["m-2", "premier", "de_inferno", [9, 13]]);
    assert.deepEqual(p.equipos.map((e) => e.jugadores.map((j) => j.steam64)), [[LIMPIO, PRIVADO], [TRAMPOSO]]);
    assert.deepEqual(p.equipos[0].jugadores[0].stats, { k: 14, d: 10, a: 2, adr: 80.3, hs: 50, rating: 0.0312 });
  });
});
