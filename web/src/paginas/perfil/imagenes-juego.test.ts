import { expect, it } from "vitest";
import { imagenesDe } from "./imagenes-juego";

const DATO = (n: string) => `data:image/png;base64,${n}`;

it.each([
  ["steam sin imágenes: los archivos de la tienda", "steam:730", undefined, { portada: "/steam/apps/730/header.jpg", heroe: "/steam/apps/730/library_hero.jpg", logo: "/steam/apps/730/logo.png" }],
  ["las del juego primero", "steam:730", { portada: DATO("p"), heroe: DATO("h"), logo: DATO("l") }, { portada: DATO("p"), heroe: DATO("h"), logo: DATO("l") }],
  ["sin portada usa el héroe", "otro:x", { heroe: DATO("h") }, { portada: DATO("h"), heroe: DATO("h"), logo: null }],
  ["sin héroe ni Steam usa la portada", "appx:x", { portada: DATO("p") }, { portada: DATO("p"), heroe: DATO("p"), logo: null }],
  ["una dirección que no es una imagen embebida no se usa", "otro:x", { portada: "javascript:alert(1)", logo: "https://malo.example/x.png" }, { portada: null, heroe: null, logo: null }],
])("%s", (_, id, juego, esperado) => {
  const r = imagenesDe(id, juego as Record<string, unknown> | undefined);
  const ruta = (v: string | null) => (v && v.startsWith("https://") ? new URL(v).pathname : v);
  expect({ portada: ruta(r.portada), heroe: ruta(r.heroe), logo: ruta(r.logo) }).toEqual(esperado);
});
