// Counter-Strike crosshair share codes: the older form "CSGO-xxxxx-…" (18
// bytes, layouts 1, 3 and 4) and the CS2 form "CS" + 44 characters (32 bytes).
// A code is a base-57 number, least significant character first; its bytes
// are that number big-endian, byte 0 a checksum of the rest and byte 1 the
// version. This file imports nothing, so the fuzz target can load it alone.

export const ALFABETO = "ABCDEFGHJKLMNOPQRSTUVWXYZabcdefhijkmnopqrstuvwxyz23456789";
export const CODIGO_INVALIDO = "Invalid share code";
export const MIRA_INVALIDA = "Invalid crosshair share code";

export type Disposicion = "cs2" | 1 | 3 | 4;

export interface Color {
  rojo: number;
  verde: number;
  azul: number;
  alfa: number;
}

export interface Mira {
  disposicion: Disposicion;
  estilo: number;
  sigueRetroceso: boolean;
  punto: boolean;
  estiloT: boolean;
  color: Color;
  separacion: number;
  largo: number;
  grosor: number;
  distanciaDivision: number;
  alfaDivisionInterna: number;
  alfaDivisionExterna: number;
  proporcionDivision: number;
  // CS2 and legacy 3/4.
  limiteDispersion?: number;
  alturaPantalla?: number;
  // CS2 only.
  contorno?: Color;
  modoContorno?: number;
  puntoMiraConColor?: boolean;
  escalaPuntoMira?: number;
  // Legacy 1 only.
  grosorContorno?: number;
  separacionFija?: number;
  indiceColor?: number;
  separacionDesplegada?: boolean;
  alfaActivo?: boolean;
  // Legacy 1 and 3.
  contornoActivo?: boolean;
}

export type Decodificado = { ok: true; mira: Mira } | { ok: false; error: typeof CODIGO_INVALIDO | typeof MIRA_INVALIDA };

const INDICE = new Map([...ALFABETO].map((c, i) => [c, i]));
const CARACTER = `[${ALFABETO}]`;
const FORMA_CS2 = new RegExp(`^CS(${CARACTER}{44})$`);
const FORMA_CSGO = new RegExp(`^CSGO((?:-?${CARACTER}{5}){5})$`);

// Characters to bytes: the reversed characters read as base-57 digits, most
// significant first, then the number big-endian in `cantidad` bytes. A number
// that does not fit in `cantidad` bytes is no code (44 characters can hold
// more than 32 bytes, 25 more than 18).
export function aBytes(caracteres: string, cantidad: number): Uint8Array | null {
  let n = 0n;
  for (const c of [...caracteres].reverse()) {
    const i = INDICE.get(c);
    if (i === undefined) return null;
    n = n * 57n + BigInt(i);
  }
  if (n >> BigInt(8 * cantidad) !== 0n) return null;
  const hex = n.toString(16).padStart(cantidad * 2, "0");
  const b = new Uint8Array(cantidad);
  for (let i = 0; i < cantidad; i++) b[i] = parseInt(hex.slice(2 * i, 2 * i + 2), 16);
  return b;
}

const firmado8 = (v: number) => (v >= 128 ? v - 256 : v);
const firmado16 = (v: number) => (v >= 32768 ? v - 65536 : v);
const bit = (v: number, n: number) => ((v >> n) & 1) === 1;
const palabra = (b: Uint8Array, i: number) => (b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (b[i + 3] << 24)) >>> 0;

function cs2(b: Uint8Array): Mira | null {
  const altura = b[2] + 256 * b[3];
  if (altura === 0) return null;
  const w = palabra(b, 18);
  return {
    disposicion: "cs2",
    alturaPantalla: Math.max(altura, 240),
    estilo: Math.min(b[4] & 31, 9),
    sigueRetroceso: bit(b[4], 5),
    punto: bit(b[4], 6),
    estiloT: bit(b[4], 7),
    color: { rojo: b[5], verde: b[6], azul: b[7], alfa: b[8] },
    contorno: { rojo: b[9], verde: b[10], azul: b[11], alfa: b[12] },
    modoContorno: Math.min(b[13] >> 6, 2),
    grosor: Math.min(b[13] & 63, 32),
    separacion: Math.max(-3840, Math.min(3840, firmado16(b[14] + 256 * b[15]))),
    largo: b[16],
    limiteDispersion: b[17],
    distanciaDivision: w & 127,
    alfaDivisionInterna: Math.min((w >>> 7) & 127, 100) / 100,
    alfaDivisionExterna: (Math.min((w >>> 14) & 127, 70) + 30) / 100,
    proporcionDivision: Math.min((w >>> 21) & 127, 100) / 100,
    puntoMiraConColor: bit(w, 28),
    escalaPuntoMira: Math.min((b[22] + 10) / 100, 2),
  };
}

function legado1(b: Uint8Array): Mira {
  return {
    disposicion: 1,
    separacion: firmado8(b[2]) / 10,
    grosorContorno: b[3] / 2,
    color: { rojo: b[4], verde: b[5], azul: b[6], alfa: b[7] },
    distanciaDivision: b[8] & 7,
    sigueRetroceso: bit(b[8], 7),
    separacionFija: firmado8(b[9]) / 10,
    indiceColor: b[10] & 7,
    contornoActivo: bit(b[10], 3),
    alfaDivisionInterna: (b[10] >> 4) / 10,
    alfaDivisionExterna: (b[11] & 15) / 10,
    proporcionDivision: (b[11] >> 4) / 10,
    grosor: b[12] / 10,
    punto: bit(b[13], 4),
    separacionDesplegada: bit(b[13], 5),
    alfaActivo: bit(b[13], 6),
    estiloT: bit(b[13], 7),
    estilo: (b[13] & 15) >> 1,
    largo: b[14] / 10,
  };
}

function legado34(b: Uint8Array, version: 3 | 4): Mira {
  const w = palabra(b, 10);
  const mira: Mira = {
    disposicion: version,
    estilo: b[2] & 15,
    sigueRetroceso: bit(b[2], 4),
    punto: bit(b[2], 6),
    estiloT: bit(b[2], 7),
    color: { rojo: b[3], verde: b[4], azul: b[5], alfa: b[6] },
    separacion: b[7],
    largo: b[8],
    limiteDispersion: b[9],
    distanciaDivision: w & 127,
    alfaDivisionInterna: ((w >>> 7) & 31) / 20,
    alfaDivisionExterna: (((w >>> 12) & 15) + 6) / 20,
    proporcionDivision: ((w >>> 16) & 127) / 100,
    grosor: (w >>> 23) & 31,
    alturaPantalla: b[14] + 256 * b[15],
  };
  if (version === 3) mira.contornoActivo = bit(b[2], 5);
  else mira.modoContorno = (b[13] >> 4) & 3;
  return mira;
}

export function decodificar(codigo: string): Decodificado {
  const texto = codigo.trim();
  const nuevo = FORMA_CS2.exec(texto);
  let bytes: Uint8Array | null;
  if (nuevo) {
    bytes = aBytes(nuevo[1], 32);
  } else {
    const viejo = FORMA_CSGO.exec(texto);
    if (!viejo) return { ok: false, error: CODIGO_INVALIDO };
    bytes = aBytes(viejo[1].replaceAll("-", ""), 18);
  }
  if (!bytes) return { ok: false, error: MIRA_INVALIDA };
  let suma = 0;
  for (let i = 1; i < bytes.length; i++) suma += bytes[i];
  if (bytes[0] !== suma % 256) return { ok: false, error: MIRA_INVALIDA };
  const version = bytes[1];
  let mira: Mira | null = null;
  if (nuevo) mira = version === 1 ? cs2(bytes) : null;
  else if (version === 1) mira = legado1(bytes);
  else if (version === 3 || version === 4) mira = legado34(bytes, version);
  return mira ? { ok: true, mira } : { ok: false, error: MIRA_INVALIDA };
}

// Bytes to a code (the inverse of `aBytes`), for tests and the fuzz target.
export function codificar(bytes: Uint8Array): string {
  let n = 0n;
  for (const b of bytes) n = (n << 8n) | BigInt(b);
  const largo = bytes.length === 32 ? 44 : 25;
  let caracteres = "";
  for (let i = 0; i < largo; i++) {
    caracteres += ALFABETO[Number(n % 57n)];
    n /= 57n;
  }
  if (bytes.length === 32) return `CS${caracteres}`;
  return `CSGO-${caracteres.match(/.{5}/g)!.join("-")}`;
}

// Writes the checksum into byte 0.
export function conSuma(bytes: Uint8Array): Uint8Array {
  let suma = 0;
  for (let i = 1; i < bytes.length; i++) suma += bytes[i];
  bytes[0] = suma % 256;
  return bytes;
}

// What the preview draws, in a view box from −48 to 48.
export interface Rectangulo {
  x: number;
  y: number;
  ancho: number;
  alto: number;
}

export interface Dibujo {
  relleno: string;
  trazo: string;
  anchoTrazo: number;
  opacidad: number;
  rectangulos: Rectangulo[];
}

const COLORES_LEGADO = ["#ff0000", "#00ff00", "#ffff00", "#0000ff", "#00ffff"];

export function dibujo(m: Mira): Dibujo {
  const k = m.disposicion === 1 ? 2 : 1;
  const L = Math.max(0, m.largo * k);
  const T = Math.max(1, m.grosor * k);
  const G = m.disposicion === 1 ? Math.max(0, (m.separacion + 4) * 2) : Math.max(0, m.separacion);
  const relleno =
    m.disposicion === 1 && (m.indiceColor ?? 5) < 5
      ? COLORES_LEGADO[m.indiceColor!]
      : `rgb(${m.color.rojo}, ${m.color.verde}, ${m.color.azul})`;
  let u = 0;
  if (m.modoContorno !== undefined) u = m.modoContorno > 0 ? 1 : 0;
  else if (m.contornoActivo) u = m.disposicion === 1 ? (m.grosorContorno ?? 0) : 1;
  const trazo =
    m.disposicion === "cs2" && m.contorno
      ? `rgba(${m.contorno.rojo}, ${m.contorno.verde}, ${m.contorno.azul}, ${m.contorno.alfa / 255})`
      : "#000000";
  const rectangulos: Rectangulo[] = [
    { x: -G - L, y: -T / 2, ancho: L, alto: T },
    { x: G, y: -T / 2, ancho: L, alto: T },
    { x: -T / 2, y: G, ancho: T, alto: L },
  ];
  if (!m.estiloT) rectangulos.push({ x: -T / 2, y: -G - L, ancho: T, alto: L });
  if (m.punto) rectangulos.push({ x: -T / 2, y: -T / 2, ancho: T, alto: T });
  const opacidad = m.disposicion === 1 && !m.alfaActivo ? 1 : m.color.alfa / 255;
  return { relleno, trazo, anchoTrazo: 2 * u, opacidad, rectangulos };
}
