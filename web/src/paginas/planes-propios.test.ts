import { describe, expect, it } from "vitest";
import { PLANES_PROPIOS } from "./energia/planes";
import { planPropio } from "./planes-propios";

describe("planes propios por nombre", () => {
  it.each(PLANES_PROPIOS.map((p) => [p.nombre, p] as const))("%s da la entrada del catálogo que instala la página de energía", (nombre, entrada) => {
    const p = planPropio(nombre);
    expect(p).toBeDefined();
    expect(p!.guid).toBe(entrada.guid);
    expect(p!.plan).toBe(entrada);
  });

  it("un nombre que no es de un plan propio no da nada", () => {
    expect(planPropio("Equilibrado")).toBeUndefined();
    expect(planPropio("ombrevale competitivo")).toBeUndefined();
  });
});
