// Strict reading of requests: a size cap, JSON only, valid UTF-8, and the
// shape checks the handlers share.
export class Rechazo extends Error {
  constructor(estado, cuerpo) {
    super(typeof cuerpo?.message === "string" ? cuerpo.message : (cuerpo?.msg ?? "rechazado"));
    this.estado = estado;
    this.cuerpo = cuerpo;
  }
}

const DECODIFICADOR = new TextDecoder("utf-8", { fatal: true });

// Reads the raw body, at most `tope` bytes: a Buffer, empty when there is
// none. `error(estado, texto)` builds the rejection in the caller's service
// format.
export function leerBytes(pedido, tope, error) {
  return new Promise((resolver, rechazar) => {
    const partes = [];
    let largo = 0;
    let cortado = false;
    pedido.on("data", (p) => {
      if (cortado) return;
      largo += p.length;
      if (largo > tope) {
        cortado = true;
        rechazar(error(413, "Request body too large"));
        pedido.resume();
        return;
      }
      partes.push(p);
    });
    pedido.on("error", (e) => rechazar(error(400, e.message)));
    pedido.on("end", () => !cortado && resolver(Buffer.concat(partes)));
  });
}

// Reads the body as JSON. An empty body is `undefined`.
export async function leerCuerpo(pedido, tope, error) {
  const declarado = pedido.headers["content-length"];
  if (declarado !== undefined && !/^\d+$/.test(declarado)) throw error(400, "Invalid Content-Length");
  if (declarado !== undefined && Number(declarado) > tope) throw error(413, "Request body too large");
  const bytes = await leerBytes(pedido, tope, error);
  if (bytes.length === 0) return undefined;
  const tipo = (pedido.headers["content-type"] ?? "").toLowerCase();
  if (!/^application\/json\s*(;\s*charset=utf-8\s*)?$/.test(tipo)) throw error(415, "Content-Type must be application/json");
  let texto;
  try {
    texto = DECODIFICADOR.decode(bytes);
  } catch {
    throw error(400, "Request body is not valid UTF-8");
  }
  try {
    return JSON.parse(texto);
  } catch {
    throw error(400, "Request body is not valid JSON");
  }
}

export function esObjeto(v) {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

// Checks `cuerpo` is an object whose members are only `permitidos` and whose
// `requeridos` are texts of at most `largo` characters.
export function forma(cuerpo, { requeridos = [], opcionales = [], largo = 1024 }, error) {
  if (!esObjeto(cuerpo)) throw error(400, "Request body must be a JSON object");
  for (const k of Object.keys(cuerpo)) {
    if (!requeridos.includes(k) && !opcionales.includes(k)) throw error(400, `Unexpected field: ${k}`);
  }
  for (const k of requeridos) {
    if (typeof cuerpo[k] !== "string") throw error(400, `Field ${k} must be a string`);
    if (cuerpo[k].length > largo) throw error(400, `Field ${k} is too long`);
  }
  return cuerpo;
}

export function responder(res, estado, cuerpo, cabeceras = {}) {
  if (cuerpo === undefined) {
    res.writeHead(estado, cabeceras);
    res.end();
    return;
  }
  const texto = JSON.stringify(cuerpo);
  res.writeHead(estado, { "Content-Type": "application/json; charset=utf-8", "Content-Length": Buffer.byteLength(texto), ...cabeceras });
  res.end(texto);
}
