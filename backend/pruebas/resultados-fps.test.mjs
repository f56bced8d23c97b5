// The community table of frame-rate results on a real PostgreSQL: everyone
// signed in reads it, each user writes only the own rows, and the alias is
// the owner's user name whatever the page sends.
import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { arrancarBase } from "./comun.mjs";

let base;
let ana;
let beto;

before(async () => {
  base = await arrancarBase();
});
after(async () => {
  await base?.detener();
});

async function nuevaCuenta(email, usuario) {
  const id = randomUUID();
  await base.pool.query("insert into auth.users (id, email) values ($1, $2)", [id, email]);
  if (usuario) await base.pool.query("update public.perfiles set usuario = $2 where id = $1", [id, usuario]);
  return id;
}

beforeEach(async () => {
  await base.pool.query("truncate auth.users cascade");
  ana = await nuevaCuenta("ana@prueba.ar", "ana");
  beto = await nuevaCuenta("beto@prueba.ar", null);
});

async function como(uid, f) {
  const c = await base.pool.connect();
  try {
    await c.query("begin");
    await c.query(uid === "anon" ? "set local role anon" : "set local role authenticated");
    await c.query("select set_config('request.jwt.claims', $1, true)", [JSON.stringify(uid === "anon" ? { role: "anon" } : { sub: uid, role: "authenticated" })]);
    const r = await f(c);
    await c.query("commit");
    return r;
  } catch (e) {
    await c.query("rollback");
    throw e;
  } finally {
    c.release();
  }
}

const falla = (promesa, patron) =>
  assert.rejects(promesa, (e) => {
    assert.match(e.message, patron);
    return true;
  });

const VALORES = "fps_antes, low1_antes, low01_antes, fps_despues, low1_despues, low01_despues";
const publicar = (uid, juego, alias, fps = 100, usuario = null) =>
  como(uid, (c) =>
    c.query(
      `insert into public.resultados_fps (${usuario ? "usuario_id, " : ""}alias, juego, gpu, ${VALORES}) values (${usuario ? "$4, " : ""}$1, $2, 'RTX', $3, 1, 1, $3, 1, 1)
       on conflict (usuario_id, juego) do update set alias = excluded.alias, fps_despues = excluded.fps_despues`,
      usuario ? [alias, juego, fps, usuario] : [alias, juego, fps],
    ),
  );

describe("resultados_fps", () => {
  it("el alias es siempre el nombre de usuario del dueño, mande lo que mande la página", async () => {
    await publicar(ana, "CS2", "otro_nombre");
    await publicar(beto, "CS2", "ana");
    const r = await como(ana, (c) => c.query("select usuario_id, alias from public.resultados_fps order by alias nulls last"));
    assert.deepEqual(r.rows, [{ usuario_id: ana, alias: "ana" }, { usuario_id: beto, alias: null }]);
  });

  it("una fila por usuario y juego: publicar de nuevo la actualiza", async () => {
    await publicar(ana, "CS2", "ana", 100);
    await publicar(ana, "CS2", "ana", 140);
    await publicar(ana, "Deadlock", "ana", 90);
    const r = await base.pool.query("select juego, fps_despues from public.resultados_fps order by juego");
    assert.deepEqual(r.rows, [{ juego: "CS2", fps_despues: 140 }, { juego: "Deadlock", fps_despues: 90 }]);
  });

  it("nadie publica, cambia ni borra a nombre de otro", async () => {
    await falla(publicar(beto, "CS2", "x", 100, ana), /row-level security/);
    await publicar(ana, "CS2", "ana");
    const cambio = await como(beto, (c) => c.query("update public.resultados_fps set fps_despues = 1"));
    const borrado = await como(beto, (c) => c.query("delete from public.resultados_fps"));
    assert.equal(cambio.rowCount, 0);
    assert.equal(borrado.rowCount, 0);
    const propio = await como(ana, (c) => c.query("delete from public.resultados_fps where usuario_id = $1", [ana]));
    assert.equal(propio.rowCount, 1);
  });

  it("sin sesión no se lee ni se escribe; los valores fuera de rango se rechazan", async () => {
    await publicar(ana, "CS2", "ana");
    await falla(como("anon", (c) => c.query("select * from public.resultados_fps")), /permission denied/);
    await falla(publicar(ana, "", "ana"), /check constraint/);
    await falla(publicar(ana, "CS2", "ana", -1), /check constraint/);
  });
});
