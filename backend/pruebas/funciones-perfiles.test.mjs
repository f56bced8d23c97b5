// The game profiles' functions of the local backend over HTTP (FACEIT rank,
// Premier rating, Steam custom name), against loopback stand-ins of Steam,
// FACEIT and Leetify.
import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { arrancarBase, arrancarDoble, cuentaActiva, pedirDoble } from "./comun.mjs";
import { crearFuncionesPerfiles, cuentaDeRedes, leerHandle } from "../doble/funciones-perfiles.mjs";
import { arrancarServiciosCs2, jugadoresDeEjemplo, LIMPIO, PRIVADO, TRAMPOSO } from "../../web/pruebas/cs2-servicios.mjs";

const SOLO_FACEIT = { id: "22222222-2222-4222-8222-222222222222", nickname: "SoloFace", nivel: 4, elo: 980 };
const SIN_CS2 = { id: "33333333-3333-4333-8333-333333333333", nickname: "viejito", cs2: false };
const OCULTO = "76561198000000050";
const SIN_PREMIER = "76561198000000060";

let base;
let doble;
let servicios;
let ana;
let beto;

before(async () => {
  base = await arrancarBase();
  const jugadores = jugadoresDeEjemplo();
  jugadores[OCULTO] = { nombre: "oculto", leetify: { privacy_mode: "private" } };
  jugadores[SIN_PREMIER] = { nombre: "sinPremier", leetify: { privacy_mode: "public", ranks: { premier: null }, total_matches: 3 } };
  servicios = await arrancarServiciosCs2({ jugadores, vanidades: { limpito: LIMPIO }, faceitSolos: [SOLO_FACEIT, SIN_CS2] });
  doble = await arrancarDoble(base, { servicios: servicios.servicios });
  ana = await cuentaActiva(doble, "ana@rangos.prueba");
  beto = await cuentaActiva(doble, "beto@rangos.prueba");
});
after(async () => {
  await doble?.cerrar();
  await servicios?.cerrar();
  await base?.detener();
});
beforeEach(async () => {
  await base.pool.query("truncate public.rangos_faceit, public.jugadores");
  servicios.pedidos.length = 0;
  servicios.datos.caido.clear();
  servicios.datos.raro = {};
});

const funcion = (nombre, cuerpo, sesion = ana) => pedirDoble(doble.puerto, "POST", `/functions/v1/${nombre}`, { cuerpo, token: sesion?.access_token });
const redes = (sesion, r) => base.pool.query("insert into public.jugadores (usuario_id, redes) values ($1, $2)", [sesion.user.id, r]);
const guardado = async (sesion) => (await base.pool.query("select nickname, cuenta, nivel, elo from public.rangos_faceit where usuario_id = $1", [sesion.user.id])).rows[0] ?? null;
// A rank stored by an earlier lookup, some minutes ago.
const guardarRango = (sesion, r) =>
  base.pool.query("insert into public.rangos_faceit (usuario_id, nickname, nivel, elo, cuenta, actualizado) values ($1, $2, $3, $4, $5, now() - interval '5 minutes')", [
    sesion.user.id,
    r.nickname,
    r.nivel,
    r.elo,
    r.cuenta,
  ]);

// What the profiles page accepts of a `faceit` answer; every answer here must pass.
function faceitValida(r) {
  const rango = (x) => typeof x?.nickname === "string" && x.nickname.trim() !== "" && typeof x.cuenta === "string" && x.cuenta !== "" && Number.isInteger(x.nivel) && x.nivel >= 1 && x.nivel <= 10 && Number.isInteger(x.elo) && x.elo >= 0;
  assert.equal(r.version, 2);
  assert.equal(typeof r.cuenta, "string");
  assert.equal(typeof r.mensaje, "string");
  assert.ok(["ok", "error", "sin_cuenta", "no_encontrado", "sin_cs2"].includes(r.estado), r.estado);
  assert.equal(typeof r.desactualizado, "boolean");
  assert.equal(typeof r.persistido, "boolean");
  if (r.estado === "ok") assert.ok(rango(r.rango), JSON.stringify(r.rango));
  if (r.rango !== null) assert.ok(rango(r.rango) && r.rango.cuenta === r.cuenta, JSON.stringify(r));
  return r;
}

// The same for `premier`.
function premierValida(r) {
  assert.equal(r.version, 1);
  assert.equal(typeof r.cuenta, "string");
  assert.equal(typeof r.mensaje, "string");
  assert.ok(["ok", "sin_steam", "no_disponible", "privado", "error"].includes(r.estado), r.estado);
  if (r.estado !== "ok") assert.equal(r.rango, null);
  else {
    assert.ok(Number.isSafeInteger(r.rango.rating) && r.rango.rating > 0);
    assert.match(r.rango.steam64, /^7656\d{13}$/);
    assert.equal(r.rango.cuenta, r.cuenta);
    assert.ok(Number.isFinite(Date.parse(r.rango.consultado)));
  }
  return r;
}

const faceit = async (cuerpo, sesion = ana) => {
  const r = await funcion("faceit", cuerpo, sesion);
  assert.equal(r.estado, 200, r.texto);
  return faceitValida(r.cuerpo);
};
const premier = async (cuerpo, sesion = ana) => {
  const r = await funcion("premier", cuerpo, sesion);
  assert.equal(r.estado, 200, r.texto);
  return premierValida(r.cuerpo);
};

describe("clave de cuenta de las redes", () => {
  it("Steam gana sobre FACEIT, en minúsculas; un handle inválido deja la clave vacía", () => {
    const casos = [
      [{ steam: "Limpito", faceit: "otro" }, false, "steam:limpito"],
      [{ steam: `https://steamcommunity.com/profiles/${LIMPIO}/` }, false, `steam:${LIMPIO}`],
      [{ steam: "www.steamcommunity.com/id/Limpito" }, false, "steam:limpito"],
      [{ faceit: "https://www.faceit.com/es/players/SoloFace" }, false, "faceit:soloface"],
      [{ faceit: "@SoloFace" }, false, "faceit:soloface"],
      [{ faceit: "SoloFace" }, true, ""],
      [{ steam: "https://otro.sitio/id/limpito", faceit: "SoloFace" }, false, ""],
      [{ steam: "steamcommunity.com/groups" }, false, ""],
      [{ steam: "nombre con espacios" }, false, ""],
      [{}, false, ""],
      [null, false, ""],
    ];
    for (const [r, soloSteam, clave] of casos) assert.equal(cuentaDeRedes(r, soloSteam).cuenta, clave, JSON.stringify(r));
  });

  it("los textos de error de un handle son los de la página", () => {
    assert.deepEqual(leerHandle("steam", "https://steamcommunity.evil.com/id/x"), { error: "El enlace no es de Steam." });
    assert.deepEqual(leerHandle("steam", "steamcommunity.com/"), { error: "Pegá el enlace del perfil de Steam." });
    assert.deepEqual(leerHandle("faceit", "faceit.com/es/teams/abc"), { error: "Pegá el enlace del perfil de FACEIT." });
    assert.deepEqual(leerHandle("faceit", "ñandú"), { error: "La cuenta de FACEIT no tiene un formato válido." });
    assert.deepEqual(leerHandle("steam", "  "), { handle: "" });
  });
});

describe("faceit", () => {
  it("con el SteamID64 guardado encuentra el nivel, lo guarda y lo dice", async () => {
    await redes(ana, { steam: LIMPIO });
    const r = await faceit({ usuario_id: ana.user.id });
    assert.deepEqual(
      { estado: r.estado, cuenta: r.cuenta, rango: r.rango, desactualizado: r.desactualizado, persistido: r.persistido },
      { estado: "ok", cuenta: `steam:${LIMPIO}`, rango: { nickname: "limpito", cuenta: `steam:${LIMPIO}`, nivel: 7, elo: 1650 }, desactualizado: false, persistido: true },
    );
    assert.deepEqual(await guardado(ana), r.rango);
    assert.deepEqual(servicios.pedidos.map((p) => [p.servicio, p.consulta.game_player_id]), [["faceit", LIMPIO]]);
  });

  it("un nombre personalizado de Steam se resuelve con Steam; solo FACEIT busca por nickname", async () => {
    await redes(ana, { steam: "Limpito" });
    servicios.datos.vanidades.Limpito = LIMPIO;
    const r = await faceit({ usuario_id: ana.user.id });
    assert.deepEqual([r.estado, r.cuenta, r.rango.nivel], ["ok", "steam:limpito", 7]);
    assert.deepEqual(servicios.pedidos.map((p) => p.servicio), ["steam", "faceit"]);
    assert.equal(servicios.pedidos[0].consulta.vanityurl, "Limpito");

    await redes(beto, { faceit: "SoloFace" });
    const b = await faceit({ usuario_id: beto.user.id }, beto);
    assert.deepEqual([b.estado, b.cuenta, b.rango], ["ok", "faceit:soloface", { nickname: "SoloFace", cuenta: "faceit:soloface", nivel: 4, elo: 980 }]);
    assert.equal(servicios.pedidos.at(-1).consulta.nickname, "SoloFace");
  });

  it("sin cuenta, no encontrado y sin CS2 borran el rango guardado", async () => {
    const viejo = { nickname: "viejo", nivel: 3, elo: 700 };
    const casos = [
      [{}, "sin_cuenta", "", /Agregá tu cuenta de Steam/],
      // A stored handle the page reads as a bare link counts as no account, as there.
      [{ steam: "steamcommunity.com" }, "sin_cuenta", "", /^Pegá el enlace del perfil de Steam\.$/],
      [{ steam: "nadie_asi" }, "no_encontrado", "steam:nadie_asi", /No encontramos ese perfil de Steam/],
      [{ steam: TRAMPOSO }, "no_encontrado", `steam:${TRAMPOSO}`, /cuenta de FACEIT con CS2/],
      [{ faceit: "fantasma" }, "no_encontrado", "faceit:fantasma", /ese usuario de FACEIT/],
      [{ faceit: "viejito" }, "sin_cs2", "faceit:viejito", /no tiene CS2/],
    ];
    for (const [r, estado, cuenta, mensaje] of casos) {
      await base.pool.query("truncate public.rangos_faceit, public.jugadores");
      await redes(ana, r);
      await guardarRango(ana, { ...viejo, cuenta: cuenta || "steam:otra" });
      const x = await faceit({ usuario_id: ana.user.id });
      assert.deepEqual([x.estado, x.cuenta, x.rango, x.persistido], [estado, cuenta, null, true], JSON.stringify(r));
      assert.match(x.mensaje, mensaje);
      assert.equal(await guardado(ana), null, JSON.stringify(r));
    }
  });

  it("si FACEIT falla responde el último rango guardado de la misma cuenta, desactualizado, sin tocarlo", async () => {
    await redes(ana, { steam: LIMPIO });
    const viejo = { nickname: "limpito", cuenta: `steam:${LIMPIO}`, nivel: 5, elo: 1200 };
    await guardarRango(ana, viejo);
    servicios.datos.caido.add("faceit");
    const r = await faceit({ usuario_id: ana.user.id });
    assert.deepEqual([r.estado, r.rango, r.desactualizado, r.persistido], ["error", viejo, true, false]);
    assert.match(r.mensaje, /No se pudo consultar FACEIT/);
    assert.deepEqual(await guardado(ana), viejo);

    // The stored rank of another account is never passed off as this one's.
    await base.pool.query("update public.rangos_faceit set cuenta = 'faceit:otra'");
    const otra = await faceit({ usuario_id: ana.user.id });
    assert.deepEqual([otra.estado, otra.rango, otra.desactualizado], ["error", null, false]);

    // Steam failing on the way to FACEIT is a failure too, not "not found".
    await base.pool.query("truncate public.jugadores");
    await redes(ana, { steam: "limpito" });
    servicios.datos.caido = new Set(["steam"]);
    const s = await faceit({ usuario_id: ana.user.id });
    assert.deepEqual([s.estado, s.rango], ["error", null]);
    assert.match(s.mensaje, /No se pudo consultar Steam/);
  });

  it("una respuesta de FACEIT con otra forma es un error y no se guarda", async () => {
    await redes(ana, { steam: LIMPIO });
    const viejo = { nickname: "limpito", cuenta: `steam:${LIMPIO}`, nivel: 5, elo: 1200 };
    await guardarRango(ana, viejo);
    const raros = [
      [],
      { player_id: 5, nickname: "x" },
      { player_id: SOLO_FACEIT.id, nickname: "  ", games: { cs2: { skill_level: 5, faceit_elo: 1000 } } },
      { player_id: SOLO_FACEIT.id, nickname: "x", games: { cs2: { skill_level: 11, faceit_elo: 1000 } } },
      { player_id: SOLO_FACEIT.id, nickname: "x", games: { cs2: { skill_level: "7", faceit_elo: 1000 } } },
      { player_id: SOLO_FACEIT.id, nickname: "x", games: { cs2: { skill_level: 7, faceit_elo: -3 } } },
      { player_id: SOLO_FACEIT.id, nickname: "x", games: "cs2" },
    ];
    for (const raro of raros) {
      servicios.datos.raro = { faceit: raro };
      const r = await faceit({ usuario_id: ana.user.id });
      assert.deepEqual([r.estado, r.rango, r.desactualizado], ["error", viejo, true], JSON.stringify(raro));
      assert.match(r.mensaje, /FACEIT respondió algo que no se pudo leer/);
    }
    servicios.datos.raro = { steam: { response: { success: 1, steamid: "12" } } };
    await base.pool.query("truncate public.jugadores");
    await redes(ana, { steam: "limpito" });
    const s = await faceit({ usuario_id: ana.user.id });
    assert.deepEqual([s.estado, s.cuenta], ["error", "steam:limpito"]);
    assert.deepEqual(await guardado(ana), viejo);
  });

  it("un rango guardado hace menos de un minuto se responde sin volver a preguntarle a FACEIT", async () => {
    await redes(ana, { steam: LIMPIO });
    const primera = await faceit({ usuario_id: ana.user.id });
    const pedidos = servicios.pedidos.length;
    servicios.datos.caido.add("faceit");
    const segunda = await faceit({ usuario_id: ana.user.id });
    assert.deepEqual([segunda.estado, segunda.rango, segunda.persistido, segunda.desactualizado], ["ok", primera.rango, true, false]);
    assert.equal(servicios.pedidos.length, pedidos);
    // With other networks saved the stored rank is another account's: FACEIT is asked.
    await base.pool.query("update public.jugadores set redes = $2 where usuario_id = $1", [ana.user.id, { faceit: "SoloFace" }]);
    servicios.datos.caido.clear();
    assert.equal((await faceit({ usuario_id: ana.user.id })).rango.cuenta, "faceit:soloface");
    await base.pool.query("update public.rangos_faceit set actualizado = now() - interval '61 seconds'");
    const antes = servicios.pedidos.length;
    await faceit({ usuario_id: ana.user.id });
    assert.ok(servicios.pedidos.length > antes);
  });

  it("la vista previa consulta las redes que manda sin guardar nada", async () => {
    await redes(ana, { faceit: "SoloFace" });
    const r = await faceit({ usuario_id: ana.user.id, modo: "vista_previa", redes: { steam: `steamcommunity.com/profiles/${LIMPIO}` } });
    assert.deepEqual([r.estado, r.cuenta, r.rango.nivel, r.persistido], ["ok", `steam:${LIMPIO}`, 7, false]);
    assert.equal(await guardado(ana), null);
    const vacia = await faceit({ usuario_id: ana.user.id, modo: "vista_previa", redes: { steam: "", faceit: "" } });
    assert.deepEqual([vacia.estado, vacia.cuenta], ["sin_cuenta", ""]);
    for (const cuerpo of [{ usuario_id: ana.user.id, modo: "vista_previa" }, { usuario_id: ana.user.id, modo: "vista_previa", redes: { steam: 7 } }, { usuario_id: ana.user.id, modo: "otro" }]) {
      assert.equal((await funcion("faceit", cuerpo)).estado, 400, JSON.stringify(cuerpo));
    }
  });

  it("el rango de otro sale de sus redes guardadas; la vista previa de otro no se acepta", async () => {
    await redes(beto, { steam: LIMPIO });
    const r = await faceit({ usuario_id: beto.user.id }, ana);
    assert.deepEqual([r.estado, r.cuenta, r.rango.nivel, r.persistido], ["ok", `steam:${LIMPIO}`, 7, true]);
    assert.equal((await guardado(beto)).cuenta, `steam:${LIMPIO}`);
    const ajena = await funcion("faceit", { usuario_id: beto.user.id, modo: "vista_previa", redes: { steam: "otro" } }, ana);
    assert.deepEqual([ajena.estado, ajena.cuerpo.error], [403, "Solo podés consultar tu propio perfil."]);
    for (const usuario_id of [undefined, "no-es-un-id", 5]) assert.equal((await funcion("faceit", { usuario_id })).estado, 400);
    assert.equal((await funcion("faceit", { usuario_id: ana.user.id }, null)).estado, 401);
  });
});

describe("premier", () => {
  it("da el rating de Leetify del Steam guardado, también del perfil de otro", async () => {
    await redes(beto, { steam: "limpito", faceit: "SoloFace" });
    const r = await premier({ usuario_id: beto.user.id }, ana);
    assert.deepEqual([r.estado, r.cuenta, r.rango.rating, r.rango.steam64, r.rango.cuenta], ["ok", "steam:limpito", 18250, LIMPIO, "steam:limpito"]);
    assert.deepEqual(servicios.pedidos.map((p) => p.servicio), ["steam", "leetify"]);
  });

  it("sin Steam, sin datos, privado y con Leetify caído o raro", async () => {
    const casos = [
      [{ faceit: "SoloFace" }, "sin_steam", /Agregá tu cuenta de Steam/],
      [{ steam: "https://otro.sitio/profiles/1" }, "sin_steam", /El enlace no es de Steam/],
      [{ steam: "nadie_asi" }, "no_disponible", /No encontramos ese perfil/],
      [{ steam: PRIVADO }, "no_disponible", /todavía no tiene datos/],
      [{ steam: SIN_PREMIER }, "no_disponible", /no tiene un rating Premier/],
      [{ steam: OCULTO }, "privado", /privado/],
    ];
    for (const [r, estado, mensaje] of casos) {
      const x = await premier({ usuario_id: ana.user.id, modo: "vista_previa", steam: r.steam ?? "" });
      assert.equal(x.estado, estado, JSON.stringify(r));
      assert.match(x.mensaje, mensaje);
    }
    servicios.datos.caido.add("leetify");
    const caido = await premier({ usuario_id: ana.user.id, modo: "vista_previa", steam: LIMPIO });
    assert.deepEqual([caido.estado, caido.cuenta], ["error", `steam:${LIMPIO}`]);
    servicios.datos.caido.clear();
    for (const raro of [[1], { ranks: { premier: "alto" } }, { ranks: { premier: -5 } }, { ranks: { premier: 1.5 } }, { ranks: "premier" }]) {
      servicios.datos.raro = { leetify: raro };
      const x = await premier({ usuario_id: ana.user.id, modo: "vista_previa", steam: LIMPIO });
      assert.equal(x.estado, "error", JSON.stringify(raro));
      assert.match(x.mensaje, /Leetify respondió algo que no se pudo leer/);
    }
  });

  it("reusa una respuesta por diez minutos; una falla no se guarda", async () => {
    let t = Date.parse("2026-12-19T12:00:00Z");
    const f = crearFuncionesPerfiles({ pool: base.pool, servicios: servicios.servicios, ahora: () => t });
    const pedir = () => f.premier({ usuario_id: ana.user.id, modo: "vista_previa", steam: LIMPIO }, { usuario: ana.user.id });
    servicios.datos.caido.add("leetify");
    assert.equal(premierValida(await pedir()).estado, "error");
    servicios.datos.caido.clear();
    const primera = premierValida(await pedir());
    assert.deepEqual([primera.estado, primera.rango.consultado], ["ok", "2026-12-19T12:00:00.000Z"]);
    const leetify = () => servicios.pedidos.filter((p) => p.servicio === "leetify").length;
    const n = leetify();
    t += 9 * 60 * 1000;
    assert.deepEqual(await pedir(), primera);
    assert.equal(leetify(), n);
    t += 2 * 60 * 1000;
    assert.equal((await pedir()).rango.consultado, "2026-12-19T12:11:00.000Z");
    assert.equal(leetify(), n + 1);
  });

  it("la vista previa es solo del propio usuario", async () => {
    const r = await funcion("premier", { usuario_id: beto.user.id, modo: "vista_previa", steam: LIMPIO }, ana);
    assert.deepEqual([r.estado, r.cuerpo.error], [403, "Solo podés consultar tu propio perfil."]);
    assert.equal((await funcion("premier", { usuario_id: ana.user.id, modo: "vista_previa", steam: "x".repeat(301) })).estado, 400);
    assert.deepEqual(servicios.pedidos, []);
  });
});

describe("steam-id", () => {
  it("resuelve el nombre personalizado y avisa cuando no existe", async () => {
    assert.deepEqual((await funcion("steam-id", { nombre: " limpito " })).cuerpo, { steam64: LIMPIO });
    const r = await funcion("steam-id", { nombre: "nadie_asi" });
    assert.equal(r.estado, 404);
    assert.equal(r.cuerpo.error, "No encontramos un perfil de Steam con ese nombre.");
  });

  it("un nombre fuera de la regla no llega a Steam", async () => {
    for (const nombre of ["a/../b", "limpito&key=otra", "x".repeat(41), "", "con espacio", null, 42]) {
      const r = await funcion("steam-id", { nombre });
      assert.equal(r.estado, 400, String(nombre));
      assert.equal(r.cuerpo.error, "Pegá el link de Steam, el SteamID64 o el código de amigo.");
    }
    assert.deepEqual(servicios.pedidos, []);
  });

  it("sin su servicio configurado una función no está publicada", async () => {
    const sinServicios = await arrancarDoble(base);
    try {
      for (const nombre of ["faceit", "premier", "steam-id"]) {
        const r = await pedirDoble(sinServicios.puerto, "POST", `/functions/v1/${nombre}`, { cuerpo: { usuario_id: ana.user.id, nombre: "limpito" }, token: ana.access_token });
        assert.deepEqual([r.estado, r.cuerpo], [404, { message: "Function not found" }], nombre);
      }
    } finally {
      await sinServicios.cerrar();
    }
  });

  it("Steam caído o con otra forma es un error con texto", async () => {
    servicios.datos.caido.add("steam");
    const caido = await funcion("steam-id", { nombre: "limpito" });
    assert.equal(caido.estado, 502);
    assert.match(caido.cuerpo.error, /No se pudo consultar Steam/);
    servicios.datos.caido.clear();
    servicios.datos.raro = { steam: { response: { success: 1, steamid: "76561198000000010; drop" } } };
    const raro = await funcion("steam-id", { nombre: "limpito" });
    assert.equal(raro.estado, 502);
    assert.match(raro.cuerpo.error, /Steam respondió algo que no se pudo leer/);
    assert.equal((await funcion("steam-id", { nombre: "limpito" }, null)).estado, 401);
  });
});
