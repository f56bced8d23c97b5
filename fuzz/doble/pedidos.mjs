// Fuzzing of the local backend's request reading (backend/doble/http.mjs):
// random bodies, content types, declared lengths, size caps and chunkings
// go through `leerCuerpo` and `forma`, and every answer is checked against
// an independent reading of the same bytes:
//   - the value or the rejection (400, 413 or 415) is exactly the one the
//     rules give: cap first, then the declared length, the content type,
//     UTF-8 (checked by re-encoding, not with a decoder) and JSON;
//   - how the body is split into chunks never changes the answer (a
//     character cut in half across two chunks included);
//   - the promise settles once, and `forma` only lets through objects whose
//     members are the allowed ones, with required texts within the cap.
// Node has no libFuzzer build for this machine's C library, so the inputs
// come from fast-check's generators (with shrinking to a minimal case).
//   node fuzz/doble/pedidos.mjs [SECONDS] [CARPETA_HALLAZGOS]
import { EventEmitter } from "node:events";
import { createRequire } from "node:module";
import { join } from "node:path";
import { isDeepStrictEqual } from "node:util";
import { fileURLToPath } from "node:url";
import { correrPropiedades } from "../comun/propiedades.mjs";

const RAIZ = fileURLToPath(new URL("../..", import.meta.url));
const requerir = createRequire(join(RAIZ, "backend", "package.json"));
const fc = requerir("fast-check");
const { leerCuerpo, forma, Rechazo } = await import(join(RAIZ, "backend", "doble", "http.mjs"));

const segundos = Number(process.argv[2] ?? 30);
const hallazgos = process.argv[3];
const error = (estado, texto) => new Rechazo(estado, { message: texto });

// A request as node:http hands it over: headers, then the body in chunks.
function pedido(cuerpo, cortes, cabeceras) {
  const p = new EventEmitter();
  p.headers = cabeceras;
  p.resume = () => {};
  setImmediate(() => {
    let desde = 0;
    for (const c of [...cortes, cuerpo.length]) {
      if (c > desde) p.emit("data", cuerpo.subarray(desde, c));
      desde = Math.max(desde, c);
    }
    p.emit("end");
  });
  return p;
}

// What the rules say the reading answers: {valor} or {estado}.
function esperado(cuerpo, tipo, declarado, tope) {
  if (declarado !== undefined && !/^\d+$/.test(declarado)) return { estado: 400 };
  if (declarado !== undefined && Number(declarado) > tope) return { estado: 413 };
  if (cuerpo.length > tope) return { estado: 413 };
  if (cuerpo.length === 0) return { valor: undefined };
  const t = (tipo ?? "").toLowerCase();
  if (!/^application\/json\s*(;\s*charset=utf-8\s*)?$/.test(t)) return { estado: 415 };
  let texto = cuerpo.toString("utf8");
  if (!Buffer.from(texto, "utf8").equals(cuerpo)) return { estado: 400 };
  if (texto.startsWith("\uFEFF")) texto = texto.slice(1);  // one leading BOM is not part of the text
  try {
    return { valor: JSON.parse(texto) };
  } catch {
    return { estado: 400 };
  }
}

async function leer(cuerpo, cortes, cabeceras, tope) {
  let veces = 0;
  const r = await new Promise((resolver) => {
    const promesa = leerCuerpo(pedido(cuerpo, cortes, cabeceras), tope, error);
    promesa.then(
      (valor) => { veces++; resolver({ valor }); },
      (e) => { veces++; resolver(e instanceof Rechazo ? { estado: e.estado } : { raro: String(e) }); },
    );
  });
  await new Promise((r) => setImmediate(r));
  if (veces !== 1) throw new Error(`la lectura se resolvió ${veces} veces`);
  return r;
}

const texto = fc.oneof(fc.string(), fc.string({ unit: "grapheme" }), fc.string({ unit: "binary" }));
const json = fc.jsonValue().map((v) => JSON.stringify(v) ?? "null");
const bytesDe = (t) => Buffer.from(t, "utf8");
const cuerpo = fc.oneof(
  json.map(bytesDe),
  json.map((t) => Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), bytesDe(t)])),
  fc.tuple(json, fc.nat(), fc.integer({ min: 0, max: 255 })).map(([t, i, b]) => {
    const x = Buffer.from(bytesDe(t));
    if (x.length) x[i % x.length] = b;  // one byte changed: broken UTF-8 or JSON
    return x;
  }),
  fc.tuple(json, fc.nat()).map(([t, i]) => bytesDe(t).subarray(0, i % (t.length + 1))),
  texto.map(bytesDe),
  fc.uint8Array({ maxLength: 64 }).map((a) => Buffer.from(a)),
);
const tipo = fc.oneof(
  fc.constantFrom("application/json", "application/json; charset=utf-8", "APPLICATION/JSON;Charset=UTF-8",
    "application/json ; charset=utf-8 ", "application/json; charset=latin1", "text/plain", "application/jsonx", ""),
  fc.constant(undefined),
  fc.string(),
);
const caso = fc.record({
  cuerpo,
  tipo,
  declarar: fc.oneof(fc.constant("no"), fc.constant("real"), fc.constant("raro"), fc.constant("grande")),
  raro: fc.oneof(fc.string(), fc.constantFrom("-1", "1e3", " 12", "0x10", "")),
  tope: fc.oneof(fc.integer({ min: 0, max: 96 }), fc.constant(1 << 20)),
  cortes: fc.array(fc.nat(), { maxLength: 6 }),
});

function cabeceras({ cuerpo, tipo, declarar, raro }) {
  const c = {};
  if (tipo !== undefined) c["content-type"] = tipo;
  if (declarar === "real") c["content-length"] = String(cuerpo.length);
  if (declarar === "raro") c["content-length"] = raro;
  if (declarar === "grande") c["content-length"] = "9".repeat(30);
  return c;
}

const lectura = fc.asyncProperty(caso, async (k) => {
  const cab = cabeceras(k);
  const cortes = k.cortes.map((c) => c % (k.cuerpo.length + 1)).sort((a, b) => a - b);
  const r = await leer(k.cuerpo, cortes, cab, k.tope);
  const e = esperado(k.cuerpo, cab["content-type"], cab["content-length"], k.tope);
  if (!isDeepStrictEqual(r, e)) throw new Error(`No se cumple: se leyó ${JSON.stringify(r)}, las reglas dicen ${JSON.stringify(e)}`);
  // The same bytes in one piece answer the same.
  const entero = await leer(k.cuerpo, [], cab, k.tope);
  if (!isDeepStrictEqual(entero, r)) throw new Error("No se cumple: el resultado depende de cómo llegan los pedazos");
});

const formas = fc.asyncProperty(
  fc.jsonValue(),
  fc.uniqueArray(fc.string({ maxLength: 6 }), { maxLength: 3 }),
  fc.uniqueArray(fc.string({ maxLength: 6 }), { maxLength: 3 }),
  fc.integer({ min: 0, max: 20 }),
  async (cuerpoJson, requeridos, opcionales, largo) => {
    let aceptado;
    try {
      aceptado = forma(cuerpoJson, { requeridos, opcionales, largo }, error);
    } catch (e) {
      if (!(e instanceof Rechazo) || e.estado !== 400) throw new Error(`No se cumple: forma falló con ${e}`);
      return;
    }
    if (aceptado !== cuerpoJson || typeof aceptado !== "object" || aceptado === null || Array.isArray(aceptado))
      throw new Error("No se cumple: forma aceptó algo que no es un objeto");
    for (const k of Object.keys(aceptado))
      if (!requeridos.includes(k) && !opcionales.includes(k)) throw new Error(`No se cumple: forma dejó pasar ${k}`);
    for (const k of requeridos)
      if (typeof aceptado[k] !== "string" || aceptado[k].length > largo) throw new Error(`No se cumple: ${k} no cumple`);
  },
);

await correrPropiedades(fc, [["lectura", lectura, 0.8], ["forma", formas, 0.2]], segundos, hallazgos);
