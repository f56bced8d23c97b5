// The local stand-in for the hosted backend's HTTP interface: sign-in under
// /auth/v1, tables and procedures under /rest/v1. Loopback only; a request
// must name this server in its Host (no DNS rebinding), carry the publishable
// key, and come from an allowed origin when it comes from a page. Files
// under /storage/v1 (almacen.mjs).
import { createServer } from "node:http";
import pg from "pg";
import { crearAlmacen } from "./almacen.mjs";
import { crearAuth } from "./auth.mjs";
import { crearFunciones } from "./funciones.mjs";
import { crearFuncionesCs2 } from "./funciones-cs2.mjs";
import { crearFuncionesPerfiles } from "./funciones-perfiles.mjs";
import { responder } from "./http.mjs";
import { crearRest } from "./rest.mjs";

const CABECERAS_PERMITIDAS = "authorization, apikey, content-type, accept, accept-profile, content-profile, prefer, range, x-client-info, x-supabase-api-version, x-upsert, cache-control";

// `servicios`: addresses and keys of the outside services the functions read
// (funciones-cs2.mjs, funciones-perfiles.mjs); a function whose service is not set answers so.
export async function crearDoble({ conexion, puerto = 0, clave, secreto, origenes = [], esperaCorreo = 60, alCorreo, servicios = {} }) {
  if (!clave) throw new Error("Falta la clave publicable del backend local.");
  if (!secreto || secreto.length < 32) throw new Error("El secreto de firma del backend local es demasiado corto.");
  const pool = new pg.Pool({ ...conexion, max: 10 });
  pool.on("error", (e) => console.error(`[backend local] conexión perdida con PostgreSQL: ${e.message}`));
  const auth = crearAuth({ pool, secreto, esperaCorreo, alCorreo });
  const rest = crearRest({ pool, reclamos: auth.reclamos });
  const funciones = crearFunciones({ reclamos: auth.reclamos, funciones: { ...crearFuncionesCs2({ pool, servicios }), ...crearFuncionesPerfiles({ pool, servicios }) } });
  const almacen = crearAlmacen({ pool, reclamos: auth.reclamos });
  const permitidos = new Set(origenes);
  let anfitriones = new Set();

  const servidor = createServer(async (pedido, res) => {
    const origen = pedido.headers.origin;
    if (!anfitriones.has(pedido.headers.host ?? "")) return responder(res, 421, { message: "Misdirected request" });
    if (origen !== undefined && !permitidos.has(origen)) return responder(res, 403, { message: "Origin not allowed" });
    const cors = origen
      ? { "Access-Control-Allow-Origin": origen, Vary: "Origin", "Access-Control-Expose-Headers": "content-range, x-supabase-api-version" }
      : {};
    for (const [k, v] of Object.entries(cors)) res.setHeader(k, v);
    if (pedido.method === "OPTIONS") {
      res.writeHead(204, {
        "Access-Control-Allow-Methods": "GET, POST, PUT, PATCH, DELETE",
        "Access-Control-Allow-Headers": CABECERAS_PERMITIDAS,
        "Access-Control-Max-Age": "600",
      });
      return res.end();
    }
    let url;
    try {
      url = new URL(pedido.url ?? "/", "http://local");
    } catch {
      return responder(res, 400, { message: "Bad request" });
    }
    // Public files of a public bucket are read without the key, as images are.
    if (/^\/storage\/v1\/object\/public\//.test(url.pathname) && (pedido.method === "GET" || pedido.method === "HEAD")) {
      return almacen.atender(pedido, res, url.pathname.slice("/storage/v1".length));
    }
    if (pedido.headers.apikey !== clave) return responder(res, 401, { message: "Invalid API key", hint: "Double check your API key." });
    res.setHeader("x-supabase-api-version", "2024-01-01");
    if (url.pathname.startsWith("/auth/v1/")) return auth.atender(pedido, res, url.pathname.slice("/auth/v1".length), url.searchParams);
    if (url.pathname.startsWith("/rest/v1/")) return rest.atender(pedido, res, url.pathname.slice("/rest/v1".length), url.searchParams);
    if (url.pathname.startsWith("/functions/v1/")) return funciones.atender(pedido, res, url.pathname.slice("/functions/v1".length));
    if (url.pathname.startsWith("/storage/v1/")) return almacen.atender(pedido, res, url.pathname.slice("/storage/v1".length));
    return responder(res, 404, { message: "Not found" });
  });
  servidor.requestTimeout = 30_000;
  servidor.headersTimeout = 10_000;
  servidor.maxHeadersCount = 64;

  await new Promise((resolver, rechazar) => {
    servidor.once("error", rechazar);
    servidor.listen(puerto, "127.0.0.1", resolver);
  });
  const real = servidor.address().port;
  anfitriones = new Set([`127.0.0.1:${real}`, `localhost:${real}`]);
  return {
    puerto: real,
    url: `http://127.0.0.1:${real}`,
    cerrar: async () => {
      const cerrado = new Promise((r) => servidor.close(() => r()));
      servidor.closeAllConnections();
      await cerrado;
      await pool.end();
    },
  };
}
