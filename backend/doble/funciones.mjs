// The hosted backend's functions under /functions/v1/<name>: POST with a JSON
// body, a live session required. Each module adds its functions as
// name → async (cuerpo, { usuario }) => answer; a function rejects with
// `errorFuncion` (the client reads the body's `error`).
import { Rechazo, esObjeto, leerCuerpo, responder } from "./http.mjs";

const TOPE_CUERPO = 64 * 1024;
export const errorFuncion = (estado, texto) => new Rechazo(estado, { error: texto });

// Runs `f(cliente)` in one transaction as service_role, the role of the
// backend's own functions (the only writer of the tables they fill).
export async function comoServicio(pool, f) {
  const c = await pool.connect();
  try {
    await c.query("begin");
    await c.query("set local role service_role");
    const r = await f(c);
    await c.query("commit");
    return r;
  } catch (e) {
    await c.query("rollback").catch(() => {});
    throw e;
  } finally {
    c.release();
  }
}

export function crearFunciones({ reclamos, funciones }) {
  async function atender(pedido, res, ruta) {
    try {
      const nombre = /^\/([a-z0-9-]{1,64})$/.exec(ruta)?.[1];
      const f = nombre && Object.hasOwn(funciones, nombre) ? funciones[nombre] : null;
      // A function that is not deployed answers as the platform does, with no
      // `error` of a function's own: the page shows its connection text.
      if (!f) return responder(res, 404, { message: "Function not found" });
      if (pedido.method !== "POST") throw errorFuncion(405, "Method not allowed");
      const carga = await reclamos(pedido);
      if (!carga) throw errorFuncion(401, "Tenés que iniciar sesión.");
      const cuerpo = (await leerCuerpo(pedido, TOPE_CUERPO, errorFuncion)) ?? {};
      if (!esObjeto(cuerpo)) throw errorFuncion(400, "El pedido tiene que ser un objeto JSON.");
      return responder(res, 200, await f(cuerpo, { usuario: carga.sub }));
    } catch (e) {
      if (e instanceof Rechazo) return responder(res, e.estado, e.cuerpo);
      console.error(`[backend local] error en la función ${ruta}: ${e?.stack ?? e}`);
      return responder(res, 500, { error: "Falló el servidor. Reintentá en un rato." });
    }
  }
  return { atender };
}
