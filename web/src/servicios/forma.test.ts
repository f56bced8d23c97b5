import { describe, expect, it } from "vitest";
import { diferencia, type Tipo } from "./forma";

describe("chequeo de la forma de una respuesta", () => {
  it.each<[Tipo, unknown, boolean]>([
    ["u8", 0, true],
    ["u8", 255, true],
    ["u8", 256, false],
    ["u32", 4294967295, true],
    ["u32", 4294967296, false],
    ["u32", -1, false],
    ["u64", 2 ** 60, true],
    ["u64", 1.5, false],
    ["i32", -2147483648, true],
    ["i32", -2147483649, false],
    ["i64", -(2 ** 60), true],
    ["f64", 1.5, true],
    ["f64", "1.5", false],
    ["texto", "", true],
    ["texto", null, false],
    ["json", null, true],
    ["json", undefined, false],
    ["null", null, true],
    ["null", undefined, false],
    [{ opcional: "u32" }, undefined, true],
    [{ lista: "texto" }, [], true],
    [{ lista: "texto" }, ["a", 1], false],
  ])("%j con %j: %s", (tipo, valor, vale) => {
    expect(diferencia(valor, tipo, {}) === null).toBe(vale);
  });

  it("una forma que la tabla no tiene es un error del chequeo, no una respuesta válida", () => {
    expect(diferencia({}, { forma: "Nada" }, {})).toBe("la forma Nada no está en la tabla de comandos");
  });
});
