import { expect, it } from "vitest";
import { puntoPrimero } from "./restauracion";
import type { Pregunta } from "./dialogo";

it("con el punto creado sigue sin preguntar; si falla pregunta con el texto de la falla", async () => {
  const preguntas: Pregunta[] = [];
  const preguntar = async (p: Pregunta) => (preguntas.push(p), false);
  expect(await puntoPrimero(async () => null, preguntar, String)).toBe(true);
  expect(preguntas).toEqual([]);
  expect(await puntoPrimero(async () => Promise.reject("Windows no dejó."), preguntar, String)).toBe(false);
  expect(preguntas).toEqual([
    {
      titulo: "No se pudo crear el punto de restauración",
      texto: "Windows no dejó. Podés seguir igual, pero si algo sale mal no vas a poder volver atrás con Restaurar sistema.",
      aceptar: "Seguir igual",
      peligro: true,
    },
  ]);
  expect(await puntoPrimero(async () => Promise.reject("x"), async () => true, String)).toBe(true);
});
