import { describe, expect, it } from "vitest";
import { prepararAvatar, prepararBanner, recorteBanner, recorteCuadrado, type Lienzo, type Recorte } from "./imagenes";

describe("recortes", () => {
  it.each<[number, number, Recorte]>([
    [3000, 500, { sx: 500, sy: 0, sw: 2000, sh: 500 }],
    [1280, 320, { sx: 0, sy: 0, sw: 1280, sh: 320 }],
    [800, 600, { sx: 0, sy: 200, sw: 800, sh: 200 }],
  ])("banner %dx%d", (a, b, r) => expect(recorteBanner(a, b)).toEqual(r));

  it("avatar: cuadrado del centro", () => {
    expect(recorteCuadrado(1000, 600)).toEqual({ sx: 200, sy: 0, sw: 600, sh: 600 });
    expect(recorteCuadrado(300, 500)).toEqual({ sx: 0, sy: 100, sw: 300, sh: 300 });
  });
});

// A drawing surface whose encoder answers a blob of the size `tamanos` gives per quality.
function lienzo(opciones: { imagen?: boolean; superficie?: boolean; tamanos?: (q: number) => number | null } = {}) {
  const llamadas: { recorte?: Recorte; salida?: [number, number]; calidades: number[] } = { calidades: [] };
  const l: Lienzo = {
    cargar: async () => (opciones.imagen === false ? null : { ancho: 3000, alto: 500, fuente: {} as CanvasImageSource }),
    dibujar: (_, r, a, b) => {
      llamadas.recorte = r;
      llamadas.salida = [a, b];
      if (opciones.superficie === false) return null;
      return {
        codificar: async (q) => {
          llamadas.calidades.push(q);
          const n = opciones.tamanos ? opciones.tamanos(q) : 1000;
          return n === null ? null : new Blob([new Uint8Array(n)], { type: "image/webp" });
        },
      };
    },
  };
  return { l, llamadas };
}
const archivo = (tipo: string, tamano = 10) => new Blob([new Uint8Array(tamano)], { type: tipo });

describe("banner", () => {
  it("recorta 4:1 del centro, dibuja a 1280 × 320 y baja la calidad hasta que entra en 200 KiB", async () => {
    const { l, llamadas } = lienzo({ tamanos: (q) => (q > 0.5 ? 300_000 : 150_000) });
    const r = await prepararBanner(archivo("image/jpeg"), l);
    expect(r.ok).toBe(true);
    expect(llamadas.recorte).toEqual({ sx: 500, sy: 0, sw: 2000, sh: 500 });
    expect(llamadas.salida).toEqual([1280, 320]);
    expect(llamadas.calidades).toEqual([0.82, 0.65, 0.45]);
  });

  it.each<[string, Blob, Parameters<typeof lienzo>[0], string]>([
    ["un GIF", archivo("image/gif"), {}, "Elegí una imagen JPG, PNG o WebP."],
    ["más de 10 MB", archivo("image/png", 10 * 1024 * 1024 + 1), {}, "La imagen debe pesar menos de 10 MB."],
    ["algo que no carga", archivo("image/png"), { imagen: false }, "Ese archivo no es una imagen."],
    ["sin superficie de dibujo", archivo("image/png"), { superficie: false }, "No se pudo preparar la imagen."],
    ["que nunca baja de 200 KiB", archivo("image/webp"), { tamanos: () => 204_801 }, "No se pudo comprimir el banner. Probá con otra imagen."],
  ])("rechaza %s", async (_, a, op, error) => {
    expect(await prepararBanner(a, lienzo(op).l)).toEqual({ ok: false, error });
  });
});

describe("avatar", () => {
  it("320 × 320 a calidad 0,85; si no codifica, «No se pudo leer la imagen.»", async () => {
    const { l, llamadas } = lienzo();
    expect((await prepararAvatar(archivo("image/png"), l)).ok).toBe(true);
    expect([llamadas.salida, llamadas.calidades]).toEqual([[320, 320], [0.85]]);
    expect(await prepararAvatar(archivo("image/png"), lienzo({ tamanos: () => null }).l)).toEqual({ ok: false, error: "No se pudo leer la imagen." });
    expect(await prepararAvatar(archivo("text/plain"), lienzo({ imagen: false }).l)).toEqual({ ok: false, error: "Ese archivo no es una imagen." });
  });
});
