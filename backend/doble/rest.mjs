// Tables and procedures of the local backend over PostgreSQL, in the shape
// the client library sends and reads. Every request runs in a transaction
// under the request's role (anon or authenticated) with its claims, so the
// row rules and grants of the schema decide what it may see and change.
// Outside input never becomes SQL text: names are checked against a strict
// pattern and quoted, values travel as parameters.
import { Rechazo, esObjeto, leerCuerpo, responder } from "./http.mjs";

const TOPE_CUERPO = 2 * 1024 * 1024;
const NOMBRE = /^[a-z_][a-z0-9_]{0,62}$/;
const OPERADORES = { eq: "=", neq: "<>", gt: ">", gte: ">=", lt: "<", lte: "<=" };

export const errorRest = (estado, message, code = "PGRST100", details = null, hint = null) => new Rechazo(estado, { code, details, hint, message });
const errorForma = (estado, texto) => errorRest(estado, texto, estado === 413 ? "PGRST413" : "PGRST102");

function nombre(n) {
  if (typeof n !== "string" || !NOMBRE.test(n)) throw errorRest(400, `"${String(n).slice(0, 64)}" is not a valid name`);
  return `"${n}"`;
}

// select=a,b,c or *. Only plain columns.
function columnas(texto) {
  if (texto === undefined || texto === "*") return "*";
  const lista = texto.split(",").map((c) => c.trim());
  if (lista.length === 0 || lista.length > 64) throw errorRest(400, "Invalid select list");
  return lista.map(nombre).join(", ");
}

// Filters of the query string: column=op.value.
function filtros(consulta, valores, alias = "") {
  const partes = [];
  for (const [clave, valor] of consulta) {
    if (["select", "order", "limit", "offset", "on_conflict", "columns"].includes(clave)) continue;
    const col = alias + nombre(clave);
    const m = /^(not\.)?([a-z]+)\.([\s\S]*)$/.exec(valor);
    if (!m) throw errorRest(400, `Invalid filter on ${clave}`);
    const [, negado, op, resto] = m;
    let cond;
    if (op in OPERADORES) {
      valores.push(resto);
      cond = `${col} ${OPERADORES[op]} $${valores.length}`;
    } else if (op === "is") {
      const v = { null: "null", true: "true", false: "false" }[resto];
      if (!v) throw errorRest(400, `Invalid "is" value on ${clave}`);
      cond = `${col} is ${v}`;
    } else if (op === "like" || op === "ilike") {
      valores.push(resto.replaceAll("*", "%"));
      cond = `${col}::text ${op} $${valores.length}`;
    } else if (op === "in") {
      const lista = /^\(([\s\S]*)\)$/.exec(resto);
      if (!lista) throw errorRest(400, `Invalid "in" list on ${clave}`);
      valores.push(lista[1] === "" ? [] : lista[1].split(",").map((v) => v.replace(/^"(.*)"$/, "$1")));
      cond = `${col}::text = any($${valores.length}::text[])`;
    } else {
      throw errorRest(400, `Unknown operator ${op}`);
    }
    partes.push(negado ? `not (${cond})` : cond);
  }
  return partes.length ? ` where ${partes.join(" and ")}` : "";
}

function orden(texto) {
  if (!texto) return "";
  const partes = texto.split(",").map((p) => {
    const [col, ...mods] = p.split(".");
    const sql = [nombre(col)];
    for (const m of mods) {
      if (m === "asc" || m === "desc") sql.push(m);
      else if (m === "nullsfirst") sql.push("nulls first");
      else if (m === "nullslast") sql.push("nulls last");
      else throw errorRest(400, `Invalid order modifier ${m}`);
    }
    return sql.join(" ");
  });
  return ` order by ${partes.join(", ")}`;
}

function entero(texto, que) {
  if (texto === null) return "";
  if (!/^\d{1,9}$/.test(texto)) throw errorRest(400, `Invalid ${que}`);
  return ` ${que} ${Number(texto)}`;
}

function preferencias(pedido) {
  const p = new Set();
  for (const parte of (pedido.headers.prefer ?? "").split(",")) if (parte.trim()) p.add(parte.trim());
  return p;
}

const ESTADOS = { 23505: 409, 23503: 409, 42501: 403, "42P01": 404, 42883: 404, 42703: 400, P0002: 404, "57014": 504 };

export function crearRest({ pool, reclamos }) {
  // Runs `sql` as the request's role in one transaction.
  async function comoRol(pedido, sql, valores) {
    const carga = await reclamos(pedido);
    const autorizacion = pedido.headers.authorization;
    const rol = carga ? "authenticated" : "anon";
    // A bearer that is not the API key and not a live session is refused.
    if (!carga && autorizacion && autorizacion !== `Bearer ${pedido.headers.apikey}`) {
      throw errorRest(401, "JWT expired or invalid", "PGRST301");
    }
    const cliente = await pool.connect();
    try {
      await cliente.query("begin");
      await cliente.query(`set local role ${rol}`);
      await cliente.query("select set_config('request.jwt.claims', $1, true), set_config('statement_timeout', '10s', true)", [JSON.stringify(carga ?? { role: "anon" })]);
      const r = await cliente.query(sql, valores);
      await cliente.query("commit");
      return r;
    } catch (e) {
      await cliente.query("rollback").catch(() => {});
      if (e instanceof Rechazo) throw e;
      if (typeof e.code === "string") {
        let estado = ESTADOS[e.code] ?? (e.code.startsWith("22") || e.code.startsWith("23") || e.code === "P0001" ? 400 : 500);
        if (e.code === "42501" && rol === "anon") estado = 401;
        throw errorRest(estado, e.message, e.code, e.detail ?? null, e.hint ?? null);
      }
      throw e;
    } finally {
      cliente.release();
    }
  }

  function filasOUna(pedido, filas) {
    if ((pedido.headers.accept ?? "").startsWith("application/vnd.pgrst.object+json")) {
      if (filas.length !== 1) {
        throw errorRest(406, "JSON object requested, multiple (or no) rows returned", "PGRST116", `The result contains ${filas.length} rows`);
      }
      return filas[0];
    }
    return filas;
  }

  async function tabla(pedido, res, nombreTabla, consulta) {
    const t = `public.${nombre(nombreTabla)}`;
    const prefer = preferencias(pedido);
    const representar = prefer.has("return=representation");
    const valores = [];
    if (pedido.method === "GET" || pedido.method === "HEAD") {
      const sql = `select coalesce(json_agg(f), '[]'::json) as filas from (select ${columnas(consulta.get("select") ?? undefined)} from ${t}${filtros(consulta, valores)}${orden(consulta.get("order"))}${entero(consulta.get("limit"), "limit")}${entero(consulta.get("offset"), "offset")}) f`;
      const r = await comoRol(pedido, sql, valores);
      return responder(res, 200, filasOUna(pedido, r.rows[0].filas));
    }
    const cuerpo = await leerCuerpo(pedido, TOPE_CUERPO, errorForma);
    const devolver = (alias = "") => {
      if (!representar) return "";
      const c = columnas(consulta.get("select") ?? undefined);
      return ` returning ${c === "*" ? `${alias}*` : c.split(", ").map((x) => alias + x).join(", ")}`;
    };
    let sql;
    if (pedido.method === "POST") {
      const filas = Array.isArray(cuerpo) ? cuerpo : [cuerpo];
      if (filas.length === 0 || !filas.every(esObjeto)) throw errorForma(400, "Body must be an object or a list of objects");
      const claves = [...new Set(filas.flatMap((f) => Object.keys(f)))];
      if (claves.length === 0) throw errorForma(400, "Rows have no columns");
      const cols = claves.map(nombre).join(", ");
      valores.push(JSON.stringify(filas));
      sql = `insert into ${t} as x (${cols}) select ${cols} from json_populate_recordset(null::${t}, $1::json)`;
      if (prefer.has("resolution=merge-duplicates") || prefer.has("resolution=ignore-duplicates")) {
        const conflicto = (consulta.get("on_conflict") ?? "").split(",").filter(Boolean);
        if (conflicto.length === 0) throw errorRest(400, "on_conflict is required for an upsert");
        const cambios = claves.filter((k) => !conflicto.includes(k));
        sql += ` on conflict (${conflicto.map(nombre).join(", ")}) do `;
        sql += prefer.has("resolution=ignore-duplicates") || cambios.length === 0 ? "nothing" : `update set ${cambios.map((k) => `${nombre(k)} = excluded.${nombre(k)}`).join(", ")}`;
      }
      sql += devolver();
    } else if (pedido.method === "PATCH") {
      if (!esObjeto(cuerpo) || Object.keys(cuerpo).length === 0) throw errorForma(400, "Body must be an object with the columns to change");
      valores.push(JSON.stringify(cuerpo));
      const sets = Object.keys(cuerpo).map((k) => `${nombre(k)} = r.${nombre(k)}`).join(", ");
      sql = `update ${t} as x set ${sets} from (select * from json_populate_record(null::${t}, $1::json)) r${filtros(consulta, valores, "x.")}${devolver("x.")}`;
    } else if (pedido.method === "DELETE") {
      if (cuerpo !== undefined) throw errorForma(400, "DELETE takes no body");
      sql = `delete from ${t}${filtros(consulta, valores)}${devolver()}`;
    } else {
      throw errorRest(405, "Method not allowed", "PGRST117");
    }
    const r = await comoRol(pedido, sql, valores);
    if (!representar) return responder(res, pedido.method === "POST" ? 201 : 204, undefined);
    return responder(res, pedido.method === "POST" ? 201 : 200, filasOUna(pedido, r.rows));
  }

  async function procedimiento(pedido, res, nombreFn) {
    if (pedido.method !== "POST") throw errorRest(405, "Only POST is supported for procedures", "PGRST117");
    nombre(nombreFn);
    const cuerpo = (await leerCuerpo(pedido, TOPE_CUERPO, errorForma)) ?? {};
    if (!esObjeto(cuerpo)) throw errorForma(400, "Procedure arguments must be a JSON object");
    const args = Object.keys(cuerpo);
    const info = await pool.query(
      `select p.prorettype::regtype::text as tipo, p.proretset as conjunto, coalesce(p.proargnames, '{}') as nombres, p.pronargs as cantidad
         from pg_proc p join pg_namespace n on n.oid = p.pronamespace where n.nspname = 'public' and p.proname = $1`,
      [nombreFn],
    );
    const fn = info.rows.find((f) => f.cantidad === args.length && args.every((a) => f.nombres.includes(a)));
    if (!fn) {
      throw errorRest(404, `Could not find the function public.${nombreFn}(${args.join(", ")}) in the schema cache`, "PGRST202");
    }
    const valores = args.map((a) => {
      const v = cuerpo[a];
      return v === null || typeof v === "string" ? v : JSON.stringify(v);
    });
    const llamada = `public.${nombre(nombreFn)}(${args.map((a, i) => `${nombre(a)} => $${i + 1}`).join(", ")})`;
    if (fn.tipo === "void") {
      await comoRol(pedido, `select ${llamada}`, valores);
      return responder(res, 204, undefined);
    }
    const sql = fn.conjunto ? `select coalesce(jsonb_agg(to_jsonb(x)), '[]'::jsonb) as r from ${llamada} x` : `select to_jsonb(${llamada}) as r`;
    const r = await comoRol(pedido, sql, valores);
    return responder(res, 200, r.rows[0].r);
  }

  async function atender(pedido, res, ruta, consulta) {
    try {
      const rpc = /^\/rpc\/([^/]+)$/.exec(ruta);
      if (rpc) return await procedimiento(pedido, res, rpc[1]);
      const t = /^\/([^/]+)$/.exec(ruta);
      if (!t) throw errorRest(404, "Not found", "PGRST125");
      return await tabla(pedido, res, t[1], consulta);
    } catch (e) {
      if (e instanceof Rechazo) return responder(res, e.estado, e.cuerpo);
      console.error(`[backend local] error en ${pedido.method} ${ruta}: ${e?.stack ?? e}`);
      return responder(res, 500, { code: "PGRST000", details: null, hint: null, message: "Unexpected failure" });
    }
  }

  return { atender };
}
