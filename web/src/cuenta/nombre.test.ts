import { describe, expect, it } from "vitest";
import { limpiarCampoUsuario, limpiarCodigo, REGLA_USUARIO, sugerencias, usuarioInicial } from "./nombre";

describe("usuarioInicial", () => {
  it.each([
    ["juan.perez@mail.com", "juan.perez"],
    ["ab@mail.com", ""],
    ["a..b.@mail.com", "a.b"],
    ["..x..y..z..@mail.com", "x.y.z"],
    ["ñandú-22@mail.com", "and22"],
    ["un.nombre.muy.largo.de.verdad@mail.com", "un.nombre.muy.la"],
    ["sin-arroba", "sinarroba"],
    ["@mail.com", ""],
    ["a@b@c", ""],
  ])("%s → %j", (email, esperado) => {
    const r = usuarioInicial(email);
    expect(r).toBe(esperado);
    if (r) expect(REGLA_USUARIO.test(r)).toBe(true);
  });

  it("cortar a 16 puede dejar un punto al final, como pide la regla del campo", () => {
    expect(usuarioInicial("abcdefghijklmno.pq@x.com")).toBe("abcdefghijklmno.");
  });
});

describe("sugerencias", () => {
  it.each([
    ["pepe", 42, ["pepe_42", "pepe.gg", "pepe_pro"]],
    ["abcdefghijklmnop", 10, ["abcdefghijklm_10", "abcdefghijklm.gg", "abcdefghijkl_pro"]],
    // Invalid characters make every candidate break the rule.
    ["con espacio", 55, []],
  ])("%s", (valor, azar, esperado) => {
    expect(sugerencias(valor, azar)).toEqual(esperado);
  });
});

describe("limpieza de campos", () => {
  it.each([
    ["123-456", "123456"],
    [" 12 34 56 ", "123456"],
    ["abc", ""],
    ["12345678901234", "1234567890"],
  ])("código %j → %j", (entrada, salida) => expect(limpiarCodigo(entrada)).toBe(salida));

  it.each([
    ["pe pe", "pepe"],
    ["\tnombre\n", "nombre"],
    ["a".repeat(20), "a".repeat(16)],
  ])("usuario %j → %j", (entrada, salida) => expect(limpiarCampoUsuario(entrada)).toBe(salida));
});
