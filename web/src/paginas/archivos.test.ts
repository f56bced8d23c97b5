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
