import { expect, it } from "vitest";
import { duracion, frecuenciaCercana, gb, nivelDe, saludBateria } from "./datos";

it.each<[[number, number, number], string | undefined]>([
  [[1024, 1024, 50], "equilibrado"],
  [[1024, 1024, 40], undefined],
  [[512, 2048, 0], "suave"],
  [[2048, 512, 25], "agresivo"],
  [[2048, 512, 50], undefined],
])("configuración %j → nivel %s", ([umbralLibreMb, umbralEsperaMb, topeEsperaPct], id) =>
  expect(nivelDe({ umbralLibreMb, umbralEsperaMb, topeEsperaPct })?.id).toBe(id),
);

it.each([
  [950, 1000],
  [120, 125],
  [700, 500],
  [760, 1000],
  [3100, 4000],
  [20000, 8000],
  [1, 125],
])("un mouse que manda %i eventos por segundo está en %i Hz", (hz, esperado) => expect(frecuenciaCercana(hz)).toBe(esperado));

it.each([
  [0, "unos minutos"],
  [59 * 60_000, "unos minutos"],
  [3_600_000, "1 hora"],
  [5 * 3_600_000 + 1, "5 horas"],
  [24 * 3_600_000, "1 día"],
  [6.9 * 24 * 3_600_000, "6 días"],
])("%i ms → %s", (ms, t) => expect(duracion(ms)).toBe(t));

it.each<[number, number, number | null, string | null]>([
  [50000, 50000, 100, "Está bien"],
  [52000, 50000, 100, "Está bien"],
  [40000, 50000, 80, "Está bien"],
  [39700, 50000, 79, "Gastada: dura bastante menos que nueva"],
  [30000, 50000, 60, "Gastada: dura bastante menos que nueva"],
  [29000, 50000, 58, "Muy gastada: conviene cambiarla"],
  [100, 0, null, null],
])("batería %i de %i → %s", (actual, diseno, pct, texto) => {
  const s = saludBateria(actual, diseno);
  expect(s?.pct ?? null).toBe(pct);
  expect(s?.texto ?? null).toBe(texto);
});

it("GB con un decimal desde MB", () => {
  expect(gb(1024)).toBe("1,0 GB");
  expect(gb(1536)).toBe("1,5 GB");
  expect(gb(null)).toBe("—");
});
