// Play hours on a real PostgreSQL: sumar_horas adds only to the caller's
// rows and never twice for one upload; the rows are the owner's alone; the
// visibility switch, the player search and the public profile.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { baseDePrueba, como as comoEn, falla } from "./roles.mjs";

let ana;
let beto;

const base = baseDePrueba({
  cuentas: { ana: { email: "ana@prueba.ar", usuario: "ana.gg" }, beto: { email: "beto@prueba.ar", usuario: "Beto_99" } },
  alEmpezar: (ids) => ({ ana, beto } = ids),
});

const como = (uid, f) => comoEn(base, uid, f);
const q = (uid, sql, valores) => como(uid, (c) => c.query(sql, valores));
const sumar = async (uid, datos, lote = randomUUID()) =>
  (await q(uid, "select public.sumar_horas($1::jsonb, $2::uuid) as r", [JSON.stringify(datos), lote])).rows[0].r;
const totales = async (uid) =>
  (await base.pool.query("select juego_id, nombre, segundos::int, sesiones::int, extract(epoch from ultima) * 1000 as ultima from public.horas_juego where usuario_id = $1 order by juego_id", [uid])).rows.map(
    (f) => ({ ...f, ultima: f.ultima === null ? null : Number(f.ultima) }),
  );
const dias = async (uid) =>
  (await base.pool.query("select juego_id, to_char(fecha, 'YYYY-MM-DD') as fecha, segundos::int from public.horas_dia where usuario_id = $1 order by juego_id, fecha", [uid])).rows;

const CS2 = { nombre: "Counter-Strike 2", segundos: 3600, sesiones: 2, ultima: 1760000000000, dias: { "2026-12-18": 1800, "2026-12-19": 1800 } };

describe("sumar_horas", () => {
  it("suma segundos, sesiones y días a las filas del que llama, y la última vez es la más nueva", async () => {
    assert.equal(await sumar(ana, { "steam:730": CS2 }), true);
    assert.equal(await sumar(ana, { "steam:730": { nombre: "", segundos: 60, sesiones: 0, ultima: 1750000000000, dias: { "2026-12-19": 60 } } }), true);
    assert.deepEqual(await totales(ana), [{ juego_id: "steam:730", nombre: "Counter-Strike 2", segundos: 3660, sesiones: 2, ultima: 1760000000000 }]);
    assert.deepEqual(await dias(ana), [
      { juego_id: "steam:730", fecha: "2026-12-18", segundos: 1800 },
      { juego_id: "steam:730", fecha: "2026-12-19", segundos: 1860 },
    ]);
    assert.deepEqual(await totales(beto), []);
  });

  it("la misma subida mandada dos veces se cuenta una sola vez", async () => {
    const lote = randomUUID();
    assert.equal(await sumar(ana, { "steam:730": CS2 }, lote), true);
    assert.equal(await sumar(ana, { "steam:730": CS2 }, lote), false);
    assert.equal((await totales(ana))[0].segundos, 3600);
    assert.equal((await dias(ana)).reduce((s, d) => s + d.segundos, 0), 3600);
    // The same id from another user is another upload.
    assert.equal(await sumar(beto, { "steam:730": CS2 }, lote), true);
    assert.equal((await totales(beto))[0].segundos, 3600);
  });

  it("dos envíos de la misma subida a la vez: uno suma y el otro no", async () => {
    const lote = randomUUID();
    const r = await Promise.allSettled([sumar(ana, { "steam:730": CS2 }, lote), sumar(ana, { "steam:730": CS2 }, lote)]);
    const valores = r.map((x) => (x.status === "fulfilled" ? x.value : "error"));
    assert.ok(valores.filter((v) => v === true).length === 1, JSON.stringify(valores));
    assert.equal((await totales(ana))[0].segundos, 3600);
  });

  it("una subida con datos malos no suma nada, tampoco de los juegos buenos", async () => {
    const malos = [
      { "steam:730": { segundos: 12.5 } },
      { "steam:730": { segundos: -3 } },
      { "steam:730": { segundos: "12" } },
      { "steam:730": { sesiones: 1.5 } },
      { "steam:730": { segundos: 400 * 86400 } },
      { "steam:730": { dias: { "2026-02-30": 10 } } },
      { "steam:730": { dias: { "19-12-2026": 10 } } },
      { "steam:730": { dias: { "2026-12-19": 86401 } } },
      { "steam:730": { dias: ["2026-12-19"] } },
      { "steam:730": { nombre: 5 } },
      { "steam:730": [3600] },
      { "": { segundos: 1 } },
    ];
    for (const malo of malos) {
      await falla(sumar(ana, { "steam:570": { segundos: 100 }, ...malo }), /Los datos de horas no tienen la forma esperada/);
    }
    await falla(q(ana, "select public.sumar_horas('[]'::jsonb, $1::uuid)", [randomUUID()]), /forma esperada/);
    await falla(q(ana, "select public.sumar_horas('{}'::jsonb, null)"), /Falta el identificador/);
    assert.deepEqual(await totales(ana), []);
    assert.equal((await base.pool.query("select count(*)::int as n from public.horas_lotes")).rows[0].n, 0, "un lote rechazado no queda anotado");
  });

  it("sin sesión o sin usuario en los reclamos no suma", async () => {
    await falla(sumar("anon", { "steam:730": CS2 }), /permission denied/);
    await falla(sumar(null, { "steam:730": CS2 }), /Tenés que iniciar sesión/);
    assert.equal((await base.pool.query("select count(*)::int as n from public.horas_juego")).rows[0].n, 0);
  });
});

describe("filas de horas", () => {
  it("cada uno lee solo las suyas, también sin filtro, y nadie las escribe a mano", async () => {
    await sumar(ana, { "steam:730": CS2 });
    await sumar(beto, { "steam:570": { nombre: "Dota 2", segundos: 120, sesiones: 1, dias: { "2026-12-19": 120 } } });
    for (const [uid, juego] of [[ana, "steam:730"], [beto, "steam:570"]]) {
      for (const t of ["horas_juego", "horas_dia"]) {
        const filas = (await q(uid, `select juego_id from public.${t}`)).rows;
        assert.ok(filas.length > 0 && filas.every((f) => f.juego_id === juego), `${t} de ${juego}`);
      }
    }
    await falla(q(ana, "insert into public.horas_juego (usuario_id, juego_id, segundos) values ($1, 'x', 999999)", [ana]), /permission denied/);
    await falla(q(ana, "update public.horas_juego set segundos = 999999"), /permission denied/);
    await falla(q(ana, "delete from public.horas_dia"), /permission denied/);
    await falla(q(ana, "insert into public.horas_lotes (usuario_id, lote) values ($1, $2)", [ana, randomUUID()]), /permission denied/);
    for (const t of ["horas_juego", "horas_dia", "horas_lotes"]) await falla(q("anon", `select * from public.${t}`), /permission denied/);
  });
});

describe("horas públicas, búsqueda y perfil público", () => {
  const publicas = (uid, v) => q(uid, "select public.cambiar_horas_publicas($1)", [v]);
  const buscar = async (uid, t) => (await q(uid, "select * from public.buscar_jugadores($1)", [t])).rows;
  const perfil = async (uid, u) => (await q(uid, "select public.perfil_publico($1) as r", [u])).rows[0].r;

  it("cambiar_horas_publicas cambia solo la fila del que llama", async () => {
    await publicas(ana, true);
    const r = (await base.pool.query("select id, horas_publicas from public.perfiles order by usuario")).rows;
    assert.deepEqual(Object.fromEntries(r.map((f) => [f.id, f.horas_publicas])), { [ana]: true, [beto]: false });
    assert.deepEqual((await q(ana, "select horas_publicas from public.perfiles")).rows, [{ horas_publicas: true }]);
    await falla(q(ana, "update public.perfiles set horas_publicas = false"), /permission denied/);
    await falla(publicas("anon", true), /permission denied/);
  });

  it("busca por usuario o nombre sin importar mayúsculas, con las horas solo si son públicas", async () => {
    await q(beto, "insert into public.jugadores (nombre, pais) values ('Roberto', 'UY')");
    await sumar(beto, { "steam:730": CS2 });
    await sumar(ana, { "steam:730": CS2 });
    assert.deepEqual(await buscar(ana, "@beto"), [{ usuario: "Beto_99", foto: null, nombre: "Roberto", pais: "UY", horas: null }]);
    await publicas(beto, true);
    assert.deepEqual((await buscar(ana, "rober")).map((f) => [f.usuario, Number(f.horas)]), [["Beto_99", 3600]]);
    assert.deepEqual(await buscar(ana, "b"), [], "con menos de 2 letras no busca");
    assert.deepEqual(await buscar(ana, "@b"), []);
    // LIKE's wildcards are plain characters in the text.
    assert.deepEqual(await buscar(ana, "%%"), []);
    assert.deepEqual((await buscar(ana, "o_9")).map((f) => f.usuario), ["Beto_99"]);
    assert.deepEqual(await buscar(ana, "a_g"), []);
    await falla(q("anon", "select * from public.buscar_jugadores('beto')"), /permission denied/);
  });

  it("el perfil público muestra las horas solo cuando el jugador las hace públicas, y nunca el mail", async () => {
    await sumar(beto, { "steam:730": { ...CS2, dias: { [new Date().toISOString().slice(0, 10)]: 3600 } } });
    await q(beto, "insert into public.perfiles_juego (juego) values ('cs2')");
    const oculto = await perfil(ana, "beto_99");
    assert.equal(oculto.usuario, "Beto_99");
    assert.equal(oculto.esMio, false);
    assert.equal(oculto.horasPublicas, false);
    assert.deepEqual(oculto.perfilesJuego, ["cs2"]);
    assert.equal("juegos" in oculto || "dias" in oculto, false);
    assert.ok(!JSON.stringify(oculto).includes("@prueba.ar"));
    await publicas(beto, true);
    const visible = await perfil(ana, "BETO_99");
    assert.deepEqual(visible.juegos.map((j) => [j.id, j.segundos, j.sesiones]), [["steam:730", 3600, 2]]);
    assert.deepEqual(Object.values(visible.dias), [{ "steam:730": 3600 }]);
    assert.equal(await perfil(ana, "nadie"), null);
    // One's own profile shows one's hours even when they are private.
    await sumar(ana, { "steam:730": CS2 });
    const mio = await perfil(ana, "ana.gg");
    assert.equal(mio.esMio, true);
    assert.equal(mio.juegos.length, 1);
    await falla(q("anon", "select public.perfil_publico('beto_99')"), /permission denied/);
  });
});
