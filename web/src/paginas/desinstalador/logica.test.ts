import { describe, expect, it } from "vitest";
import { cambiarOrden, filtrar, leerApp, notasBorradoAutomatico, notasRevision, ordenar, porcentaje, rutaVisible } from "./logica";

const apps = [
  leerApp({ id: "1", nombre: "Zoom", editor: "Zoom Video", tipo: "programa", tamano: 300, fecha: "2024-01-02" }),
  leerApp({ id: "2", nombre: "Candy Crush", editor: "King", tipo: "store", sugerida: true, tamano: null, fecha: null }),
  leerApp({ id: "3", nombre: "7-Zip", editor: "Igor Pavlov", tipo: "programa", tamano: 5000, fecha: "2023-05-06" }),
  leerApp({ id: "4", nombre: "Xbox", editor: "Microsoft", tipo: "store", sugerida: true, tamano: 100, fecha: "2025-01-01" }),
];

describe("filtros y orden", () => {
  it.each([
    ["todas", "", ["1", "2", "3", "4"]],
    ["sugeridas", "", ["2", "4"]],
    ["store", "", ["2", "4"]],
    ["programas", "", ["1", "3"]],
    ["todas", "king", ["2"]],
    ["todas", "ZIP", ["3"]],
    ["programas", "microsoft", []],
  ] as const)("%s «%s»", (f, q, ids) => expect(filtrar(apps, f, q).map((a) => a.id)).toEqual(ids));

  it("nombre ascendente primero; tamaño e instalado descendentes; lo que falta siempre al final", () => {
    let o = cambiarOrden({ columna: "nombre", asc: true }, "tamano");
    expect(o).toEqual({ columna: "tamano", asc: false });
    expect(ordenar(apps, o, {}).map((a) => a.id)).toEqual(["3", "1", "4", "2"]);
    o = cambiarOrden(o, "tamano");
    expect(ordenar(apps, o, {}).map((a) => a.id)).toEqual(["4", "1", "3", "2"]);
    expect(ordenar(apps, { columna: "nombre", asc: true }, {}).map((a) => a.nombre)).toEqual(["7-Zip", "Candy Crush", "Xbox", "Zoom"]);
    expect(ordenar(apps, { columna: "fecha", asc: false }, {}).map((a) => a.id)).toEqual(["4", "1", "3", "2"]);
    // Details fetched later count too.
    expect(ordenar(apps, { columna: "tamano", asc: false }, { "2": { tamano: 9999 } })[0].id).toBe("2");
  });
});

it.each<[number, number, number, string[]]>([
  [1, 0, 0, ["Se borró 1 resto"]],
  [3, 1, 2, ["Se borraron 3 restos", "1 no se pudo borrar", "2 dudosos quedaron sin tocar"]],
  [0, 2, 1, ["2 no se pudieron borrar", "1 dudoso quedó sin tocar"]],
  [0, 0, 0, []],
])("borrado automático %i/%i/%i", (b, f, d, notas) => expect(notasBorradoAutomatico(b, f, d)).toEqual(notas));

it("notas de la revisión, normal y forzada", () => {
  expect(notasRevision(2, [], false)).toEqual(["Se borraron 2 restos"]);
  expect(notasRevision(1, [], true)).toEqual(["Desinstalación forzada: 1 cosa borrada"]);
  expect(notasRevision(3, [{ ruta: "C:\\x", error: "En uso" }, { ruta: "C:\\y", error: "Otro" }], true)).toEqual([
    "Desinstalación forzada: 3 cosas borradas",
    "2 no se pudieron borrar: C:\\x: En uso",
  ]);
  expect(notasRevision(0, [], false)).toEqual(["Los restos quedaron como estaban."]);
});

it("las rutas del registro se muestran cortas y el primer «|» como flecha", () => {
  expect(rutaVisible("HKEY_CURRENT_USER\\Software\\Run|Contoso|Otro")).toBe("HKCU\\Software\\Run → Contoso|Otro");
  expect(rutaVisible("HKEY_LOCAL_MACHINE\\SOFTWARE\\Contoso")).toBe("HKLM\\SOFTWARE\\Contoso");
});

it("porcentaje de avance", () => {
  expect(porcentaje(1, 0, 3, 1)).toBeCloseTo(16.667, 2);
  expect(porcentaje(2, 2, 3, 2)).toBeCloseTo(91.667, 2);
  expect(porcentaje(1, 1, 2, 1)).toBe(75);
});
