// The first-steps assistant against the program's real commands over the
// simulated Windows: a new user goes from the profile to the plan and
// applies it; a failing scan shows its text.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { abrirPaginaReal } from "./pagina.mjs";
import { SERVICIOS, conServicios, valorReg } from "./simulado.mjs";

const NUEVO = { "primeros-pasos": JSON.stringify({}) };

describe("Primeros pasos", () => {
  it("de tu perfil al plan: aplica los servicios elegidos en una sola llamada y termina", async () => {
    const estado = conServicios({}, { DiagTrack: { start: 2 }, WerSvc: { start: 3 }, PcaSvc: { start: 2 } });
    // The power plans' commands are not in this version yet: their reading is the test's.
    const energia = { energia_listar: { ok: true, valor: { bateria: false, planes: [{ guid: "381b4222-f694-41f0-9685-ff5bb260df2e", nombre: "Equilibrado", activo: true }] } } };
    const { pagina, backend, llamadas, errores, cerrar } = await abrirPaginaReal({ almacen: NUEVO, estado, respuestas: energia });
    try {
      const panel = pagina.getByRole("dialog", { name: "Primeros pasos" });
      await panel.getByRole("heading", { name: "¡Hola, prueba!" }).waitFor();
      await panel.getByRole("radio", { name: /Menos ping/ }).click();
      await panel.getByRole("button", { name: "Escanear mi PC" }).click();
      await panel.getByText("Conexión a Internet").waitFor();
      await panel.getByRole("button", { name: "Ver mi plan" }).click({ timeout: 30_000 });
      await panel.getByRole("tab", { name: /Servicios/ }).click();
      const lista = panel.getByRole("list", { name: "Cambios del plan" });
      await lista.getByText("Telemetría de Windows").waitFor();
      // Only the recommended services of the catalogue that this PC has.
      assert.equal(await lista.getByText("Asistente de compatibilidad").count(), 0);
      // Keep only the services: untick every other category's items.
      for (const c of ["Tu PC", "Energía", "Windows", "Internet"]) {
        await panel.getByRole("tab", { name: new RegExp(c) }).click();
        for (const casilla of await lista.getByRole("checkbox").all()) if ((await casilla.getAttribute("aria-checked")) === "true") await casilla.click();
      }
      await panel.getByRole("button", { name: "Aplicar 2 cambios" }).click();
      await panel.getByRole("heading", { name: "¡Listo!" }).waitFor({ timeout: 60_000 });
      const envios = await llamadas("servicios_aplicar");
      assert.deepEqual(
        envios.map((l) => [l.args.descripcion, l.args.cambios.map((c) => c.nombre).sort()]),
        [["Primeros pasos: apagaste 2 servicios", ["DiagTrack", "WerSvc"]]],
      );
      assert.equal(valorReg(backend.estado(), SERVICIOS + "DiagTrack", "Start").valor, 4);
      assert.equal(valorReg(backend.estado(), SERVICIOS + "PcaSvc", "Start").valor, 2);
      // The restore point came first; on this version it is not available, and the plan went on.
      const orden = (await llamadas()).map((l) => l.comando);
      assert.ok(orden.indexOf("restauracion_crear") < orden.indexOf("servicios_aplicar"));
      await panel.getByRole("button", { name: "Ver dónde está cada cosa" }).click();
      await panel.getByRole("button", { name: /Latencia a juegos/ }).waitFor();
      await panel.getByRole("button", { name: "Empezar a usar Ombrevale" }).click();
      await panel.waitFor({ state: "detached" });
      const guardado = JSON.parse(await pagina.evaluate(() => localStorage.getItem("primeros-pasos")));
      assert.equal(guardado.terminado, true);
      assert.deepEqual(guardado.resumen, { servicios: 2 });
      assert.ok(guardado.hechos.includes("optimizar"));
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });

  it("un escaneo que falla muestra su texto; «Seguir después» lo minimiza", async () => {
    const { pagina, cerrar } = await abrirPaginaReal({
      almacen: { "primeros-pasos": JSON.stringify({ paso: "escaneo" }) },
      respuestas: { revision_datos: { ok: false, valor: "No se pudo revisar la PC." } },
    });
    try {
      const panel = pagina.getByRole("dialog", { name: "Primeros pasos" });
      await panel.getByRole("alert").filter({ hasText: "No se pudo revisar la PC." }).waitFor();
      await panel.getByRole("button", { name: "Seguir después" }).first().click();
      await pagina.getByRole("button", { name: "Primeros pasos · 2 de 5" }).waitFor();
    } finally {
      await cerrar();
    }
  });

  it("un estado guardado con un paso que no existe vuelve al plan", async () => {
    const { pagina, cerrar } = await abrirPaginaReal({ almacen: { "primeros-pasos": JSON.stringify({ paso: "inventado" }) }, estado: {} });
    try {
      await pagina.getByRole("dialog", { name: "Primeros pasos" }).getByRole("heading", { name: "Tu plan" }).waitFor();
    } finally {
      await cerrar();
    }
  });
});
