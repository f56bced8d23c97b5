// A throwaway cluster (and, when asked, the local backend over it) for the tests.
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { chmodSync, mkdtempSync, rmSync } from "node:fs";
import { request } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import pg from "pg";
import { firmarToken } from "../doble/auth.mjs";
import { arrancarPostgres } from "../doble/postgres.mjs";
import { crearDoble } from "../doble/servidor.mjs";

export const CLAVE = "sb_publishable_clave-de-las-pruebas-000000000";

export async function arrancarBase() {
  const carpeta = mkdtempSync(join(tmpdir(), "lumo-base-"));
  chmodSync(carpeta, 0o755);
  const pgsql = await arrancarPostgres({ carpeta: join(carpeta, "pg"), rapido: true });
  const pool = new pg.Pool({ ...pgsql.conexion, max: 8 });
  let deteniendo = false;
  pool.on("error", (e) => {
    if (!deteniendo) console.error(`conexión de la prueba perdida: ${e.message}`);
  });
  return {
    conexion: pgsql.conexion,
    pool,
    detener: async () => {
      deteniendo = true;
      await pool.end();
      await pgsql.detener();
      rmSync(carpeta, { recursive: true, force: true });
    },
  };
}

export async function arrancarDoble(base, opciones = {}) {
  const correos = [];
  const doble = await crearDoble({
    conexion: base.conexion,
    clave: CLAVE,
    secreto: "s".repeat(48),
    origenes: ["http://pagina.permitida"],
    esperaCorreo: 0,
    alCorreo: (c) => correos.push(c),
    ...opciones,
  });
  return { ...doble, correos, ultimoCodigo: (email) => correos.filter((c) => c.email === email).at(-1)?.codigo };
}

// A raw request to the local backend on `puerto`, so that a test controls
// every header and byte: `cuerpo` is bytes, a text or a value sent as JSON;
// a header set to null in `cabeceras` is left out. Answers {estado,
// cabeceras, cuerpo (the JSON read), texto}.
export function pedirDoble(puerto, metodo, ruta, { cuerpo, cabeceras = {}, token } = {}) {
  return new Promise((resolver, rechazar) => {
    const datos = cuerpo === undefined ? undefined : Buffer.isBuffer(cuerpo) ? cuerpo : Buffer.from(typeof cuerpo === "string" ? cuerpo : JSON.stringify(cuerpo));
    const h = { apikey: CLAVE, host: `127.0.0.1:${puerto}`, ...(datos ? { "content-type": "application/json", "content-length": datos.length } : {}), ...cabeceras };
    if (token) h.authorization = `Bearer ${token}`;
    for (const [k, v] of Object.entries(h)) if (v === null) delete h[k];
    const p = request({ host: "127.0.0.1", port: puerto, method: metodo, path: ruta, headers: h, setHost: false }, (r) => {
      const partes = [];
      r.on("data", (x) => partes.push(x));
      r.on("end", () => {
        const texto = Buffer.concat(partes).toString("utf8");
        resolver({ estado: r.statusCode, cabeceras: r.headers, cuerpo: texto ? JSON.parse(texto) : undefined, texto });
      });
    });
    p.on("error", rechazar);
    if (datos) p.write(datos);
    p.end();
  });
}

// Signs up and activates an account on `doble`: the session it answers.
export async function cuentaActiva(doble, email, password = "secreto1") {
  const alta = await pedirDoble(doble.puerto, "POST", "/auth/v1/signup", { cuerpo: { email, password } });
  assert.equal(alta.estado, 200, JSON.stringify(alta.cuerpo));
  const v = await pedirDoble(doble.puerto, "POST", "/auth/v1/verify", { cuerpo: { email, token: doble.ultimoCodigo(email), type: "signup" } });
  assert.equal(v.estado, 200, JSON.stringify(v.cuerpo));
  return v.cuerpo;
}

// An account made straight in the database (`consulta(sql, valores)`), with
// the user name `usuario` when given and a live session of a local backend
// signed with `secreto`: {id, email, token, sesion (the session as the
// client library stores it)}.
export async function cuentaConSesion(consulta, secreto, { email, usuario, segundos = 3600 }) {
  const id = randomUUID();
  await consulta("insert into auth.users (id, email) values ($1, $2)", [id, email]);
  if (usuario) await consulta("update public.perfiles set usuario = $2 where id = $1", [id, usuario]);
  const sesionId = randomUUID();
  await consulta("insert into doble.sesiones (id, usuario, refresco) values ($1, $2, $3)", [sesionId, id, randomUUID()]);
  const exp = Math.floor(Date.now() / 1000) + segundos;
  const token = firmarToken(secreto, { sub: id, email, role: "authenticated", aud: "authenticated", exp, session_id: sesionId });
  const user = { id, aud: "authenticated", role: "authenticated", email, app_metadata: {}, user_metadata: {}, created_at: new Date().toISOString() };
  return { id, email, token, sesion: JSON.stringify({ access_token: token, token_type: "bearer", expires_in: segundos, expires_at: exp, refresh_token: "renovar", user }) };
}
