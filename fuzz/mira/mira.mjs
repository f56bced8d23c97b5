// Fuzzing of the crosshair share-code decoder (web/src/mira/codigo.ts).
// Every answer is checked against an independent reading of the same code:
//   - any text decodes or answers exactly one of the two errors, never throws;
//   - a code built here from random bytes (its own base-57 writer, not the
//     module's) decodes exactly when the checksum, the version and, for CS2,
//     the screen height say so, with the colour, length and layout of those
//     bytes; a code whose number needs more bytes than the form holds is
//     refused;
//   - a number one digit too long for the form is refused even when its
//     leading digits read as valid bytes;
//   - the hyphens of a "CSGO" code never change the answer;
//   - the drawing of any decoded crosshair is finite, with thickness ≥ 1 and
//     no negative sizes.
// Inputs come from fast-check (as fuzz/doble/pedidos.mjs).
//   node fuzz/mira/mira.mjs [SECONDS] [CARPETA_HALLAZGOS]
import { createRequire } from "node:module";
import { join } from "node:path";
import { isDeepStrictEqual } from "node:util";
import { fileURLToPath } from "node:url";
import { cargarCodigoMira } from "./cargar.mjs";
import { correrPropiedades } from "../comun/propiedades.mjs";

const RAIZ = fileURLToPath(new URL("../..", import.meta.url));
const fc = createRequire(join(RAIZ, "backend", "package.json"))("fast-check");
const { decodificar, dibujo, CODIGO_INVALIDO, MIRA_INVALIDA } = await cargarCodigoMira();

const segundos = Number(process.argv[2] ?? 30);
const hallazgos = process.argv[3];
const ALFABETO = "ABCDEFGHJKLMNOPQRSTUVWXYZabcdefhijkmnopqrstuvwxyz23456789";
const falla = (texto) => {
  throw new Error(`No se cumple: ${texto}`);
};

// The number of the bytes (big-endian) in `largo` base-57 digits, least
// significant first; null when it does not fit.
function escribir(bytes, largo) {
  let n = 0n;
  for (const b of bytes) n = n * 256n + BigInt(b);
  let s = "";
  for (let i = 0; i < largo; i++) {
    s += ALFABETO[Number(n % 57n)];
    n = n / 57n;
  }
  return n === 0n ? s : null;
}

function valor(caracteres) {
  let n = 0n;
  for (let i = caracteres.length - 1; i >= 0; i--) n = n * 57n + BigInt(ALFABETO.indexOf(caracteres[i]));
  return n;
}

const sumaBien = (b) => b[0] === b.slice(1).reduce((s, x) => s + x, 0) % 256;

function revisarDibujo(m) {
  const d = dibujo(m);
  if (!Number.isFinite(d.opacidad) || d.opacidad < 0 || d.opacidad > 1) falla(`opacidad ${d.opacidad}`);
  if (!(d.anchoTrazo >= 0) || !Number.isFinite(d.anchoTrazo)) falla(`trazo ${d.anchoTrazo}`);
  for (const r of d.rectangulos) {
    for (const v of [r.x, r.y, r.ancho, r.alto]) if (!Number.isFinite(v)) falla(`rectángulo no finito ${JSON.stringify(r)}`);
    if (r.ancho < 0 || r.alto < 0) falla(`rectángulo negativo ${JSON.stringify(r)}`);
  }
  if (d.rectangulos.length < 3 || d.rectangulos.length > 5) falla(`${d.rectangulos.length} rectángulos`);
}

function respuestaValida(r) {
  if (r.ok) return revisarDibujo(r.mira);
  if (r.error !== CODIGO_INVALIDO && r.error !== MIRA_INVALIDA) falla(`error inesperado ${r.error}`);
}

const caracter = fc.constantFrom(...ALFABETO);
const cualquierTexto = fc.oneof(
  fc.string(),
  fc.string({ unit: "binary" }),
  fc.tuple(fc.constantFrom("CS", "CSGO", "CSGO-", " CS", "cs"), fc.string({ unit: caracter, maxLength: 50 }), fc.string({ maxLength: 3 })).map((p) => p.join("")),
);
const textos = fc.property(cualquierTexto, (t) => {
  let r;
  try {
    r = decodificar(t);
  } catch (e) {
    falla(`lanzó ${e}`);
  }
  respuestaValida(r);
});

// Random bytes, often with a good checksum and a plausible version.
const bytes = fc
  .tuple(fc.constantFrom(18, 32), fc.uint8Array({ minLength: 32, maxLength: 32 }), fc.boolean(), fc.constantFrom(0, 1, 2, 3, 4, 5, null))
  .map(([n, crudos, suma, version]) => {
    const b = Array.from(crudos.slice(0, n));
    if (version !== null) b[1] = version;
    if (suma) b[0] = b.slice(1).reduce((s, x) => s + x, 0) % 256;
    return b;
  });
const desdeBytes = fc.property(bytes, fc.array(fc.boolean(), { minLength: 5, maxLength: 5 }), (b, guiones) => {
  const cs2 = b.length === 32;
  const digitos = escribir(b, cs2 ? 44 : 25);
  if (digitos === null) return; // never: 256^n < 57^largo for both forms
  const codigo = cs2 ? `CS${digitos}` : `CSGO${digitos.match(/.{5}/g).map((g, i) => (guiones[i] ? "-" : "") + g).join("")}`;
  const r = decodificar(codigo);
  respuestaValida(r);
  const altura = b[2] + 256 * b[3];
  const debe = sumaBien(b) && (cs2 ? b[1] === 1 && altura !== 0 : [1, 3, 4].includes(b[1]));
  if (r.ok !== debe) falla(`${codigo}: se esperaba ${debe ? "válido" : "inválido"} y dio ${JSON.stringify(r)}`);
  if (!r.ok) {
    if (r.error !== MIRA_INVALIDA) falla(`${codigo}: con forma de código dio ${r.error}`);
    return;
  }
  const m = r.mira;
  const [disp, color, largo] = cs2
    ? ["cs2", [b[5], b[6], b[7], b[8]], b[16]]
    : b[1] === 1
      ? [1, [b[4], b[5], b[6], b[7]], b[14] / 10]
      : [b[1], [b[3], b[4], b[5], b[6]], b[8]];
  const leido = [m.disposicion, [m.color.rojo, m.color.verde, m.color.azul, m.color.alfa], m.largo];
  if (!isDeepStrictEqual(leido, [disp, color, largo])) falla(`${codigo}: campos ${JSON.stringify(leido)} en vez de ${JSON.stringify([disp, color, largo])}`);
  if (cs2 && m.alturaPantalla !== Math.max(240, altura)) falla(`${codigo}: altura ${m.alturaPantalla}`);
  // The same code without any hyphen (or with all of them) answers the same.
  if (!cs2) {
    const sin = decodificar(codigo.replaceAll("-", ""));
    const con = decodificar(`CSGO-${digitos.match(/.{5}/g).join("-")}`);
    if (!isDeepStrictEqual(sin, r) || !isDeepStrictEqual(con, r)) falla(`${codigo}: los guiones cambian la respuesta`);
  }
});

// Any digits of the right count: a number too large for the form is refused.
const grandes = fc.property(fc.boolean(), fc.string({ unit: caracter, minLength: 44, maxLength: 44 }), (cs2, digitos) => {
  const d = cs2 ? digitos : digitos.slice(0, 25);
  const r = decodificar(cs2 ? `CS${d}` : `CSGO${d}`);
  respuestaValida(r);
  if (valor(d) >= 1n << BigInt(8 * (cs2 ? 32 : 18)) && (r.ok || r.error !== MIRA_INVALIDA)) falla(`${d}: no entra y dio ${JSON.stringify(r)}`);
});

// A number one hex digit too long whose leading 2n hex digits are valid
// bytes: a decoder that pads without checking the size would read those
// bytes and accept the code.
const desbordes = fc.property(fc.boolean(), fc.uint8Array({ minLength: 32, maxLength: 32 }), fc.integer({ min: 0, max: 15 }), (cs2, crudos, cola) => {
  const n = cs2 ? 32 : 18;
  const b = Array.from(crudos.slice(0, n));
  b[1] = cs2 ? 1 : 3;
  b[2] |= 1;
  // The checksum must land in 0x10..0x1f, so that the number stays below 57^largo.
  const resto = b.slice(2).reduce((s, x) => s + x, 0) + b[1];
  b[0] = resto % 256;
  if (b[0] >> 4 !== 1) {
    b[2] = (b[2] + ((0x10 - b[0] + 256) % 256)) % 256;
    b[0] = b.slice(1).reduce((s, x) => s + x, 0) % 256;
  }
  if (b[0] >> 4 !== 1 || !sumaBien(b)) return;
  let m = 0n;
  for (const x of b) m = m * 256n + BigInt(x);
  m = m * 16n + BigInt(cola);
  const largo = cs2 ? 44 : 25;
  if (m >= 57n ** BigInt(largo)) return;
  let d = "";
  for (let i = 0; i < largo; i++, m /= 57n) d += ALFABETO[Number(m % 57n)];
  const r = decodificar(cs2 ? `CS${d}` : `CSGO${d}`);
  if (r.ok || r.error !== MIRA_INVALIDA) falla(`${d}: un número de más de ${n} bytes dio ${JSON.stringify(r)}`);
});

await correrPropiedades(fc, [["textos", textos, 0.25], ["bytes", desdeBytes, 0.4], ["grandes", grandes, 0.15], ["desbordes", desbordes, 0.2]], segundos, hallazgos);
