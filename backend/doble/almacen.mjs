// File storage of the local backend under /storage/v1, in the shape the
// client library sends and reads: upload of raw bytes to
// /object/<bucket>/<path>, removal by a list of paths, and public reads of
// a public bucket's files. Writes run as the request's role, so the row
// rules on storage.objects decide; the bucket's size cap and content types
// are checked here, as the hosted service does.
import { Rechazo, esObjeto, leerBytes, leerCuerpo, responder } from "./http.mjs";

const RUTA = /^[A-Za-z0-9_.-]{1,100}(\/[A-Za-z0-9_.-]{1,200}){0,8}$/;
const BUCKET = /^[a-z0-9-]{1,63}$/;
const errorAlmacen = (estado, message, error = "InvalidRequest") => new Rechazo(estado, { statusCode: String(estado), error, message });

// A body over the bucket's cap is refused in the storage service's words.
const errorSubida = (estado, texto) =>
  estado === 413 ? errorAlmacen(413, "The object exceeded the maximum allowed size", "Payload too large") : errorAlmacen(estado, texto);

export function crearAlmacen({ pool, reclamos }) {
  async function comoRol(pedido, sql, valores) {
    const carga = await reclamos(pedido);
    if (!carga) throw errorAlmacen(403, "new row violates row-level security policy", "Unauthorized");
    const c = await pool.connect();
    try {
      await c.query("begin");
      await c.query("set local role authenticated");
      await c.query("select set_config('request.jwt.claims', $1, true)", [JSON.stringify(carga)]);
      const r = await c.query(sql, valores);
      await c.query("commit");
      return r;
    } catch (e) {
      await c.query("rollback").catch(() => {});
      if (e instanceof Rechazo) throw e;
      if (e.code === "42501") throw errorAlmacen(403, "new row violates row-level security policy", "Unauthorized");
      if (e.code === "23505") throw errorAlmacen(409, "The resource already exists", "Duplicate");
      throw e;
    } finally {
      c.release();
    }
  }

  async function bucket(id) {
    if (!BUCKET.test(id)) throw errorAlmacen(400, "Invalid bucket name");
    const r = await pool.query("select id, public, file_size_limit, allowed_mime_types from storage.buckets where id = $1", [id]);
    if (!r.rows[0]) throw errorAlmacen(404, "Bucket not found", "Bucket not found");
    return r.rows[0];
  }

  async function subir(pedido, res, b, ruta) {
    const info = await bucket(b);
    const tipo = (pedido.headers["content-type"] ?? "").split(";")[0].trim().toLowerCase();
    if (info.allowed_mime_types && !info.allowed_mime_types.includes(tipo)) throw errorAlmacen(415, `mime type ${tipo || "(none)"} is not supported`, "invalid_mime_type");
    const tope = Number(info.file_size_limit ?? 50 * 1024 * 1024);
    const declarado = pedido.headers["content-length"];
    if (declarado !== undefined && (!/^\d+$/.test(declarado) || Number(declarado) > tope)) throw errorAlmacen(413, "The object exceeded the maximum allowed size", "Payload too large");
    const bytes = await leerBytes(pedido, tope, errorSubida);
    if (bytes.length === 0) throw errorAlmacen(400, "Empty file");
    const reemplazar = pedido.headers["x-upsert"] === "true";
    const sql = `insert into storage.objects (bucket_id, name, contenido, tipo) values ($1, $2, $3, $4)${reemplazar ? " on conflict (bucket_id, name) do update set contenido = excluded.contenido, tipo = excluded.tipo" : ""}`;
    await comoRol(pedido, sql, [b, ruta, bytes, tipo]);
    return responder(res, 200, { Key: `${b}/${ruta}`, Id: `${b}/${ruta}` });
  }

  async function quitar(pedido, res, b) {
    await bucket(b);
    const cuerpo = await leerCuerpo(pedido, 64 * 1024, (estado, texto) => errorAlmacen(estado, texto));
    if (!esObjeto(cuerpo) || !Array.isArray(cuerpo.prefixes) || cuerpo.prefixes.length > 1000 || !cuerpo.prefixes.every((p) => typeof p === "string")) {
      throw errorAlmacen(400, "prefixes must be a list of paths");
    }
    const r = await comoRol(pedido, "delete from storage.objects where bucket_id = $1 and name = any($2::text[]) returning name, bucket_id", [b, cuerpo.prefixes]);
    return responder(res, 200, r.rows.map((f) => ({ name: f.name, bucket_id: f.bucket_id })));
  }

  async function leerPublico(res, b, ruta) {
    const info = await bucket(b);
    if (!info.public) throw errorAlmacen(400, "Bucket is not public");
    const r = await pool.query("select contenido, tipo from storage.objects where bucket_id = $1 and name = $2", [b, ruta]);
    if (!r.rows[0]) throw errorAlmacen(404, "Object not found", "not_found");
    res.writeHead(200, { "Content-Type": r.rows[0].tipo, "Content-Length": r.rows[0].contenido.length, "X-Content-Type-Options": "nosniff", "Cache-Control": "max-age=3600" });
    res.end(r.rows[0].contenido);
  }

  async function atender(pedido, res, ruta) {
    try {
      const publico = /^\/object\/public\/([^/]+)\/(.+)$/.exec(ruta);
      if (publico) {
        if (pedido.method !== "GET" && pedido.method !== "HEAD") throw errorAlmacen(405, "Method not allowed");
        const p = decodeURIComponent(publico[2]);
        if (!RUTA.test(p)) throw errorAlmacen(400, "Invalid key");
        return await leerPublico(res, publico[1], p);
      }
      const objeto = /^\/object\/([^/]+)(?:\/(.+))?$/.exec(ruta);
      if (!objeto) throw errorAlmacen(404, "Not found", "not_found");
      if (objeto[2] === undefined) {
        if (pedido.method !== "DELETE") throw errorAlmacen(405, "Method not allowed");
        return await quitar(pedido, res, objeto[1]);
      }
      const p = decodeURIComponent(objeto[2]);
      if (!RUTA.test(p) || p.split("/").some((s) => s === "." || s === "..")) throw errorAlmacen(400, "Invalid key");
      if (pedido.method === "POST" || pedido.method === "PUT") return await subir(pedido, res, objeto[1], p);
      throw errorAlmacen(405, "Method not allowed");
    } catch (e) {
      if (e instanceof Rechazo) return responder(res, e.estado, e.cuerpo);
      console.error(`[backend local] error en ${pedido.method} /storage/v1${ruta}: ${e?.stack ?? e}`);
      return responder(res, 500, { statusCode: "500", error: "internal", message: "Unexpected failure" });
    }
  }
  return { atender };
}
