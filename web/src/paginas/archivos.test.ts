// @vitest-environment jsdom
import { expect, it } from "vitest";
import { nombreSugerido } from "./archivos";

// The host refuses a suggested name with a folder, a drive or control
// characters; the page sends it clean.
it.each([
  ["Ombrevale Competitivo.pow", "Ombrevale Competitivo.pow"],
  ["Plan A/B.pow", "Plan A-B.pow"],
  ["..\\..\\Windows\\plan.pow", "..-..-Windows-plan.pow"],
  ["C:plan.pow", "C-plan.pow"],
  ["Plan\n\tnuevo.pow", "Plan-nuevo.pow"],
  ['"Plan" <1>?.pow', "-Plan- -1-.pow"],
  ["///", "-"],
  ["", "archivo"],
  ["  ", "archivo"],
  ["a".repeat(300), "a".repeat(200)],
])("nombre sugerido de %j", (nombre, esperado) => expect(nombreSugerido(nombre)).toBe(esperado));

// A long name keeps the extension the dialog must answer with.
it.each([
  ["a".repeat(300) + ".pow", "pow", "a".repeat(196) + ".pow"],
  ["Plan v1.2 " + "b".repeat(250) + ".POW", "pow", ("Plan v1.2 " + "b".repeat(250)).slice(0, 196) + ".POW"],
  ["a".repeat(300), "pow", "a".repeat(200)],
  ["corto.pow", "pow", "corto.pow"],
])("nombre sugerido largo de %j con .%s", (nombre, extension, esperado) => {
  const r = nombreSugerido(nombre, extension);
  expect(r).toBe(esperado);
  expect(r.length).toBeLessThanOrEqual(200);
});
