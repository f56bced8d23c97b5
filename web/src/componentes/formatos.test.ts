import { describe, expect, it } from "vitest";
import { bytes, fecha, fechaHora } from "./formatos";

describe("bytes", () => {
  it.each([
    [null, ""],
    [undefined, ""],
    [Number.NaN, ""],
    [0, "0 KB"],
    [512, "0,5 KB"],
    [1023 * 1024, "1.023 KB"],
    [1024 * 1024, "1 MB"],
    [1.25 * 1024 * 1024, "1,3 MB"],
    [1024 ** 3 - 1, "1.024 MB"],
    [1024 ** 3, "1 GB"],
    [2.5 * 1024 ** 3, "2,5 GB"],
    [1536 * 1024 ** 3, "1.536 GB"],
  ])("%s → «%s»", (n, t) => expect(bytes(n)).toBe(t));
});

describe("fecha", () => {
  it.each([
    ["2024-03-05", "5/3/2024"],
    ["2026-12-19", "19/12/2026"],
    ["2024-1-9", "9/1/2024"],
    ["ayer", "ayer"],
  ])("%s → %s", (f, t) => expect(fecha(f)).toBe(t));
});

it("fecha y hora en la forma corta de es-AR", () => {
  const t = new Date(2026, 11, 19, 7, 5).getTime();
  const texto = fechaHora(t);
  expect(texto).toMatch(/19\/12\/(20)?26/);
  expect(texto).toMatch(/7:05|07:05/);
});
