// "Superposición" (the overlay settings page) in Chromium: on the fake host
// for the editing paths (dragging, the delayed save, leaving the page, the
// -condebug hint, the test match), and over the program's real commands for
// the save that the backend keeps.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { ARTEFACTOS, abrirPaginaReal } from "./pagina.mjs";
import { abrirEn, mal, ok } from "./ir-a.mjs";

const JUEGOS = [
  { id: "steam:730", nombre: "Counter-Strike 2", tienda: "Steam", proceso: "CS2", exe: "C:\\Steam\\cs2.exe" },
  { id: "steam:1422450", nombre: "Deadlock", tienda: "Steam", proceso: "deadlock", exe: "C:\\Steam\\deadlock.exe" },
];
const CONFIG = { activo: true, tecla: "Home", juegos: [{ proceso: "cs2", nombre: "CS2", activo: true, widgets: ["fps", "ping", "servidor"], x: 0.01, y: 0.02, escala: 1, opacidad: 0.9, propia: "queda" }] };
const RESPUESTAS = {
  superposicion_leer: ok(CONFIG),
  juegos_listar: ok(JUEGOS),
  superposicion_medir: ok({ cpu: 40, gpu: 50, ram: 60, tempCpu: null, tempGpu: null, tempCpuEstado: "ok" }),
  lanzamiento_opciones: ok([]),
  lanzamiento_agregar: ok({ agregadas: ["-condebug"] }),
};
const guardados = (llamadas) => llamadas("superposicion_guardar").then((l) => l.map((x) => x.args.config));
const cs2De = (cfg) => cfg.juegos.find((j) => j.proceso.toLowerCase() === "cs2");

describe("ajustes de la superposición", () => {
  it("arrastrar, cambios rápidos en un solo guardado, la pista de -condebug y salir de la página guardando lo pendiente", async () => {
    const { pagina, llamadas, errores, cerrar } = await abrirEn("superposicion", { respuestas: RESPUESTAS });
    const vista = pagina.getByRole("region", { name: "Vista previa" });
    const datos = vista.locator("[data-panel=datos]");
    await datos.locator("[data-widget=fps]").waitFor();
    // The stored entry of "cs2" is the one of the game listed as "CS2".
    assert.deepEqual(await datos.locator("[data-widget]").evaluateAll((es) => es.map((e) => e.dataset.widget)), ["fps", "ping", "servidor"]);
    assert.equal(await pagina.getByRole("combobox", { name: "Mostrar / esconder" }).inputValue(), "Home");
    const teclas = await pagina.getByRole("combobox", { name: "Mostrar / esconder" }).locator("option").allTextContents();
    assert.ok(!teclas.includes("F9") && teclas.includes("F10") && teclas.at(-1) === "Ninguna", teclas.join(","));
    // The polled values reach the preview.
    await pagina.getByRole("checkbox", { name: "CPU" }).click();
    await datos.locator("[data-widget=cpu] .sp-texto", { hasText: "40%" }).waitFor();
    await pagina.waitForFunction(() => window.__falso.llamadas.filter((l) => l.comando === "superposicion_medir").length >= 2, null, { timeout: 5000 });
    await pagina.waitForFunction(() => window.__falso.llamadas.some((l) => l.comando === "superposicion_guardar"));
    let g = await guardados(llamadas);
    assert.equal(g.length, 1);
    assert.deepEqual(cs2De(g[0]).widgets, ["fps", "cpu", "ping", "servidor"]);
    assert.equal(cs2De(g[0]).propia, "queda", "las claves que la página no conoce se guardan como estaban");

    // The launch-option hint: ping off, servidor still on, the hint stays.
    const pista = "Para ver el servidor y el ping reales, CS2 tiene que abrirse con -condebug. Sin eso se ve el relé por el que entra la partida, que puede estar en otro país.";
    await pagina.getByText(pista).waitFor();
    await pagina.getByText("Ping", { exact: true }).click();
    await pagina.waitForTimeout(400);
    await pagina.getByText(pista).waitFor();
    g = await guardados(llamadas);
    assert.deepEqual(cs2De(g.at(-1)).widgets, ["fps", "cpu", "servidor"]);
    await pagina.getByRole("button", { name: "Agregarlo automáticamente" }).click();
    await pagina.getByText("Listo: CS2 ya se abre con -condebug, vas a ver el servidor y el ping reales.").waitFor();
    assert.deepEqual((await llamadas("lanzamiento_agregar")).map((l) => l.args), [{ juegoId: "cs2", opciones: ["-condebug"] }]);
    assert.deepEqual((await llamadas("lanzamiento_opciones")).map((l) => l.args), [{ juegoId: "cs2" }]);

    // Drag the data panel far to the right: x is clamped to 1.
    const caja = await vista.locator(".sp-caja").boundingBox();
    const p = await datos.boundingBox();
    const antes = (await guardados(llamadas)).length;
    await pagina.mouse.move(p.x + 5, p.y + 5);
    await pagina.mouse.down();
    await pagina.mouse.move(caja.x + caja.width + 300, p.y + 5, { steps: 4 });
    await pagina.mouse.up();
    await pagina.waitForFunction((n) => window.__falso.llamadas.filter((l) => l.comando === "superposicion_guardar").length > n, antes);
    g = await guardados(llamadas);
    assert.equal(g.length, antes + 1, "un arrastre es un guardado");
    assert.equal(cs2De(g.at(-1)).x, 1);
    // The pointer did not move up or down: y stays where it was, to the pixel.
    assert.ok(Math.abs(cs2De(g.at(-1)).y - 0.02) < 0.01, String(cs2De(g.at(-1)).y));
    const ahora = await datos.boundingBox();
    assert.ok(Math.abs(ahora.x + ahora.width - (caja.x + caja.width)) < 2, `el panel queda pegado al borde derecho: ${JSON.stringify([ahora, caja])}`);

    // Three changes within 300 ms: one save with the last state.
    await pagina.getByRole("tab", { name: "Ubicación" }).click();
    const n = (await guardados(llamadas)).length;
    await pagina.getByRole("button", { name: "Grande" }).click();
    await pagina.getByRole("button", { name: "Horizontal" }).click();
    await pagina.getByRole("button", { name: "Abajo a la derecha" }).click();
    await pagina.waitForTimeout(700);
    g = await guardados(llamadas);
    assert.equal(g.length, n + 1);
    assert.deepEqual(
      (({ escala, horizontal, x, y }) => ({ escala, horizontal, x, y }))(cs2De(g.at(-1))),
      { escala: 1.25, horizontal: true, x: 0.99, y: 0.98 },
    );
    assert.equal(await pagina.getByRole("button", { name: "Abajo a la derecha" }).getAttribute("aria-pressed"), "true");
    mkdirSync(ARTEFACTOS, { recursive: true });
    await pagina.screenshot({ path: join(ARTEFACTOS, "superposicion-ajustes.png") });

    // A change and straight to another page: the change is saved anyway.
    await pagina.getByRole("slider", { name: "Opacidad" }).fill("50");
    await pagina.getByText("Opacidad 50%").waitFor();
    await pagina.getByRole("button", { name: "Inicio" }).click();
    await pagina.waitForFunction((m) => window.__falso.llamadas.filter((l) => l.comando === "superposicion_guardar").length > m, n + 1);
    g = await guardados(llamadas);
    assert.equal(cs2De(g.at(-1)).opacidad, 0.5);
    assert.equal(g.length, n + 2);
    assert.deepEqual(errores, []);
    await cerrar();
  });

  it("Deadlock tiene su pestaña; CS2 la de jugadores, que sin búsquedas avisa; las fallas se muestran", async () => {
    const { pagina, llamadas, cerrar } = await abrirEn("superposicion", {
      respuestas: { ...RESPUESTAS, superposicion_guardar: mal("No se pudo guardar la superposición: disco lleno"), lanzamiento_opciones: ok(["-condebug", "-novid"]) },
      almacen: { "superposicion-juego": JSON.stringify("steam:1422450") },
    });
    const vista = pagina.getByRole("region", { name: "Vista previa" });
    // Deadlock without a stored entry: its defaults, with the session and
    // the counters sample in the preview.
    await vista.locator("[data-panel=sesion]").getByText("3").first().waitFor();
    await vista.locator("[data-panel=counters]").getByText("Rival 6").waitFor();
    await vista.locator("[data-panel=counters]").getByText("TU LÍNEA · AZUL").waitFor();
    await pagina.getByText("Listo: Deadlock ya se abre con -condebug, vas a ver el servidor y el ping reales.").waitFor();
    await pagina.getByRole("tab", { name: "Deadlock" }).click();
    await pagina.getByRole("checkbox", { name: "Mostrar los counters de los rivales" }).click();
    await vista.locator("[data-panel=counters]").waitFor({ state: "detached" });
    await pagina.getByRole("alert").getByText("No se pudo guardar la superposición: disco lleno").waitFor();
    const g = (await llamadas("superposicion_guardar")).map((l) => l.args.config);
    const dl = g.at(-1).juegos.find((j) => j.proceso === "deadlock");
    assert.equal(dl.panelCounters, false);
    assert.deepEqual(dl.widgets, ["fps", "cpu", "gpu", "ram", "ping", "rango", "sesion"]);
    assert.equal(g.at(-1).juegos.find((j) => j.proceso === "cs2").propia, "queda");
    // The page keeps the values shown after the failed save.
    assert.equal(await pagina.getByRole("checkbox", { name: "Mostrar los counters de los rivales" }).getAttribute("aria-checked"), "false");

    // CS2: the third tab is "Jugadores"; a chosen "Deadlock" tab falls back to "Datos".
    await pagina.getByRole("combobox", { name: "Juego" }).selectOption("steam:730");
    await pagina.getByRole("tab", { name: "Datos", selected: true }).waitFor();
    await pagina.getByRole("tab", { name: "Jugadores" }).click();
    await pagina.getByRole("button", { name: "Probar con mis búsquedas" }).click();
    await pagina.getByRole("alert").getByText("Primero buscá algunos jugadores en Buscar jugador.").waitFor();
    assert.equal(await pagina.evaluate(() => localStorage.getItem("superposicion-juego")), JSON.stringify("steam:730"));
    await cerrar();
  });

  it("sin juegos lo dice; si no se pueden leer los ajustes queda cargando con el error", async () => {
    const sin = await abrirEn("superposicion", { respuestas: { ...RESPUESTAS, juegos_listar: ok([]) } });
    await sin.pagina.getByText("No encontramos juegos instalados").waitFor();
    await sin.pagina.getByText("Agregalos desde Perfiles de juego o Medir FPS y vas a poder armar la superposición de cada uno.").waitFor();
    await sin.cerrar();
    const mala = await abrirEn("superposicion", { respuestas: { ...RESPUESTAS, superposicion_leer: mal("No se pudo leer la superposición.") } });
    await mala.pagina.getByRole("alert").getByText("No se pudo leer la superposición.").waitFor();
    assert.equal(await mala.pagina.getByRole("region", { name: "Vista previa" }).count(), 0);
    await mala.cerrar();
  });

  it("sobre el backend real: el guardado queda en superposicion.json y se vuelve a leer igual", async () => {
    const juego = "C:\\Juegos\\Arena\\Arena.exe";
    const { pagina, backend, errores, cerrar } = await abrirPaginaReal({
      seccion: "superposicion",
      estado: { ficheros: { [juego]: { tamano: 1000, descripcion: "Arena" } } },
      almacen: { "juegos-manuales": JSON.stringify([juego]) },
    });
    try {
      const vista = pagina.getByRole("region", { name: "Vista previa" });
      await vista.locator("[data-panel=datos] [data-widget=fps]").waitFor();
      // The real live values of this PC.
      await vista.locator("[data-widget=cpu] .sp-texto", { hasText: /^\d+%$/ }).waitFor();
      await pagina.getByRole("checkbox", { name: "SERVIDOR" }).click();
      await pagina.getByRole("tab", { name: "Ubicación" }).click();
      await pagina.getByRole("button", { name: "Arriba a la derecha" }).click();
      await pagina.getByRole("switch", { name: "Superposición" }).click();
      await pagina.getByRole("combobox", { name: "Mostrar / esconder" }).selectOption("F10");
      let archivo = null;
      for (let i = 0; i < 50 && !(archivo && archivo.tecla === "F10"); i++) {
        await pagina.waitForTimeout(100);
        archivo = backend.archivo("superposicion.json");
      }
      assert.equal(archivo?.tecla, "F10");
      assert.equal(archivo.activo, false);
      const arena = archivo.juegos.find((j) => j.proceso === "Arena");
      assert.ok(arena, JSON.stringify(archivo));
      assert.deepEqual(arena.widgets, ["fps", "cpu", "gpu", "ram", "ping", "servidor"]);
      assert.equal(arena.x, 0.99);
      assert.equal(arena.nombre, "Arena");
      const leido = await backend.pedir("superposicion_leer", {});
      assert.equal(leido.ok, true);
      assert.deepEqual(leido.valor.juegos.find((j) => j.proceso === "Arena").widgets, arena.widgets);
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });
});
