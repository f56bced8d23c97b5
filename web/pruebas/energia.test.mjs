// "Energía" in Chromium: on the fake host (answers shaped as the backend's)
// and over the real backend.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { ARTEFACTOS, abrirPaginaReal } from "./pagina.mjs";
import { abrirEn, mal, ok } from "./ir-a.mjs";

const BALANCED = { guid: "381b4222-f694-41f0-9685-ff5bb260df2e", nombre: "Balanced", activo: true };
const FABRICANTE = { guid: "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee", nombre: "Plan del fabricante", activo: false };
const tarjeta = (pagina, nombre) => pagina.locator(`[data-plan="${nombre}"]`);
// The page's action ended: its buttons are enabled again.
const habilitado = (pagina, etiqueta) => pagina.waitForFunction((e) => document.querySelector(`[aria-label="${e}"]`)?.disabled === false, etiqueta);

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

  it("las fallas se muestran como vienen; cancelar el cuadro no instala ni exporta; si el cuadro no abre, se ve por qué", async () => {
    const { pagina, llamadas, cerrar } = await abrirEn("energia", {
      respuestas: { energia_listar: mal("Esta función todavía no está disponible en esta versión."), archivo_elegir_guardar: ok(null) },
    });
    await pagina.getByRole("alert").getByText("Esta función todavía no está disponible en esta versión.").waitFor();
    await pagina.getByText("Leyendo planes…").waitFor();
    await pagina.evaluate(() => {
      window.__falso.respuestas.energia_listar = { ok: true, valor: { planes: [], bateria: false } };
    });
    await tarjeta(pagina, "Ombrevale Gamer").getByRole("button", { name: "Exportar Ombrevale Gamer" }).click();
    await pagina.waitForFunction(() => window.__falso.llamadas.some((l) => l.comando === "archivo_elegir_guardar"));
    assert.deepEqual((await llamadas("archivo_elegir_guardar")).map((l) => l.args), [{ nombre: "Ombrevale Gamer.pow", filtro: "Plan de energía", extension: "pow" }]);
    await habilitado(pagina, "Exportar Ombrevale Gamer");
    assert.equal((await llamadas("energia_instalar")).length, 0);
    assert.equal((await llamadas("energia_exportar")).length, 0);
    // A host that cannot show the dialog: its text, nothing imported.
    await pagina.evaluate(() => {
      window.__falso.respuestas.archivo_elegir_abrir = { ok: false, valor: "Este equipo no puede mostrar el cuadro para abrir archivos." };
    });
    await pagina.getByRole("button", { name: "Importar un plan (.pow)" }).click();
    await pagina.getByRole("alert").getByText("Este equipo no puede mostrar el cuadro para abrir archivos.").waitFor();
    assert.equal((await llamadas("energia_importar")).length, 0);
    await cerrar();
  });
});

// The same page over the real command table and the simulated Windows; the
// bridge's file dialogs answer what each step queues.
describe("energía sobre el backend real", () => {
  it("exporta un plan al archivo elegido, lo vuelve a importar, y cancelar o un archivo que no es un plan no cambian nada", async () => {
    const carpeta = mkdtempSync(join(tmpdir(), "lumo-pow-"));
    const r = await abrirPaginaReal({ seccion: "energia", estado: {} });
    const { pagina, backend, llamadas } = r;
    try {
      await pagina.getByText(/^Plan activo en tu PC de escritorio\. /).waitFor();
      await pagina.getByRole("tab", { name: "Windows" }).click();
      const destino = join(carpeta, "Equilibrado.pow");
      backend.responderDialogo(destino);
      await pagina.getByRole("button", { name: "Exportar Equilibrado" }).click();
      await pagina.getByText('Plan "Equilibrado" exportado. Para usarlo en otra PC: Energía → Importar plan.').waitFor();
      assert.equal(JSON.parse(readFileSync(destino, "utf8")).nombre, "Equilibrado");
      assert.ok(backend.host.some((h) => h.host === "elegir_guardar" && h.datos.nombre === "Equilibrado.pow" && h.datos.extension === "pow"));

      // Cancelled: no second export.
      backend.responderDialogo(null);
      await pagina.getByRole("button", { name: "Exportar Equilibrado" }).click();
      await pagina.waitForFunction(() => window.__falso.llamadas.filter((l) => l.comando === "archivo_elegir_guardar").length === 2);
      await habilitado(pagina, "Exportar Equilibrado");
      assert.equal((await llamadas("energia_exportar")).length, 1);

      // Imported again: Windows gives it a plan of its own.
      backend.responderDialogo(destino);
      await pagina.getByRole("button", { name: "Importar un plan (.pow)" }).click();
      await pagina.getByText('Se importó "Equilibrado". Está en "Otros planes" para aplicarlo.').waitFor();
      assert.ok(backend.host.some((h) => h.host === "elegir_abrir" && h.datos.filtro === "Plan de energía" && h.datos.extension === "pow"));
      const planes = backend.estado().planes;
      assert.equal(planes.filter((p) => p.nombre === "Equilibrado").length, 2);
      assert.equal(planes.filter((p) => p.activo).length, 1);

      // A typed name of another kind never reaches the import; a .pow that
      // is no plan gets Windows' refusal.
      const antes = planes.length;
      const texto = join(carpeta, "notas.txt");
      writeFileSync(texto, "hola");
      backend.responderDialogo(texto);
      await pagina.getByRole("button", { name: "Importar un plan (.pow)" }).click();
      await pagina.getByRole("alert").getByText("Elegí un archivo .pow.").waitFor();
      assert.equal((await llamadas("energia_importar")).length, 1);
      const roto = join(carpeta, "roto.pow");
      writeFileSync(roto, "no es un plan");
      backend.responderDialogo(roto);
      await pagina.getByRole("button", { name: "Importar un plan (.pow)" }).click();
      await pagina.getByRole("alert").getByText("Windows no pudo importar el plan. El archivo no es un plan de energía válido.").waitFor();
      assert.equal(backend.estado().planes.length, antes);
    } finally {
      await r.cerrar();
      rmSync(carpeta, { recursive: true, force: true });
    }
  });
});
