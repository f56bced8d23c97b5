import { describe, expect, it } from "vitest";
import { lineasNotas, partirLinea } from "./notas";

describe("notas de la versión", () => {
  it("saca viñetas y líneas vacías y parte en título y detalle", () => {
    const cuerpo = "- Mouse: ahora se ve la aceleración\n\n  • Arreglado el ping  \r\n* Sin título\n-\n";
    expect(lineasNotas(cuerpo)).toEqual([
      { titulo: "Mouse", detalle: "ahora se ve la aceleración" },
      { detalle: "Arreglado el ping" },
      { detalle: "Sin título" },
    ]);
  });

  it.each([
    ["Red: menos ping", { titulo: "Red", detalle: "menos ping" }],
    [": sin título", { detalle: ": sin título" }],
    ["a".repeat(60) + ": detalle", { titulo: "a".repeat(60), detalle: "detalle" }],
    ["a".repeat(61) + ": detalle", { detalle: "a".repeat(61) + ": detalle" }],
    ["é".repeat(60) + ": cuenta letras, no bytes", { titulo: "é".repeat(60), detalle: "cuenta letras, no bytes" }],
    ["Hora 10:30 y listo", { detalle: "Hora 10:30 y listo" }],
    ["Primero: uno: dos", { titulo: "Primero", detalle: "uno: dos" }],
  ])("%s", (linea, esperado) => expect(partirLinea(linea)).toEqual(esperado));

  it("sin cuerpo no hay líneas", () => {
    expect(lineasNotas(null)).toEqual([]);
    expect(lineasNotas("")).toEqual([]);
    expect(lineasNotas("\n  \n")).toEqual([]);
  });
});
