import { describe, expect, it } from "vitest";
import type { Cambio } from "../servicios/comandos";
import { deshacerEnOrden, sePuedeDeshacer, textoDeshacer } from "./historial";

const cambio = (o: Partial<Cambio>): Cambio => ({ id: "1", fecha: 0, tipo: "x", descripcion: "Algo", deshacer: null, deshecho: false, ...o });

describe("historial", () => {
  it.each([
    [{ tipo: "plan_energia", nombre: "Equilibrado" }, "Algo", "Se va a volver a activar el plan Equilibrado."],
    [{ tipo: "plan_energia" }, "Algo", "Se va a volver a activar el plan anterior."],
    [{ tipo: "plan_borrar" }, "Algo", "Se va a borrar el plan Máximo rendimiento. Si estaba activo, pasa a Equilibrado."],
    [{ tipo: "red" }, "Optimizaste el algoritmo de Nagle", "Se va a revertir: optimizaste el algoritmo de Nagle."],
    [{ tipo: "servicios" }, "Algo", "Los servicios vuelven a arrancar como antes de este cambio."],
    [{ tipo: "dns" }, "Algo", "Cada placa de red vuelve al DNS que tenía antes."],
    [{ tipo: "winget_desinstalar" }, "Instalaste Discord", "Se va a desinstalar lo que instalaste: Discord."],
    [{ tipo: "ajustes" }, "Activaste HAGS", "Activaste HAGS"],
  ])("confirmación de %j", (deshacer, descripcion, texto) => expect(textoDeshacer(cambio({ deshacer, descripcion }))).toBe(texto));

  it.each([
    [cambio({ deshacer: { tipo: "servicios" } }), true],
    [cambio({ deshacer: { tipo: "servicios" }, deshecho: true }), false],
    [cambio({ deshacer: null }), false],
  ])("se puede deshacer %#", (c, v) => expect(sePuedeDeshacer(c)).toBe(v));

  it("deshace en el orden de la lista y para en el primer fallo", async () => {
    const hechos: string[] = [];
    const fallo = await deshacerEnOrden([cambio({ id: "c" }), cambio({ id: "b" }), cambio({ id: "a" })], async (id) => {
      if (id === "b") throw new Error("No se pudo deshacer: acceso denegado");
      hechos.push(id);
    });
    expect(fallo).toBe("No se pudo deshacer: acceso denegado");
    expect(hechos).toEqual(["c"]);
    expect(await deshacerEnOrden([cambio({ id: "z" })], async () => null)).toBeNull();
  });
});
