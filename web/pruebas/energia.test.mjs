// "Energía" in Chromium on the fake host, answers shaped as the backend's.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { ARTEFACTOS } from "./pagina.mjs";
import { abrirEn, mal, ok } from "./ir-a.mjs";

const BALANCED = { guid: "381b4222-f694-41f0-9685-ff5bb260df2e", nombre: "Balanced", activo: true };
const FABRICANTE = { guid: "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee", nombre: "Plan del fabricante", activo: false };
const tarjeta = (pagina, nombre) => pagina.locator(`[data-plan="${nombre}"]`);

describe("energía", () => {
  it("en una PC de escritorio recomienda el competitivo, lo instala y activa, y elige el plan del modo competitivo", async () => {
    const { pagina, llamadas, errores, cerrar } = await abrirEn("energia", {
      respuestas: {
        energia_listar: ok({ planes: [BALANCED, FABRICANTE], bateria: false }),
        energia_instalar: ok({ existia: false, anterior: BALANCED.guid, anteriorNombre: "Balanced", fallidos: 2 }),
        competitivo_plan_juego: mal("no importa"),
      },
    });
    await pagina.getByText("Plan activo en tu PC de escritorio. Para jugar conviene Ombrevale Competitivo.").waitFor();
    await tarjeta(pagina, "Ombrevale Competitivo").getByText("Recomendado").waitFor();
    for (const otro of ["Ombrevale Gamer", "Ombrevale Silencioso", "Ombrevale Notebook"]) assert.equal(await tarjeta(pagina, otro).getByText("Recomendado").count(), 0);
    // Five settings first, then all eleven.
    assert.equal(await tarjeta(pagina, "Ombrevale Competitivo").locator(".lineas li").count(), 5);
    await tarjeta(pagina, "Ombrevale Competitivo").getByRole("button", { name: "Ver los 11 ajustes" }).click();
    assert.equal(await tarjeta(pagina, "Ombrevale Competitivo").locator(".lineas li").count(), 11);
    mkdirSync(ARTEFACTOS, { recursive: true });
    await pagina.screenshot({ path: join(ARTEFACTOS, "energia.png") });

    await pagina.getByRole("button", { name: "Usar el plan recomendado" }).click();
    await pagina.getByText('"Ombrevale Competitivo" activado. 2 ajustes no existen en esta PC y se dejaron como estaban.').waitFor();
    const inst = await llamadas("energia_instalar");
    assert.equal(inst.length, 1);
    assert.equal(inst[0].args.activar, true);
    assert.equal(inst[0].args.plan.guid, "4f1c2e8a-7b3d-4c5e-9a1f-2b3c4d5e6f01");
    assert.equal(inst[0].args.plan.base, "e9a42b02-d5df-448d-aa00-03f14749eb61");
    assert.equal(inst[0].args.plan.ajustes.length, 11);

    // The English-named balanced plan is the present "Equilibrado" card; the
    // hidden plan can be added; the other plans tab counts one.
    await pagina.getByRole("tab", { name: "Windows" }).click();
    await tarjeta(pagina, "Equilibrado").getByText("Activo").waitFor();
    await tarjeta(pagina, "Alto rendimiento").getByText("No está en esta PC").waitFor();
    await tarjeta(pagina, "Máximo rendimiento").getByRole("button", { name: "Agregar y aplicar" }).click();
    await pagina.getByText('"Máximo rendimiento" activado.').waitFor();
    assert.deepEqual((await llamadas("energia_activar")).map((l) => l.args), [{ guid: "1a7e3c5b-9d2f-4e6a-8b0c-2d4f6a8c0e1b", nombre: "Máximo rendimiento" }]);
    await pagina.getByRole("tab", { name: "Otros (1)" }).click();
    await tarjeta(pagina, "Plan del fabricante").getByRole("button", { name: "Borrar Plan del fabricante" }).click();
    const dialogo = pagina.getByRole("dialog", { name: 'Borrar "Plan del fabricante"' });
    await dialogo.getByRole("button", { name: "Borrar" }).click();
    await pagina.getByText('Se borró "Plan del fabricante".').waitFor();
    assert.deepEqual((await llamadas("energia_borrar")).map((l) => l.args), [{ guid: FABRICANTE.guid, nombre: "Plan del fabricante" }]);

    // The plan for competitive mode: stored and sent; its failure is ignored.
    await pagina.getByRole("combobox", { name: "Plan para el Modo Competitivo" }).selectOption(FABRICANTE.guid);
    await pagina.waitForFunction(() => window.__falso.llamadas.some((l) => l.comando === "competitivo_plan_juego"));
    assert.equal(await pagina.evaluate(() => localStorage.getItem("plan-juego")), JSON.stringify(FABRICANTE.guid));
    assert.deepEqual((await llamadas("competitivo_plan_juego"))[0].args, { guid: FABRICANTE.guid });
    assert.equal(await pagina.getByText("no importa").count(), 0);
    assert.deepEqual(errores, []);
    await cerrar();
  });

  it("en una notebook recomienda el de notebook y, activo, lo marca", async () => {
    const { pagina, cerrar } = await abrirEn("energia", {
      respuestas: { energia_listar: ok({ planes: [{ guid: "4f1c2e8a-7b3d-4c5e-9a1f-2b3c4d5e6f04", nombre: "Ombrevale Notebook", activo: true }], bateria: true }) },
    });
    await pagina.getByText("Plan activo en tu notebook. Es el que mejor anda para jugar.").waitFor();
    await pagina.getByRole("button", { name: "Ya estás usando Ombrevale Notebook" }).waitFor();
    await tarjeta(pagina, "Ombrevale Notebook").getByRole("button", { name: "Volver a aplicar" }).waitFor();
    await cerrar();
  });

  it("las fallas se muestran como vienen; exportar sin selector de archivos avisa y no llama al backend", async () => {
    const { pagina, llamadas, cerrar } = await abrirEn("energia", {
      respuestas: { energia_listar: mal("Esta función todavía no está disponible en esta versión.") },
    });
    await pagina.getByRole("alert").getByText("Esta función todavía no está disponible en esta versión.").waitFor();
    await pagina.getByText("Leyendo planes…").waitFor();
    await pagina.evaluate(() => {
      window.__falso.respuestas.energia_listar = { ok: true, valor: { planes: [], bateria: false } };
    });
    await tarjeta(pagina, "Ombrevale Gamer").getByRole("button", { name: "Exportar Ombrevale Gamer" }).click();
    await pagina.getByRole("alert").getByText("Esta versión de la app todavía no puede abrir el selector de archivos.").waitFor();
    assert.equal((await llamadas("energia_instalar")).length, 0);
    assert.equal((await llamadas("energia_exportar")).length, 0);
    await cerrar();
  });
});
