// Shared by the schema tests: a throwaway database per test file with fresh
// accounts before each test, and queries run as a signed-in user, as a
// session without a user id, as nobody (the anonymous role) or as the
// backend's own functions.
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { after, before, beforeEach } from "node:test";
import { arrancarBase } from "./comun.mjs";

// A user of auth.users, with the user name `usuario` when one is given.
export async function nuevaCuenta(base, email, usuario) {
  const id = randomUUID();
  await base.pool.query("insert into auth.users (id, email) values ($1, $2)", [id, email]);
  if (usuario) await base.pool.query("update public.perfiles set usuario = $2 where id = $1", [id, usuario]);
  return id;
}

// Runs `f(cliente)` inside one transaction as `uid` (null: signed in without
// a user id in the claims; "anon": the anonymous role; "servicio": the
// service_role of the backend's own functions).
export async function como(base, uid, f) {
  const c = await base.pool.connect();
  try {
    await c.query("begin");
    const rol = uid === "anon" ? "anon" : uid === "servicio" ? "service_role" : "authenticated";
    await c.query(`set local role ${rol}`);
    const claims = uid === "anon" || uid === "servicio" || uid === null ? { role: rol } : { sub: uid, role: rol };
    await c.query("select set_config('request.jwt.claims', $1, true)", [JSON.stringify(claims)]);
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

export const falla = async (promesa, patron) => {
  await assert.rejects(promesa, (e) => {
    assert.match(e.message, patron);
    return true;
  });
};

// The test file's database: started before its tests, stopped after them.
// Before each test every account goes and `cuentas` (name → {email,
// usuario}) are made anew; `alEmpezar(ids)` gets their ids by name and does
// the file's own set-up. The answer stands for the base (`pool`, `conexion`)
// once the file's tests run.
export function baseDePrueba({ cuentas = {}, alEmpezar } = {}) {
  let real = null;
  before(async () => {
    real = await arrancarBase();
  });
  after(async () => {
    await real?.detener();
  });
  beforeEach(async () => {
    await real.pool.query("truncate auth.users cascade");
    const ids = {};
    for (const [nombre, c] of Object.entries(cuentas)) ids[nombre] = await nuevaCuenta(real, c.email, c.usuario);
    await alEmpezar?.(ids);
  });
  return {
    get pool() {
      return real.pool;
    },
    get conexion() {
      return real.conexion;
    },
  };
}
