// Counter-Strike 2 reports and reported players on a real PostgreSQL, as two
// signed-in users, as a session without a user id and as nobody.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { baseDePrueba, como as comoEn, falla, nuevaCuenta as cuentaEn } from "./roles.mjs";

let ana;
let beto;

const TRAMPOSO = "76561198000000001";
const OTRO = "76561198000000002";
const TERCERO = "76561198000000003";

const base = baseDePrueba({
  cuentas: { ana: { email: "ana@prueba.ar" }, beto: { email: "beto@prueba.ar" } },
  alEmpezar: async (ids) => {
    ({ ana, beto } = ids);
    await base.pool.query("truncate public.cs2_fichas, public.cs2_reportados");
  },
});
// `uid`: a user id, null (signed in without a user id), "anon" or "servicio"
// (the backend's own functions).
const como = (uid, f) => comoEn(base, uid, f);
const nuevaCuenta = (email) => cuentaEn(base, email);

const reportar = (uid, steam64, motivo = "aimbot", detalle = "") =>
  como(uid, (c) => c.query("select public.reportar_jugador($1, $2, $3)", [steam64, motivo, detalle]));
const retirar = (uid, steam64) => como(uid, (c) => c.query("select public.retirar_reporte($1)", [steam64]));
const reportesDe = async (uid, ids) => (await como(uid, (c) => c.query("select public.reportes_de($1) as r", [JSON.stringify(ids)]))).rows[0].r;
const ranking = async (uid, motivo = null, dias = null, minimo = 1) =>
  (await como(uid, (c) => c.query("select * from public.ranking_reportados($1, $2, $3)", [motivo, dias, minimo]))).rows;
const ficha = (steam64, extra = {}) => ({
  version: 1,
  steam64,
  nombre: "s1mple",
  avatar: "https://avatars.steamstatic.com/a.jpg",
  confianza: { puntaje: 12, nivel: "dudoso", motivos: [], anomalias: {} },
  steam: { vac: 1, juego: 2 },
  ...extra,
});
const guardarFicha = (f) => como("servicio", (c) => c.query("select public.guardar_ficha_cs2($1, $2)", [f.steam64, f]));
const reportado = async (steam64) => (await base.pool.query("select nombre, avatar, bans, confianza from public.cs2_reportados where steam64 = $1", [steam64])).rows[0];

describe("reportes", () => {
  it("cada uno ve el total de todos, pero solo sabe si uno es suyo", async () => {
    await reportar(ana, TRAMPOSO, "aimbot", "  lo sigue por las paredes  ");
    await reportar(beto, TRAMPOSO, "wallhack");
    await reportar(beto, OTRO, "aimbot");
    const deAna = await reportesDe(ana, [TRAMPOSO, OTRO, TERCERO]);
    assert.deepEqual(Object.keys(deAna).sort(), [TRAMPOSO, OTRO].sort(), "el que no tiene reportes no aparece");
    assert.equal(deAna[TRAMPOSO].total, 2);
    assert.deepEqual(deAna[TRAMPOSO].motivos, { aimbot: 1, wallhack: 1 });
    assert.equal(deAna[TRAMPOSO].mio, true);
    assert.equal(deAna[OTRO].mio, false);
    assert.ok(!Number.isNaN(Date.parse(deAna[TRAMPOSO].ultimo)));
    const deBeto = await reportesDe(beto, [TRAMPOSO]);
    assert.equal(deBeto[TRAMPOSO].mio, true);
    const detalle = await base.pool.query("select detalle from public.cs2_reportes where usuario_id = $1", [ana]);
    assert.equal(detalle.rows[0].detalle, "lo sigue por las paredes");
  });

  it("reportar de nuevo al mismo cambia el motivo, no suma otro", async () => {
    await reportar(ana, TRAMPOSO, "aimbot");
    await reportar(ana, TRAMPOSO, "spinbot");
    const r = await reportesDe(ana, [TRAMPOSO]);
    assert.equal(r[TRAMPOSO].total, 1);
    assert.deepEqual(r[TRAMPOSO].motivos, { spinbot: 1 });
  });

  it("solo se consultan los primeros 20 jugadores y se ignoran los ids inválidos", async () => {
    const ids = Array.from({ length: 25 }, (_, i) => `765611980000001${String(i).padStart(2, "0")}`);
    for (const id of ids) await reportar(beto, id);
    const r = await reportesDe(ana, ["no-es-un-id", ...ids, null]);
    // The invalid first entry still counts as one of the 20.
    assert.equal(Object.keys(r).length, 19);
    assert.ok(ids.slice(0, 19).every((id) => id in r));
    await falla(como(ana, (c) => c.query("select public.reportes_de($1)", [JSON.stringify({ no: "lista" })])), /Mandá una lista/);
  });

  it("los datos malos se rechazan en el servidor y no dejan nada", async () => {
    const casos = [
      [["123", "aimbot", ""], /SteamID64 válido/],
      [["86561198000000001", "aimbot", ""], /SteamID64 válido/],
      [[TRAMPOSO, "lag", ""], /Elegí un motivo/],
      [[TRAMPOSO, null, ""], /Elegí un motivo/],
      [[TRAMPOSO, "otro", "x".repeat(201)], /hasta 200 letras/],
    ];
    for (const [[id, motivo, detalle], patron] of casos) await falla(reportar(ana, id, motivo, detalle), patron);
    await reportar(ana, TRAMPOSO, "otro", "x".repeat(200));
    assert.equal((await base.pool.query("select count(*)::int as n from public.cs2_reportes")).rows[0].n, 1);
  });

  it("nadie lee, escribe ni borra los reportes de otro, ni pone uno a nombre de otro", async () => {
    await reportar(beto, TRAMPOSO);
    const vistos = await como(ana, (c) => c.query("select usuario_id from public.cs2_reportes"));
    assert.equal(vistos.rowCount, 0, "Ana no ve la fila de Beto");
    const borrados = await como(ana, (c) => c.query("delete from public.cs2_reportes where steam64 = $1", [TRAMPOSO]));
    assert.equal(borrados.rowCount, 0);
    await retirar(ana, TRAMPOSO);
    await falla(
      como(ana, (c) => c.query("insert into public.cs2_reportes (usuario_id, steam64, motivo) values ($1, $2, 'aimbot')", [beto, OTRO])),
      /permission denied/,
    );
    await falla(como(ana, (c) => c.query("update public.cs2_reportes set motivo = 'otro'")), /permission denied/);
    assert.equal((await reportesDe(beto, [TRAMPOSO]))[TRAMPOSO].total, 1);
  });

  it("retirar borra solo el propio", async () => {
    await reportar(ana, TRAMPOSO);
    await reportar(beto, TRAMPOSO);
    await retirar(ana, TRAMPOSO);
    const r = await reportesDe(beto, [TRAMPOSO]);
    assert.equal(r[TRAMPOSO].total, 1);
    assert.equal(r[TRAMPOSO].mio, true);
    assert.equal((await reportesDe(ana, [TRAMPOSO]))[TRAMPOSO].mio, false);
  });

  it("hasta 30 reportes nuevos por día; cambiar uno ya hecho sigue permitido", async () => {
    const ids = Array.from({ length: 30 }, (_, i) => `765611980000002${String(i).padStart(2, "0")}`);
    await Promise.all(ids.map((id) => reportar(ana, id)));
    await falla(reportar(ana, TRAMPOSO), /muchos reportes hoy/);
    await reportar(ana, ids[0], "otro");
    await reportar(beto, TRAMPOSO);
    assert.equal((await base.pool.query("select count(*)::int as n from public.cs2_reportes where usuario_id = $1", [ana])).rows[0].n, 30);
  });

  it("con una sesión sin usuario, o sin sesión, nada anda", async () => {
    await falla(reportar(null, TRAMPOSO), /Tenés que iniciar sesión/);
    await falla(reportesDe(null, [TRAMPOSO]), /Tenés que iniciar sesión/);
    await falla(ranking(null), /Tenés que iniciar sesión/);
    for (const sql of [
      ["select public.reportar_jugador($1, 'aimbot', '')", [TRAMPOSO]],
      ["select public.retirar_reporte($1)", [TRAMPOSO]],
      ["select public.reportes_de($1)", [JSON.stringify([TRAMPOSO])]],
      ["select public.datos_jugador_reportado($1)", [TRAMPOSO]],
      ["select * from public.ranking_reportados(null, null, 1)", []],
      ["select * from public.cs2_reportes", []],
      ["select * from public.cs2_reportados", []],
      ["select * from public.cs2_fichas", []],
    ]) {
      await falla(como("anon", (c) => c.query(...sql)), /permission denied/);
    }
    assert.equal((await base.pool.query("select count(*)::int as n from public.cs2_reportes")).rows[0].n, 0);
  });
});

describe("datos compartidos de los reportados", () => {
  it("ningún usuario escribe la ficha ni los datos del ranking por su cuenta", async () => {
    await reportar(ana, TRAMPOSO);
    const trucha = ficha(TRAMPOSO, { nombre: "inocente", steam: { vac: 0, juego: 0 }, confianza: { puntaje: 100 } });
    await falla(como(ana, (c) => c.query("select public.guardar_ficha_cs2($1, $2)", [TRAMPOSO, trucha])), /permission denied/);
    await falla(como(ana, (c) => c.query("insert into public.cs2_fichas (steam64, ficha) values ($1, $2)", [TRAMPOSO, trucha])), /permission denied/);
    await falla(
      como(ana, (c) => c.query("insert into public.cs2_reportados (steam64, nombre, bans) values ($1, 'inocente', 0)", [TRAMPOSO])),
      /permission denied/,
    );
    await falla(como(ana, (c) => c.query("update public.cs2_reportados set bans = 0")), /permission denied/);
    await falla(como(ana, (c) => c.query("select public.copiar_ficha_a_reportado($1)", [TRAMPOSO])), /permission denied/);
    // The procedure takes no values from the caller at all.
    await falla(
      como(ana, (c) => c.query("select public.datos_jugador_reportado($1, 'inocente', null, 0, 100)", [TRAMPOSO])),
      /does not exist/,
    );
    assert.equal((await base.pool.query("select count(*)::int as n from public.cs2_fichas")).rows[0].n, 0);
    assert.equal(await reportado(TRAMPOSO), undefined);
  });

  it("datos_jugador_reportado copia nombre, avatar, bans y puntaje de la ficha que armó el backend", async () => {
    await reportar(ana, TRAMPOSO);
    await guardarFicha(ficha(TRAMPOSO));
    assert.equal(await reportado(TRAMPOSO), undefined, "la ficha sola no entra al ranking hasta que alguien la abre");
    await como(beto, (c) => c.query("select public.datos_jugador_reportado($1)", [TRAMPOSO]));
    assert.deepEqual(await reportado(TRAMPOSO), { nombre: "s1mple", avatar: "https://avatars.steamstatic.com/a.jpg", bans: 3, confianza: 12 });
    // A newer card from the backend updates the shared row on its own.
    await guardarFicha(ficha(TRAMPOSO, { nombre: "renombrado", steam: { vac: 2, juego: 2 } }));
    assert.equal((await reportado(TRAMPOSO)).nombre, "renombrado");
    assert.equal((await reportado(TRAMPOSO)).bans, 4);
  });

  it("sin reportes, o sin ficha, no se crea ninguna fila compartida", async () => {
    await guardarFicha(ficha(OTRO));
    await como(ana, (c) => c.query("select public.datos_jugador_reportado($1)", [OTRO]));
    assert.equal(await reportado(OTRO), undefined);
    await reportar(ana, TERCERO);
    await como(ana, (c) => c.query("select public.datos_jugador_reportado($1)", [TERCERO]));
    assert.equal(await reportado(TERCERO), undefined);
  });

  it("un avatar que no es https no se guarda", async () => {
    await reportar(ana, TRAMPOSO);
    await guardarFicha(ficha(TRAMPOSO, { avatar: "javascript:alert(1)" }));
    await como(ana, (c) => c.query("select public.datos_jugador_reportado($1)", [TRAMPOSO]));
    assert.equal((await reportado(TRAMPOSO)).avatar, null);
  });

  it("la función del backend rechaza una ficha de otro jugador", async () => {
    await falla(como("servicio", (c) => c.query("select public.guardar_ficha_cs2($1, $2)", [TRAMPOSO, ficha(OTRO)])), /Ficha inválida/);
  });
});

describe("ranking_reportados", () => {
  async function sembrar() {
    const carla = await nuevaCuenta("carla@prueba.ar");
    await reportar(ana, TRAMPOSO, "aimbot");
    await reportar(beto, TRAMPOSO, "aimbot");
    await reportar(carla, TRAMPOSO, "wallhack");
    await reportar(beto, OTRO, "wallhack");
    await reportar(carla, TERCERO, "spinbot");
    // Carla's report of TERCERO is old.
    await base.pool.query("update public.cs2_reportes set creado = now() - interval '40 days' where steam64 = $1", [TERCERO]);
    await guardarFicha(ficha(TRAMPOSO));
    await como(ana, (c) => c.query("select public.datos_jugador_reportado($1)", [TRAMPOSO]));
  }

  it("ordena por total, con nombre y bans de la ficha, y marca los propios", async () => {
    await sembrar();
    const filas = await ranking(ana);
    assert.deepEqual(
      filas.map((f) => [f.steam64, f.total, f.mio, f.nombre, f.bans]),
      [
        [TRAMPOSO, 3, true, "s1mple", 3],
        [OTRO, 1, false, null, 0],
        [TERCERO, 1, false, null, 0],
      ],
    );
    assert.deepEqual(filas[0].motivos, { aimbot: 2, wallhack: 1 });
  });

  it("filtra por motivo, período y mínimo", async () => {
    await sembrar();
    const casos = [
      [["wallhack", null, 1], [[OTRO, 1], [TRAMPOSO, 1]]], // a tie goes to the latest report
      [[null, 30, 1], [[TRAMPOSO, 3], [OTRO, 1]]],
      [[null, null, 2], [[TRAMPOSO, 3]]],
      [["spinbot", 7, 1], []],
      [[null, null, 0], [[TRAMPOSO, 3], [OTRO, 1], [TERCERO, 1]]],
    ];
    for (const [args, esperado] of casos) {
      const filas = await ranking(beto, ...args);
      assert.deepEqual(filas.map((f) => [f.steam64, f.total]), esperado, JSON.stringify(args));
    }
  });

  it("rechaza un motivo o un período que no existen", async () => {
    await falla(ranking(ana, "lag"), /Ese motivo no existe/);
    await falla(ranking(ana, null, 0), /período/);
  });

  it("nunca dice quién reportó", async () => {
    await sembrar();
    const filas = await ranking(beto);
    const texto = JSON.stringify(filas);
    assert.ok(!texto.includes(ana) && !texto.includes(beto));
  });
});
