import { expect, it } from "vitest";
import { programarTrabajos } from "./fondo";
import type { Reloj } from "../actualizacion/estado";

it("cada trabajo corre primero a su demora y después a su intervalo, sigue aunque falle y se detiene", () => {
  const programados: { ms: number; f: () => void; cada: boolean; vivo: boolean }[] = [];
  const reloj: Reloj = {
    ahora: () => 0,
    programar: (f, ms) => {
      const t = { ms, f, cada: false, vivo: true };
      programados.push(t);
      return () => (t.vivo = false);
    },
    cadaTanto: (f, ms) => {
      const t = { ms, f, cada: true, vivo: true };
      programados.push(t);
      return () => (t.vivo = false);
    },
  };
  const corridas: string[] = [];
  const parar = programarTrabajos(
    [
      { nombre: "revision", primeraMs: 180_000, cadaMs: 6 * 3600_000, correr: () => corridas.push("revision") },
      {
        nombre: "respaldo",
        primeraMs: 120_000,
        cadaMs: 3600_000,
        correr: () => {
          corridas.push("respaldo");
          throw new Error("falla");
        },
      },
    ],
    reloj,
  );
  expect(programados.map((t) => [t.ms, t.cada])).toEqual([
    [180_000, false],
    [120_000, false],
  ]);
  programados[1]!.f();
  expect(corridas).toEqual(["respaldo"]);
  expect(programados[2]).toMatchObject({ ms: 3600_000, cada: true });
  programados[2]!.f();
  expect(corridas).toEqual(["respaldo", "respaldo"]);
  parar();
  expect(programados.every((t) => !t.vivo)).toBe(true);
});
