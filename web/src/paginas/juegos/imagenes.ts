// The player card's pictures: the avatar as a 320 × 320 centre square and
// the banner as a 4:1 centre crop at 1280 × 320, both WebP; the banner is
// compressed step by step until it fits in 200 KiB.

export interface Recorte {
  sx: number;
  sy: number;
  sw: number;
  sh: number;
}

export function recorteCuadrado(ancho: number, alto: number): Recorte {
  const lado = Math.min(ancho, alto);
  return { sx: (ancho - lado) / 2, sy: (alto - lado) / 2, sw: lado, sh: lado };
}

// width = min(width, 4 × height), height = width / 4, from the centre.
export function recorteBanner(ancho: number, alto: number): Recorte {
  const sw = Math.min(ancho, 4 * alto);
  const sh = sw / 4;
  return { sx: (ancho - sw) / 2, sy: (alto - sh) / 2, sw, sh };
}

export const TIPOS_IMAGEN = ["image/png", "image/jpeg", "image/webp"];
export const TOPE_BANNER_ORIGINAL = 10 * 1024 * 1024;
export const TOPE_BANNER = 204_800;
export const CALIDADES_BANNER = [0.82, 0.65, 0.45, 0.25];

// What drawing needs of the browser, so the steps can be tested alone.
export interface Lienzo {
  cargar: (archivo: Blob) => Promise<{ ancho: number; alto: number; fuente: CanvasImageSource } | null>;
  dibujar: (fuente: CanvasImageSource, r: Recorte, ancho: number, alto: number) => { codificar: (calidad: number) => Promise<Blob | null> } | null;
}

export type Imagen = { ok: true; blob: Blob } | { ok: false; error: string };

export async function prepararAvatar(archivo: Blob, l: Lienzo): Promise<Imagen> {
  const img = await l.cargar(archivo);
  if (!img) return { ok: false, error: "Ese archivo no es una imagen." };
  const d = l.dibujar(img.fuente, recorteCuadrado(img.ancho, img.alto), 320, 320);
  if (!d) return { ok: false, error: "No se pudo preparar la imagen." };
  const blob = await d.codificar(0.85);
  return blob ? { ok: true, blob } : { ok: false, error: "No se pudo leer la imagen." };
}

export async function prepararBanner(archivo: Blob, l: Lienzo): Promise<Imagen> {
  if (!TIPOS_IMAGEN.includes(archivo.type)) return { ok: false, error: "Elegí una imagen JPG, PNG o WebP." };
  if (archivo.size > TOPE_BANNER_ORIGINAL) return { ok: false, error: "La imagen debe pesar menos de 10 MB." };
  const img = await l.cargar(archivo);
  if (!img) return { ok: false, error: "Ese archivo no es una imagen." };
  const d = l.dibujar(img.fuente, recorteBanner(img.ancho, img.alto), 1280, 320);
  if (!d) return { ok: false, error: "No se pudo preparar la imagen." };
  for (const q of CALIDADES_BANNER) {
    const blob = await d.codificar(q);
    if (blob && blob.size <= TOPE_BANNER) return { ok: true, blob };
  }
  return { ok: false, error: "No se pudo comprimir el banner. Probá con otra imagen." };
}

export const LIENZO_NAVEGADOR: Lienzo = {
  cargar: async (archivo) => {
    try {
      const b = await createImageBitmap(archivo);
      return { ancho: b.width, alto: b.height, fuente: b };
    } catch {
      return null;
    }
  },
  dibujar: (fuente, r, ancho, alto) => {
    const c = document.createElement("canvas");
    c.width = ancho;
    c.height = alto;
    const g = c.getContext("2d");
    if (!g) return null;
    g.drawImage(fuente, r.sx, r.sy, r.sw, r.sh, 0, 0, ancho, alto);
    return { codificar: (q) => new Promise((ok) => c.toBlob((b) => ok(b && b.type === "image/webp" ? b : null), "image/webp", q)) };
  },
};
