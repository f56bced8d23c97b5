// A signed-in account with a chosen name, for the browser tests of the pages
// behind the access gate: the session as the backend's client stores it, and
// the one backend read the gate makes (the own row of `perfiles`), answered
// through a Playwright route; any other backend request is answered 500 and
// recorded in the list the route helper returns.
import { readFileSync } from "node:fs";

const LOCAL = JSON.parse(readFileSync(new URL("../../backend/local.json", import.meta.url), "utf8"));
export const CLAVE_SESION = `sb-${new URL(LOCAL.url).hostname.split(".")[0]}-auth-token`;
const ID = "00000000-0000-4000-8000-000000000001";

export function sesionGuardada(email = "prueba@lumo.test") {
  const ahora = Math.floor(Date.now() / 1000);
  const b64 = (o) => Buffer.from(JSON.stringify(o)).toString("base64url");
  const token = `${b64({ alg: "HS256", typ: "JWT" })}.${b64({ sub: ID, email, role: "authenticated", aud: "authenticated", exp: ahora + 86400 })}.firma`;
  return JSON.stringify({
    access_token: token,
    token_type: "bearer",
    expires_in: 86400,
    expires_at: ahora + 86400,
    refresh_token: "renovar",
    user: { id: ID, aud: "authenticated", role: "authenticated", email, app_metadata: {}, user_metadata: {}, created_at: new Date().toISOString() },
  });
}

// Answers the gate's read of the own profile with `usuario` (null: the read
// fails, so the name stays not yet known and the shell falls back to the
// Windows user) and the home page's community figures and videos (empty);
// records anything else.
export async function rutaBackendConNombre(pagina, usuario = "prueba", inesperados = []) {
  await pagina.route(`${LOCAL.url}/**`, (ruta) => {
    const pedido = ruta.request();
    const url = new URL(pedido.url());
    const cors = { "Access-Control-Allow-Origin": "*", "Access-Control-Allow-Headers": "*", "Access-Control-Allow-Methods": "*" };
    if (pedido.method() === "OPTIONS") return ruta.fulfill({ status: 204, headers: cors });
    if (pedido.method() === "GET" && url.pathname === "/rest/v1/perfiles" && usuario !== null) {
      return ruta.fulfill({ status: 200, headers: cors, contentType: "application/json", body: JSON.stringify([{ usuario }]) });
    }
    // The home page's two reads, answered empty: no figures, no videos.
    if (pedido.method() === "POST" && url.pathname === "/rest/v1/rpc/estadisticas_comunidad") {
      return ruta.fulfill({ status: 200, headers: cors, contentType: "application/json", body: "[]" });
    }
    if (pedido.method() === "POST" && url.pathname === "/functions/v1/reels") {
      return ruta.fulfill({ status: 200, headers: cors, contentType: "application/json", body: JSON.stringify({ reels: [] }) });
    }
    inesperados.push(`${pedido.method()} ${url.pathname}`);
    return ruta.fulfill({ status: 500, headers: cors, contentType: "application/json", body: JSON.stringify({ message: "no previsto en la prueba" }) });
  });
  return inesperados;
}
