import { describe, expect, it } from "vitest";
import { mensajeDeFallo, textoDeError, traducirError } from "./errores";

describe("traducirError", () => {
  it.each([
    ["Token has expired or is invalid", "El código no es correcto o ya venció. Pedí uno nuevo."],
    ["OTP has expired", "El código no es correcto o ya venció. Pedí uno nuevo."],
    ["otp code is invalid", "El código no es correcto o ya venció. Pedí uno nuevo."],
    ["Invalid login credentials", "El mail o la contraseña no son correctos."],
    ["Email not confirmed", "Todavía no activaste la cuenta. Te mandamos un código nuevo."],
    ["User already registered", "Ya hay una cuenta con ese mail. Iniciá sesión."],
    ["A user with this email address has already been registered", "Ya hay una cuenta con ese mail. Iniciá sesión."],
    ["Password should be at least 6 characters.", "La contraseña tiene que tener al menos 6 caracteres."],
    ["New password should be different from the old password.", "La contraseña nueva tiene que ser distinta de la anterior."],
    ["Unable to validate email address: invalid format", "Ese mail no es válido."],
    ['Email address "x@y" is invalid', "Ese mail no es válido."],
    ["email rate limit exceeded", "Demasiados intentos. Esperá unos minutos y probá de nuevo."],
    ["Too many requests", "Demasiados intentos. Esperá unos minutos y probá de nuevo."],
    ["For security purposes, you can only request this after 42 seconds.", "Demasiados intentos. Esperá unos minutos y probá de nuevo."],
    ["Failed to fetch", "No hay conexión con el servidor. Revisá tu internet."],
    ["NetworkError when attempting to fetch resource.", "No hay conexión con el servidor. Revisá tu internet."],
    // Order matters: the first rule wins.
    ["Token has expired: too many tries", "El código no es correcto o ya venció. Pedí uno nuevo."],
    // "otp" needs "expired" or "invalid" after it, not before.
    ["invalid otp", "invalid otp"],
    ["Algo que nadie previó", "Algo que nadie previó"],
    ["", ""],
  ])("%j", (mensaje, texto) => {
    expect(traducirError(mensaje)).toBe(texto);
  });
});

describe("mensajeDeFallo", () => {
  it("un pedido sin respuesta es falta de conexión, diga lo que diga el motor", () => {
    const fallo = Object.assign(new Error("Load failed"), { name: "AuthRetryableFetchError", status: 0 });
    expect(textoDeError(fallo)).toBe("No hay conexión con el servidor. Revisá tu internet.");
  });
  it("un error del servidor con estado conserva su texto", () => {
    const fallo = Object.assign(new Error("Unexpected failure"), { name: "AuthRetryableFetchError", status: 503 });
    expect(mensajeDeFallo(fallo)).toBe("Unexpected failure");
    expect(mensajeDeFallo({ message: "Invalid login credentials" })).toBe("Invalid login credentials");
    expect(mensajeDeFallo("texto suelto")).toBe("texto suelto");
  });
});
