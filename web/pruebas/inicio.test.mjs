// "Inicio" in Chromium on the fake host, answers shaped as the backend's.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { ARTEFACTOS } from "./pagina.mjs";
import { abrirEn, mal, ok } from "./ir-a.mjs";

const PC = {
  equipo: "PC-ANA",
  windows: "Microsoft Windows 11 Pro",
  version: "24H2",
  cpu: "AMD Ryzen 7 5800X 8-Core Processor",
  nucleos: 8,
  hilos: 16,
  ghz: 3.8,
  gpus: [{ nombre: "NVIDIA GeForce RTX 3070", vramGb: 8, driver: "560.94" }],
  ram: { totalGb: 32, tipo: "DDR4", velocidad: 3600, modulos: "2 × 16 GB" },
  placa: "ASUS TUF B550-PLUS",
  bios: { version: "3607", fecha: "2024-03-05" },
  discos: [{ nombre: "Samsung 980", tipo: "SSD", volumenes: [{ letra: "C:", totalGb: 1000, libreGb: 400 }] }],
};
const MEDICIONES = [
  { id: "1", fecha: 1000, juego: "Counter-Strike 2", proceso: "cs2", etapa: "antes", fps: 200 },
  { id: "2", fecha: 2000, juego: "Valorant", proceso: "valorant", etapa: "antes", fps: 100 },
  { id: "3", fecha: 3000, juego: "Counter-Strike 2", proceso: "cs2", etapa: "despues", fps: 250 },
];
const NO = "Esta función todavía no está disponible en esta versión.";
const EN_VIVO = ok({ cpu: 75, gpu: 40, ram: 50, ramUsada: 16, ramTotal: 32, tempCpu: null, tempGpu: 66, tempCpuEstado: "sinDriver" });

describe("inicio", () => {
  it("muestra el equipo, los indicadores y el panel en vivo; guarda los datos de la PC", async () => {
    const { pagina, llamadas, errores, cerrar } = await abrirEn("inicio", {
      respuestas: {
        datos_pc: ok(PC),
        fps_mediciones: ok(MEDICIONES),
        historial_listar: ok([{ id: "a", fecha: Date.UTC(2026, 11, 18, 15), tipo: "ajustes", descripcion: "x", deshacer: null, deshecho: false }, { id: "b", fecha: 5, tipo: "punto", descripcion: "y", deshacer: null, deshecho: false }]),
        restauracion_estado: ok({ activa: false, puntos: [{ numero: 1, descripcion: "Ombrevale Lumo", fecha: "2026-12-18T10:00:00.0000000-03:00" }] }),
        superposicion_medir: EN_VIVO,
        temperatura_instalar_driver: mal("No se pudo instalar el driver."),
      },
    });
    const equipo = pagina.getByRole("region", { name: "Tu equipo" });
    await equipo.getByText("AMD Ryzen 7 5800X", { exact: true }).waitFor();
    await equipo.getByText("PC-ANA · Windows 11 Pro · 24H2").waitFor();
    await equipo.getByText("8 núcleos · 16 hilos · 3,8 GHz").waitFor();
    await equipo.getByText("8 GB VRAM · driver 560.94").waitFor();
    await equipo.getByText("3600 MT/s · 2 × 16 GB").waitFor();
    await equipo.getByText("BIOS 3607 · 5/3/2024").waitFor();
    await equipo.getByText("C: 400 GB libres de 1.000 GB").waitFor();
    // The Valorant "antes" does not pair with the CS2 "despues".
    await pagina.getByText("+25%").waitFor();
    await pagina.getByText("Counter-Strike 2 · 200 → 250 FPS").waitFor();
    // One change (the restore point entry does not count); restore off.
    await pagina.locator(".indicador", { hasText: "Cambios aplicados" }).locator("strong").filter({ hasText: "1" }).waitFor();
    await pagina.getByText("Sin respaldo").waitFor();
    await pagina.getByText("Creá un punto").waitFor();
    // The hosted backend's videos fail here: the empty strip.
    await pagina.getByText("Próximamente").waitFor();
    const vivo = pagina.getByRole("region", { name: "En vivo" });
    await vivo.getByRole("group", { name: "Procesador" }).getByText("75%").waitFor();
    assert.match(await vivo.getByRole("group", { name: "Procesador" }).getAttribute("class"), /\balto\b/);
    await vivo.getByText("16 / 32 GB").waitFor();
    await vivo.getByText("66 °C").waitFor();
    mkdirSync(ARTEFACTOS, { recursive: true });
    await pagina.screenshot({ path: join(ARTEFACTOS, "inicio.png"), fullPage: true });
    assert.deepEqual(JSON.parse(await pagina.evaluate(() => localStorage.getItem("datos-pc"))), PC);

    // The driver: asks, then the failure shows as the retry's tooltip.
    await vivo.getByRole("button", { name: "Ver temperatura" }).click();
    await pagina.getByRole("dialog", { name: "Ver la temperatura del procesador" }).getByRole("button", { name: "Instalar" }).click();
    await vivo.getByRole("button", { name: "Reintentar" }).waitFor();
    assert.equal(await vivo.getByRole("button", { name: "Reintentar" }).getAttribute("title"), "No se pudo instalar el driver.");

    // Shortcuts open their pages.
    await pagina.getByRole("button", { name: /Limpieza Liberá espacio/ }).click();
    await pagina.getByRole("heading", { name: "Limpieza y tests", level: 1 }).waitFor();
    assert.ok((await llamadas("superposicion_medir")).length >= 1);
    assert.deepEqual(errores, []);
    await cerrar();
  });

  it("con datos guardados y datos_pc fallando quedan los guardados sin error; sin guardados, la falla y Reintentar", async () => {
    let r = await abrirEn("inicio", { respuestas: { datos_pc: mal(NO), superposicion_medir: mal(NO) }, almacen: { "datos-pc": JSON.stringify(PC) } });
    await r.pagina.getByText("AMD Ryzen 7 5800X", { exact: true }).waitFor();
    await r.pagina.waitForFunction(() => window.__falso.llamadas.some((l) => l.comando === "datos_pc"));
    await r.pagina.waitForTimeout(100);
    assert.equal(await r.pagina.getByText("No se pudieron leer los datos de la PC.").count(), 0);
    await r.cerrar();

    r = await abrirEn("inicio", { respuestas: { datos_pc: mal(NO), fps_mediciones: mal(NO), historial_listar: mal(NO), restauracion_estado: mal(NO), superposicion_medir: mal(NO) } });
    await r.pagina.getByText("No se pudieron leer los datos de la PC.").waitFor();
    await r.pagina.getByRole("region", { name: "Tu equipo" }).getByText(NO).waitFor();
    await r.pagina.getByText("Medí antes y después").waitFor();
    await r.pagina.getByText("Todavía ninguno").waitFor();
    await r.pagina.evaluate(() => {
      window.__falso.respuestas.datos_pc = { ok: true, valor: { equipo: "PC-NUEVA", cpu: "Intel(R) Core(TM) i5-12400F" } };
    });
    await r.pagina.getByRole("button", { name: "Reintentar" }).click();
    await r.pagina.getByText("Intel Core i5-12400F", { exact: true }).waitFor();
    await r.cerrar();
  });

  it("el panel en vivo no pide nada mientras la ventana está escondida", async () => {
    const { pagina, llamadas, cerrar } = await abrirEn("inicio", { respuestas: { datos_pc: ok(PC), superposicion_medir: EN_VIVO } });
    await pagina.getByText("75%").waitFor();
    await pagina.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    const antes = (await llamadas("superposicion_medir")).length;
    await pagina.waitForTimeout(3300);
    assert.equal((await llamadas("superposicion_medir")).length, antes);
    await pagina.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "visible" });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    await pagina.waitForFunction((n) => window.__falso.llamadas.filter((l) => l.comando === "superposicion_medir").length > n, antes);
    await cerrar();
  });

  it("el enlace de un reel se abre solo si es https; otro se rechaza con su texto y no se abre", async () => {
    for (const [link, abre] of [
      ["javascript:alert(1)", false],
      ["file:///C:/Windows/System32/cmd.exe", false],
      ["https://www.instagram.com/reel/abc123/", true],
    ]) {
      const { pagina, cerrar } = await abrirEn("inicio", { respuestas: { datos_pc: ok(PC) } });
      await pagina.route("**/functions/v1/reels", (ruta) =>
        ruta.request().method() === "OPTIONS"
          ? ruta.fulfill({ status: 204, headers: { "Access-Control-Allow-Origin": "*", "Access-Control-Allow-Headers": "*", "Access-Control-Allow-Methods": "*" } })
          : ruta.fulfill({
              status: 200,
              headers: { "Access-Control-Allow-Origin": "*" },
              contentType: "application/json",
              body: JSON.stringify({ reels: [{ id: "r1", video: "https://videos.prueba/r1.mp4", miniatura: "https://videos.prueba/r1.jpg", link, usuario: "ombrevale", texto: "Un reel" }] }),
            }),
      );
      await pagina.reload();
      const reels = pagina.getByRole("region", { name: "Reels de Ombrevale" });
      await reels.getByText("Un reel").waitFor();
      await reels.getByRole("button", { name: "@ombrevale" }).click();
      if (abre) {
        await pagina.waitForFunction(() => window.__falso.mensajes.some((m) => m.tipo === "abrir"));
        assert.deepEqual(await pagina.evaluate(() => window.__falso.mensajes.filter((m) => m.tipo === "abrir").map((m) => m.destino)), [link]);
      } else {
        await reels.getByRole("alert").getByText("Ese enlace no es una dirección segura (https) y no se abrió.").waitFor();
        assert.equal(await pagina.evaluate(() => window.__falso.mensajes.filter((m) => m.tipo === "abrir").length), 0, link);
      }
      await cerrar();
    }
  });
});
