import { describe, expect, it } from "vitest";
import { revisarAjustesBackend } from "./backend-ajustes";

const BUENA = "sb_publishable_" + "a".repeat(31);

describe("revisarAjustesBackend", () => {
  it.each([
    ["la dirección real por HTTPS", { url: "https://abcd.ejemplo.co", clave: BUENA }, null],
    ["el backend local", { url: "http://127.0.0.1:47821", clave: BUENA }, null],
    ["una clave secreta", { url: "https://abcd.ejemplo.co", clave: "sb_secret_" + "a".repeat(31) }, /clave secreta/],
    ["un token de servicio", { url: "https://abcd.ejemplo.co", clave: "eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoic2VydmljZV9yb2xlIn0.firma" }, /JWT/],
    ["una clave corta", { url: "https://abcd.ejemplo.co", clave: "sb_publishable_" + "a".repeat(30) }, /forma de una clave publicable/],
    ["una clave larga", { url: "https://abcd.ejemplo.co", clave: BUENA + "b" }, /forma de una clave publicable/],
    ["HTTP fuera de la PC", { url: "http://abcd.ejemplo.co", clave: BUENA }, /HTTPS/],
    ["credenciales en la dirección", { url: "https://yo:clave@abcd.ejemplo.co", clave: BUENA }, /solo el origen/],
    ["una ruta", { url: "https://abcd.ejemplo.co/rest", clave: BUENA }, /solo el origen/],
    ["algo que no es dirección", { url: "abcd", clave: BUENA }, /no es una dirección/],
  ])("%s", (_n, ajustes, esperado) => {
    const r = revisarAjustesBackend(ajustes);
    if (esperado === null) expect(r).toBeNull();
    else expect(r).toMatch(esperado);
  });
});
