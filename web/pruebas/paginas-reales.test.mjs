// The home, power, start-up, tools, downloads and uninstaller pages against
// the program's real commands over the simulated Windows: each page's main
// path, then its first read failing (a failure answer put in the bridge's
// place).
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { abrirPaginaReal } from "./pagina.mjs";

const NO_DISPONIBLE = "Esta función todavía no está disponible en esta versión.";
const elegir = (pagina, nombre) => pagina.getByRole("navigation", { name: "Herramientas" }).getByRole("button", { name: nombre }).click();

describe("páginas sobre el backend real", () => {
  it("Limpieza y tests: la RAM real, los archivos residuales, las unidades y la batería", async () => {
    // The simulated PC's drive C: is a real folder with a few files.
    const discos = mkdtempSync(join(tmpdir(), "lumo-discos-"));
    mkdirSync(join(discos, "C", "Juegos"), { recursive: true });
    writeFileSync(join(discos, "C", "Juegos", "mapa.bin"), Buffer.alloc(300_000));
    writeFileSync(join(discos, "C", "notas.txt"), "hola");
    const antes = process.env.LUMO_DISCOS;
    process.env.LUMO_DISCOS = discos;
    const { pagina, llamadas, errores, cerrar } = await abrirPaginaReal({ seccion: "herramientas", estado: {} });
    if (antes === undefined) delete process.env.LUMO_DISCOS;
    else process.env.LUMO_DISCOS = antes;
    try {
      const ram = pagina.getByRole("region", { name: "Limpiador de RAM" });
      const total = ram.locator(".cifra", { hasText: "Total" }).locator("strong");
      await total.filter({ hasText: /^\d+,\d GB$/ }).waitFor();
      assert.notEqual(await total.textContent(), "0,0 GB");
      assert.equal(await ram.getByRole("alert").count(), 0);
      // A level button sends the whole configuration and the backend keeps it.
      await ram.getByRole("button", { name: "Agresivo" }).click();
      await ram.getByText(/^Se libera sola cuando quedan menos de 2,0 GB libres y hay al menos 0,5 GB en espera/).waitFor();
      await pagina.waitForFunction(() => window.__falso.llamadas.some((l) => l.comando === "ram_configurar"));
      assert.equal(await ram.getByRole("alert").count(), 0);

      await elegir(pagina, "Archivos residuales");
      const arch = pagina.getByRole("region", { name: "Archivos residuales" });
      await arch.getByRole("button", { name: "Volver a analizar" }).waitFor();
      await pagina.waitForFunction(() => window.__falso.llamadas.some((l) => l.comando === "limpieza_analizar"));
      await arch.locator(".estado").first().filter({ hasText: /.+/ }).waitFor();
      assert.equal(await arch.getByRole("alert").count(), 0);

      await elegir(pagina, "Qué ocupa el disco");
      const disco = pagina.getByRole("region", { name: "Qué ocupa el disco" });
      await disco.getByText(/libres de/).first().waitFor();
      await disco.getByRole("button", { name: "Analizar" }).click();
      await disco.getByRole("button", { name: "Juegos" }).waitFor();
      await disco.getByText("notas.txt").waitFor();
      await disco.getByRole("button", { name: "Juegos" }).click();
      await disco.getByText("mapa.bin").waitFor();
      assert.deepEqual((await llamadas("disco_analizar")).map((l) => l.args.ruta), ["C:\\", "C:\\Juegos"]);

      await elegir(pagina, "Salud de la batería");
      const bat = pagina.getByRole("region", { name: "Salud de la batería" });
      await bat.getByText(/Esta PC no tiene batería|Capacidad de fábrica/).first().waitFor();
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
      rmSync(discos, { recursive: true, force: true });
    }
  });

  it("Inicio: los datos reales de la PC y los cambios del historial", async () => {
    const { pagina, backend, cerrar } = await abrirPaginaReal({ seccion: "inicio", estado: {} });
    try {
      const equipo = pagina.getByRole("region", { name: "Tu equipo" });
      await equipo.getByText("Procesador").waitFor();
      const pc = (await backend.pedir("datos_pc")).valor;
      assert.ok(pc && typeof pc === "object", JSON.stringify(pc));
      if (pc.equipo) await equipo.getByText(new RegExp(`^${pc.equipo.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")} · `)).waitFor();
      assert.equal(await equipo.getByText("No se pudieron leer los datos de la PC.").count(), 0);
      await pagina.getByText("Todavía ninguno").waitFor();
      // A fresh simulated PC: no measurements yet, restore points off.
      await pagina.getByText("Medí antes y después").waitFor();
      await pagina.getByText("Sin respaldo").waitFor();
      // The live panel on the real readings of this machine.
      const vivo = pagina.getByRole("region", { name: "En vivo" });
      for (const t of ["Procesador", "Placa de video", "Memoria RAM"]) await vivo.getByRole("group", { name: t }).locator("strong").filter({ hasText: /^\d+%$/ }).waitFor();
      const medida = (await backend.pedir("superposicion_medir")).valor;
      assert.ok(medida.ramTotal > 0, JSON.stringify(medida));
      await vivo.getByRole("group", { name: "Memoria RAM" }).getByText(new RegExp(` / ${medida.ramTotal} GB$`)).waitFor();
      if (medida.tempCpu === null && medida.tempCpuEstado === "sinDriver") await vivo.getByRole("button", { name: "Ver temperatura" }).waitFor();
      if (medida.tempCpu === null && medida.tempCpuEstado === "sinPermiso") await vivo.getByText("Sin permiso").waitFor();
      if (medida.tempCpu !== null) await vivo.getByRole("group", { name: "Procesador" }).getByText(/ °C$/).waitFor();
    } finally {
      await cerrar();
    }
  });

  // Each page on the real command it reads first: drawn from the real
  // answer with no failure shown; then the same command failing.
  for (const [seccion, comando, listo] of [
    ["energia", "energia_listar", /^Plan activo en tu (notebook|PC de escritorio)\. /],
    ["inicioWindows", "inicio_listar", /^Mostrar también las tareas de Windows \(\d+\)\. Mejor no tocarlas\.$/],
    ["descargas", "descargas_estado", /^\d+ programas? elegidos?$/],
    ["desinstalador", "apps_listar", /^\d+ apps instaladas/],
  ]) {
    it(`${seccion}: lee ${comando} real y lo muestra; si falla, muestra su texto y nada inventado`, async () => {
      let r = await abrirPaginaReal({ seccion, estado: {} });
      try {
        await r.pagina.getByText(listo).first().waitFor();
        await r.pagina.waitForFunction((c) => window.__falso.llamadas.some((l) => l.comando === c), comando);
        assert.equal(await r.pagina.getByRole("alert").count(), 0, await r.pagina.locator(".contenido").innerText());
      } finally {
        await r.cerrar();
      }
      r = await abrirPaginaReal({ seccion, estado: {}, respuestas: { [comando]: { ok: false, valor: NO_DISPONIBLE } } });
      try {
        await r.pagina.getByRole("alert").getByText(NO_DISPONIBLE).waitFor();
        assert.equal(await r.pagina.locator(".entrada-inicio, tbody tr").count(), 0);
        assert.equal(await r.pagina.locator(".chip", { hasText: "Instalado" }).count(), 0);
      } finally {
        await r.cerrar();
      }
    });
  }
});
