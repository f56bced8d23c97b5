// @vitest-environment jsdom
import { expect, it } from "vitest";
import { ENLACE_NO_SEGURO, abrirWeb, esHttps } from "./enlaces";

it.each<[unknown, boolean]>([
  ["https://www.instagram.com/reel/abc/", true],
  ["HTTPS://ejemplo.com", true],
  ["http://ejemplo.com", false],
  ["javascript:alert(1)", false],
  ["file:///C:/Windows/System32/cmd.exe", false],
  ["C:\\Windows\\System32\\cmd.exe", false],
  ["ms-settings:display", false],
  ["https://usuario:clave@ejemplo.com", false],
  ["//ejemplo.com", false],
  ["", false],
  [null, false],
  [42, false],
])("%j → %s", (d, esperado) => expect(esHttps(d)).toBe(esperado));

it("abre solo direcciones https, normalizadas, y rechaza las otras con un texto sin abrirlas", async () => {
  const abiertas: string[] = [];
  const abrir = async (d: string) => void abiertas.push(d);
  await abrirWeb("HTTPS://Ejemplo.com/a b", abrir);
  await expect(abrirWeb("file:///etc/passwd", abrir)).rejects.toThrow(ENLACE_NO_SEGURO);
  await expect(abrirWeb(undefined, abrir)).rejects.toThrow(ENLACE_NO_SEGURO);
  expect(abiertas).toEqual(["https://ejemplo.com/a%20b"]);
});
