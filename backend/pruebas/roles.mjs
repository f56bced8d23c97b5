// Shared by the schema tests: accounts, and queries run as a signed-in user,
// as a session without a user id, or as nobody (the anonymous role).
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";

export async function nuevaCuenta(base, email) {
  const id = randomUUID();
  await base.pool.query("insert into auth.users (id, email) values ($1, $2)", [id, email]);
  return id;
}

// Runs `f(cliente)` inside one transaction as `uid` (null: signed in without
// a user id in the claims; "anon": the anonymous role).
export async function como(base, uid, f) {
  const c = await base.pool.connect();
  try {
    await c.query("begin");
    await c.query(uid === "anon" ? "set local role anon" : "set local role authenticated");
    const claims = uid === "anon" ? { role: "anon" } : uid === null ? { role: "authenticated" } : { sub: uid, role: "authenticated" };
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
