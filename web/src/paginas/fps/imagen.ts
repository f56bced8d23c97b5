// The before-and-after share image, 1200 × 630, drawn on a canvas.
import { textoCambio } from "./calculos";

export const ANCHO_IMAGEN = 1200;
export const ALTO_IMAGEN = 630;
// The maker's web address printed in the corner.
export const DIRECCION_MARCA = "ombrevale.com";

export interface DatosImagen {
  juego: string;
  antes: { fps: number; low1: number; low01: number };
  despues: { fps: number; low1: number; low01: number };
  cpu: string;
  gpu: string;
}

const TITULO = "'Chakra Petch', sans-serif";
const TEXTO = "'Barlow', sans-serif";
const FUENTES = [`700 40px ${TITULO}`, `600 20px ${TITULO}`, `500 20px ${TEXTO}`];

async function cargarFuentes(): Promise<void> {
  try {
    await Promise.all(FUENTES.map((f) => document.fonts.load(f)));
  } catch {
    /* the fallback fonts draw the same figures */
  }
}

// While wider than `ancho` and longer than 4 characters, two characters go
// from the end; a cut text is trimmed and ends in "…".
export function recortar(ctx: Pick<CanvasRenderingContext2D, "measureText">, texto: string, ancho: number): string {
  let t = texto;
  let cortado = false;
  while (ctx.measureText(t).width > ancho && t.length > 4) {
    t = t.slice(0, -2);
    cortado = true;
  }
  return cortado ? t.trim() + "…" : t;
}

export function dibujarImagen(ctx: CanvasRenderingContext2D, d: DatosImagen): void {
  const W = ANCHO_IMAGEN;
  const H = ALTO_IMAGEN;
  ctx.textBaseline = "middle";
  ctx.textAlign = "left";
  // Background: dark, a red glow from the bottom-left corner, faint diagonals, a red edge.
  ctx.fillStyle = "#0b0b0b";
  ctx.fillRect(0, 0, W, H);
  const brillo = ctx.createRadialGradient(0, H, 0, 0, H, 760);
  brillo.addColorStop(0, "rgba(225, 6, 0, 0.30)");
  brillo.addColorStop(1, "rgba(225, 6, 0, 0)");
  ctx.fillStyle = brillo;
  ctx.fillRect(0, 0, W, H);
  ctx.strokeStyle = "rgba(255, 255, 255, 0.025)";
  ctx.lineWidth = 1;
  ctx.beginPath();
  for (let v = -630; v <= 1200; v += 18) {
    ctx.moveTo(v, 0);
    ctx.lineTo(v + 630, 630);
  }
  ctx.stroke();
  ctx.fillStyle = "#e10600";
  ctx.fillRect(0, 0, 6, H);

  // Logo at (64, 56), 52 px: the mark drawn on a 960-unit grid.
  const s = 52 / 960;
  const p = (x: number, y: number): [number, number] => [64 + (x - 32) * s, 56 + (y - 32) * s];
  ctx.beginPath();
  const [lx, ly] = p(32, 32);
  ctx.roundRect(lx, ly, 960 * s, 960 * s, 210 * s);
  ctx.fillStyle = "#0d0d0d";
  ctx.fill();
  ctx.strokeStyle = "#333";
  ctx.lineWidth = 2;
  ctx.stroke();
  ctx.beginPath();
  const poligono: [number, number][] = [
    [476, 232],
    [598, 232],
    [500.3, 712],
    [414, 792],
    [292, 792],
    [389.7, 312],
  ];
  poligono.forEach(([x, y], i) => (i ? ctx.lineTo(...p(x, y)) : ctx.moveTo(...p(x, y))));
  ctx.closePath();
  ctx.fillStyle = "#ffffff";
  ctx.fill();
  const [cx, cy] = p(626, 232);
  ctx.fillStyle = "#e10600";
  ctx.fillRect(cx, cy, 120 * s, 120 * s);

  // Brand and label.
  ctx.font = `700 30px ${TITULO}`;
  ctx.fillStyle = "#f2f2f2";
  ctx.fillText("Ombre", 132, 83);
  const w = ctx.measureText("Ombre").width;
  ctx.fillStyle = "#e10600";
  ctx.fillText("vale", 132 + w, 83);
  ctx.font = `600 15px ${TITULO}`;
  ctx.fillStyle = "#9a9a9a";
  ctx.textAlign = "right";
  ctx.fillText("ANTES Y DESPUÉS DE OPTIMIZAR", 1136, 83);
  ctx.textAlign = "left";

  // Game name.
  ctx.font = `700 46px ${TITULO}`;
  ctx.fillStyle = "#f2f2f2";
  ctx.fillText(recortar(ctx, d.juego, 1072), 64, 172);

  // Before → after.
  const columna = (x: number, titulo: string, fps: number, color: string) => {
    ctx.font = `600 16px ${TITULO}`;
    ctx.fillStyle = "#9a9a9a";
    ctx.fillText(titulo, x, 250);
    ctx.font = `700 120px ${TITULO}`;
    ctx.fillStyle = color;
    const t = String(Math.round(fps));
    ctx.fillText(t, x, 330);
    const ancho = ctx.measureText(t).width;
    ctx.font = `600 22px ${TITULO}`;
    ctx.fillStyle = "#9a9a9a";
    ctx.fillText("FPS", x + ancho + 12, 360);
  };
  columna(64, "ANTES", d.antes.fps, "#8a8a8a");
  ctx.font = `700 56px ${TITULO}`;
  ctx.fillStyle = "#4a4a4a";
  ctx.fillText("→", 410, 330);
  columna(500, "DESPUÉS", d.despues.fps, "#ffffff");

  // The badge with the change of the average.
  ctx.font = `700 64px ${TITULO}`;
  const cambio = textoCambio(d.antes.fps, d.despues.fps);
  const bw = ctx.measureText(cambio).width + 64;
  const bx = 1136 - bw;
  ctx.beginPath();
  ctx.moveTo(bx + 14, 270);
  ctx.lineTo(bx + bw, 270);
  ctx.lineTo(bx + bw, 376);
  ctx.lineTo(bx + bw - 14, 390);
  ctx.lineTo(bx, 390);
  ctx.lineTo(bx, 284);
  ctx.closePath();
  ctx.fillStyle = "#e10600";
  ctx.fill();
  ctx.fillStyle = "#ffffff";
  ctx.textAlign = "center";
  ctx.fillText(cambio, bx + bw / 2, 332);
  ctx.font = `600 14px ${TITULO}`;
  ctx.fillText("FPS PROMEDIO", bx + bw / 2, 372);
  ctx.textAlign = "left";

  // 1% and 0.1% lows.
  ctx.fillStyle = "#262626";
  ctx.fillRect(64, 430, 1072, 1);
  ctx.fillRect(64, 560, 1072, 1);
  const fila = (y: number, titulo: string, a: number, b: number) => {
    ctx.font = `600 16px ${TITULO}`;
    ctx.fillStyle = "#9a9a9a";
    ctx.fillText(titulo, 64, y);
    ctx.font = `700 28px ${TITULO}`;
    ctx.fillStyle = "#f2f2f2";
    ctx.fillText(`${Math.round(a)}  →  ${Math.round(b)} FPS`, 260, y);
    const c = textoCambio(a, b);
    ctx.fillStyle = c.startsWith("+") ? "#ff5a55" : "#9a9a9a";
    ctx.fillText(c, 600, y);
  };
  fila(478, "1% LOW", d.antes.low1, d.despues.low1);
  fila(526, "0.1% LOW", d.antes.low01, d.despues.low01);

  // Footer: the PC and the address.
  ctx.font = `500 17px ${TEXTO}`;
  ctx.fillStyle = "#8a8a8a";
  ctx.fillText(recortar(ctx, [d.cpu, d.gpu].filter(Boolean).join(" · "), 760), 64, 594);
  ctx.font = `600 17px ${TITULO}`;
  ctx.fillStyle = "#f2f2f2";
  ctx.textAlign = "right";
  ctx.fillText(DIRECCION_MARCA, 1136, 594);
  ctx.textAlign = "left";
}

export async function armarImagen(d: DatosImagen): Promise<HTMLCanvasElement> {
  await cargarFuentes();
  const lienzo = document.createElement("canvas");
  lienzo.width = ANCHO_IMAGEN;
  lienzo.height = ALTO_IMAGEN;
  const ctx = lienzo.getContext("2d");
  if (!ctx) throw new Error("No se pudo armar la imagen.");
  dibujarImagen(ctx, d);
  return lienzo;
}

export function comoPng(lienzo: HTMLCanvasElement): Promise<Blob> {
  return new Promise((ok, mal) => lienzo.toBlob((b) => (b ? ok(b) : mal(new Error("No se pudo armar la imagen."))), "image/png"));
}

export async function base64DePng(b: Blob): Promise<string> {
  const bytes = new Uint8Array(await b.arrayBuffer());
  let s = "";
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}
