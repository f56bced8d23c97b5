// "Medir FPS" in Chromium: on the fake host for the live states, the share
// image (saved and copied), publishing with the alias and the community
// table; over the program's real commands with the PresentMon stand-in for
// two measurements of a hand-added game, their frame-time graph and the
// 1200 × 630 share image, checked pixel by pixel.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { ARTEFACTOS, abrirPaginaReal } from "./pagina.mjs";
import { abrirEn, ok, mal } from "./ir-a.mjs";

const BACKEND = JSON.parse((await import("node:fs")).readFileSync(new URL("../../backend/local.json", import.meta.url), "utf8")).url;
const JUEGOS = [{ id: "steam:730", nombre: "Counter-Strike 2", tienda: "Steam", proceso: "cs2", exe: "C:\\Steam\\cs2.exe" }];
const med = (o) => ({ id: "m1", fecha: Date.UTC(2026, 11, 18, 20, 30), juego: "Counter-Strike 2", proceso: "cs2", etapa: "antes", segundos: 60, fps: 100.2, low1: 70, low01: 50, mediana: 10, grafico: [], tirones: [], hz: 144, ...o });
const ANTES = med({ id: "a1", grafico: [10, 10, 30, 10, 10], tirones: [{ segundo: 30, ms: 30, culpable: "chrome" }, { segundo: 45, ms: 28, culpable: null }] });
const DESPUES = med({ id: "d1", etapa: "despues", fps: 120.4, low1: 90, low01: 60, fecha: Date.UTC(2026, 11, 19, 10) });
const PC = { cpu: "AMD Ryzen 5 5600 6-Core Processor", gpus: [{ nombre: "NVIDIA GeForce RTX 3060" }], ram: { totalGb: 16, tipo: "DDR4", velocidad: 3200 } };
const emitir = (pagina, p) => pagina.evaluate((x) => window.__lumoPuente.evento("fps", x), p);
const cors = { "Access-Control-Allow-Origin": "*", "Access-Control-Allow-Headers": "*", "Access-Control-Allow-Methods": "*" };

// The PNG of the share image read back in the page: its size and some pixels.
async function pixeles(pagina, base64, puntos) {
  return pagina.evaluate(
    async ([b64, pts]) => {
      const img = new Image();
      img.src = "data:image/png;base64," + b64;
      await img.decode();
      const c = document.createElement("canvas");
      c.width = img.width;
      c.height = img.height;
      const ctx = c.getContext("2d");
      ctx.drawImage(img, 0, 0);
      return { ancho: img.width, alto: img.height, colores: pts.map(([x, y]) => [...ctx.getImageData(x, y, 1, 1).data.slice(0, 3)]) };
    },
    [base64, puntos],
  );
}

const cerca = (c, rgb, tol = 6) => c.every((v, i) => Math.abs(v - rgb[i]) <= tol);
// Points of the layout: the red left edge, the plain background far from the
// glow, the red of the badge, a row separator, the logo's red square and white mark.
const PUNTOS = [[2, 300], [1190, 12], [1132, 275], [800, 430], [99, 70], [86, 82]];
function revisarImagen(r) {
  assert.equal(r.ancho, 1200);
  assert.equal(r.alto, 630);
  const [borde, fondo, insignia, separador, cuadrado, marca] = r.colores;
  assert.ok(cerca(borde, [225, 6, 0]), `borde rojo: ${borde}`);
  assert.ok(fondo.every((v) => v <= 22), `fondo oscuro: ${fondo}`);
  assert.ok(cerca(insignia, [225, 6, 0]), `insignia roja: ${insignia}`);
  assert.ok(cerca(separador, [38, 38, 38], 3), `separador: ${separador}`);
  assert.ok(cerca(cuadrado, [225, 6, 0], 30), `cuadrado rojo del logo: ${cuadrado}`);
  assert.ok(marca.every((v) => v >= 200), `trazo blanco del logo: ${marca}`);
}

describe("medir FPS", () => {
  it("una medición en curso se ve al abrir la página; pausa, cancelar, listo y error", async () => {
    const { pagina, llamadas, errores, cerrar } = await abrirEn("superposicion", {
      respuestas: { superposicion_leer: ok({ activo: true, tecla: "Home", juegos: [] }), juegos_listar: ok(JUEGOS), fps_mediciones: ok([]), datos_pc: ok(PC) },
    });
    await pagina.getByRole("region", { name: "Vista previa" }).waitFor();
    // The event arrives while "Medir FPS" is closed.
    await emitir(pagina, { estado: "esperando", juego: "Counter-Strike 2" });
    await emitir(pagina, { estado: "midiendo", segundos: 12.7, total: 60, fps: 143.4, pausada: false });
    await pagina.getByRole("tab", { name: "Medir FPS" }).click();
    const control = pagina.getByRole("region", { name: "Medición" });
    await control.getByText("143 FPS · 12 de 60 s").waitFor();
    await control.getByText("Midiendo", { exact: true }).waitFor();
    assert.equal(await control.getByRole("progressbar").getAttribute("aria-valuenow"), "20");
    assert.equal(await pagina.getByRole("combobox", { name: "Juego" }).isDisabled(), true);
    assert.equal(await pagina.getByRole("combobox", { name: "Duración" }).isDisabled(), true);
    await pagina.getByText("Midiendo…").waitFor();
    await emitir(pagina, { estado: "midiendo", segundos: 13.2, total: 60, fps: 0, pausada: true });
    await control.getByText("Volvé al juego · 13 de 60 s").waitFor();
    await control.getByText("En pausa").waitFor();
    await control.getByRole("button", { name: "Cancelar" }).click();
    await pagina.waitForFunction(() => window.__falso.llamadas.some((l) => l.comando === "fps_detener"));
    await emitir(pagina, { estado: "cancelado" });
    await control.getByRole("button", { name: "Medir antes" }).waitFor();
    assert.equal(await control.getByRole("button", { name: "Medir después" }).isDisabled(), true);
    await pagina.getByText("Todavía no mediste este juego.").waitFor();
    await pagina.getByText("Medí un juego para ver su tiempo de cuadro").waitFor();

    // Waiting for the game, then ready for F9.
    await pagina.getByRole("combobox", { name: "Duración" }).selectOption("30");
    await control.getByRole("button", { name: "Medir antes" }).click();
    await pagina.waitForFunction(() => window.__falso.llamadas.some((l) => l.comando === "fps_iniciar"));
    assert.deepEqual((await llamadas("fps_iniciar"))[0].args, { juego: "Counter-Strike 2", proceso: "cs2", exe: "C:\\Steam\\cs2.exe", etapa: "antes", segundos: 30 });
    assert.equal(await pagina.evaluate(() => localStorage.getItem("fps-duracion")), "30");
    await emitir(pagina, { estado: "esperando", juego: "Counter-Strike 2" });
    await control.getByText("Abrí Counter-Strike 2").waitFor();
    await control.getByText("Esperando el juego").waitFor();
    await emitir(pagina, { estado: "preparado" });
    await control.getByText("Entrá a una partida y tocá F9").waitFor();
    await control.getByText("Listo para medir").waitFor();

    // Done: the list is read again and the result named.
    await pagina.evaluate((m) => (window.__falso.respuestas.fps_mediciones = { ok: true, valor: [m] }), ANTES);
    await emitir(pagina, { estado: "listo", medicion: ANTES });
    await control.getByRole("status").getByText("Listo: 100 FPS promedio en Counter-Strike 2.").waitFor();
    await control.getByRole("button", { name: "Antes, de nuevo" }).waitFor();
    await emitir(pagina, { estado: "error", error: "Se cerró el juego antes de terminar." });
    await control.getByRole("alert").getByText("Se cerró el juego antes de terminar.").waitFor();
    // A failure to start shows its text.
    await pagina.evaluate(() => (window.__falso.respuestas.fps_iniciar = { ok: false, valor: "Ya hay una medición en curso." }));
    await control.getByRole("button", { name: "Medir después" }).click();
    await control.getByRole("alert").getByText("Ya hay una medición en curso.").waitFor();
    assert.deepEqual(errores, []);
    await cerrar();
  });

  it("antes y después: imagen para guardar y copiar, tiempo de cuadro, publicar con el alias y la tabla de la comunidad", async () => {
    const { pagina, llamadas, errores, cerrar } = await abrirEn("fps", {
      respuestas: { juegos_listar: ok(JUEGOS), fps_mediciones: ok([ANTES, DESPUES]), datos_pc: ok(PC), fps_guardar_imagen: ok("/home/ana/CS2 - antes y después.png") },
    });
    // The test's page is no secure context, so it has no clipboard: the copy
    // says so; then one that
    // keeps what the page copies stands in for the system's.
    await pagina.getByRole("region", { name: "Resultado" }).getByRole("button", { name: "Copiar imagen" }).click();
    await pagina.getByRole("alert").getByText("Esta ventana no deja copiar imágenes al portapapeles: guardala con el botón de al lado.").waitFor();
    await pagina.evaluate(() => {
      window.ClipboardItem = class {
        constructor(tipos) {
          this.tipos = tipos;
        }
        async getType(t) {
          return this.tipos[t];
        }
      };
      Object.defineProperty(navigator, "clipboard", { configurable: true, value: { write: async (items) => (window.__copiado = items) } });
    });
    const publicadas = [];
    const filasComunidad = [];
    await pagina.route(`${BACKEND}/rest/v1/resultados_fps**`, async (ruta) => {
      const p = ruta.request();
      if (p.method() === "OPTIONS") return ruta.fulfill({ status: 204, headers: cors });
      if (p.method() === "POST") {
        publicadas.push({ url: p.url(), cuerpo: p.postDataJSON() });
        filasComunidad.push({ id: "r1", usuario_id: "00000000-0000-4000-8000-000000000001", ...p.postDataJSON() });
        return ruta.fulfill({ status: 201, headers: cors, contentType: "application/json", body: "[]" });
      }
      const otra = { id: "r2", usuario_id: "otro", alias: null, juego: "Counter-Strike 2", cpu: "i5", gpu: "RTX 3060", ram: "16 GB", resolucion: "1920×1080", segundos: 60, fps_antes: 100, low1_antes: 60, low01_antes: 40, fps_despues: 90, low1_despues: 50, low01_despues: 30, creado: "2026-12-01T00:00:00Z" };
      return ruta.fulfill({ status: 200, headers: cors, contentType: "application/json", body: JSON.stringify([...filasComunidad, otra]) });
    });
    const total = pagina.getByRole("region", { name: "Resultado" });
    await total.getByText("+20%", { exact: true }).waitFor();
    await total.getByText("100 → 120 FPS").waitFor();
    await total.getByText("1% low +29% · 0.1% low +20%").waitFor();
    await pagina.getByRole("region", { name: "Antes", exact: true }).getByText("FPS promedio").waitFor();

    // The frame-time tab shows the newest measurement with a series.
    const cuadros = pagina.getByRole("region", { name: "Tiempo de cuadro" });
    await cuadros.getByText("tirones en 60 s").waitFor();
    await cuadros.getByText("En ese momento 1 de 2 coincidió con Chrome.").waitFor();
    await cuadros.getByRole("button", { name: "El Modo Competitivo puede frenarlos mientras jugás" }).waitFor();
    await cuadros.getByText("cuadro típico (10 ms)").waitFor();
    assert.equal(await cuadros.locator(".fps-tiron").first().getAttribute("title"), "Segundo 30: 30 ms · coincidió con Chrome");
    const lista = pagina.getByRole("region", { name: "Mediciones" });
    await lista.getByText(/· 1% 70 · 2 tirones$/).waitFor();
    mkdirSync(ARTEFACTOS, { recursive: true });
    await pagina.screenshot({ path: join(ARTEFACTOS, "fps.png") });

    // Save: the page draws the image and sends only a suggested name.
    await total.getByRole("button", { name: "Guardar imagen" }).click();
    await pagina.getByText("Imagen guardada.").waitFor();
    const [guardada] = await llamadas("fps_guardar_imagen");
    assert.equal(guardada.args.ruta, "Counter-Strike 2 - antes y después.png");
    assert.ok(!guardada.args.png.startsWith("data:"));
    revisarImagen(await pixeles(pagina, guardada.args.png, PUNTOS));
    writeFileSync(join(ARTEFACTOS, "fps-imagen.png"), Buffer.from(guardada.args.png, "base64"));
    // A cancelled dialog says nothing.
    await pagina.evaluate(() => (window.__falso.respuestas.fps_guardar_imagen = { ok: true, valor: null }));
    await total.getByRole("button", { name: "Copiar imagen" }).click();
    await pagina.getByText("Imagen copiada: pegala en Discord, WhatsApp o donde quieras.").waitFor();
    const copiada = await pagina.evaluate(async () => {
      const [item] = window.__copiado;
      const b = await item.getType("image/png");
      const bytes = new Uint8Array(await b.arrayBuffer());
      let s = "";
      for (const x of bytes) s += String.fromCharCode(x);
      return btoa(s);
    });
    revisarImagen(await pixeles(pagina, copiada, PUNTOS));
    await total.getByRole("button", { name: "Guardar imagen" }).click();
    await pagina.waitForFunction(() => window.__falso.llamadas.filter((l) => l.comando === "fps_guardar_imagen").length === 2);
    await pagina.waitForTimeout(200);
    assert.equal(await pagina.getByText("Imagen guardada.").count(), 0);

    // Publish: the row carries the user name as alias.
    await total.getByRole("button", { name: "Publicar" }).click();
    await pagina.getByText("Publicado en la tabla de la comunidad.").waitFor();
    assert.equal(publicadas.length, 1);
    assert.match(publicadas[0].url, /on_conflict=usuario_id%2Cjuego|on_conflict=usuario_id,juego/);
    const fila = publicadas[0].cuerpo;
    assert.equal(fila.alias, "prueba");
    assert.deepEqual(
      { juego: fila.juego, cpu: fila.cpu, gpu: fila.gpu, ram: fila.ram, fps_antes: fila.fps_antes, fps_despues: fila.fps_despues, low1_despues: fila.low1_despues, segundos: fila.segundos },
      { juego: "Counter-Strike 2", cpu: PC.cpu, gpu: "NVIDIA GeForce RTX 3060", ram: "16 GB DDR4 3200 MT/s", fps_antes: 100.2, fps_despues: 120.4, low1_despues: 90, segundos: 60 },
    );
    assert.match(fila.resolucion, /^\d+×\d+$/);
    // The community tab opened with the own row first by improvement.
    const comunidad = pagina.getByRole("region", { name: "Comunidad" });
    await comunidad.getByText("Vos", { exact: true }).waitFor();
    await comunidad.getByText("Anónimo").waitFor();
    await comunidad.getByText("Igual a la tuya").waitFor();
    assert.deepEqual(await comunidad.locator("tbody tr td:first-child").allInnerTexts(), ["prueba Vos", "Anónimo"]);
    await comunidad.getByRole("searchbox").fill("i5");
    await comunidad.locator("tbody tr").first().getByText("Anónimo").waitFor();
    assert.equal(await comunidad.locator("tbody tr").count(), 1);
    await comunidad.getByRole("searchbox").fill("nada de esto");
    await comunidad.getByText("No hay resultados con esos filtros.").waitFor();

    // Other PCs: one peer with the same GPU.
    await pagina.getByRole("tab", { name: "Otras PCs" }).click();
    const otras = pagina.getByRole("region", { name: "Otras PCs" });
    await otras.getByText("Estás 34% arriba de las PCs con tu NVIDIA GeForce RTX 3060").waitFor();
    await otras.getByText("Vos 120 FPS · la mitad de la otra PC saca más de 90 FPS. Puede variar por la resolución y la calidad gráfica.").waitFor();

    // A failed publish shows the backend's text.
    await pagina.unroute(`${BACKEND}/rest/v1/resultados_fps**`);
    await pagina.route(`${BACKEND}/rest/v1/resultados_fps**`, (ruta) =>
      ruta.request().method() === "OPTIONS" ? ruta.fulfill({ status: 204, headers: cors }) : ruta.fulfill({ status: 403, headers: cors, contentType: "application/json", body: JSON.stringify({ message: "sin permiso" }) }),
    );
    await total.getByRole("button", { name: "Publicar" }).click();
    await pagina.getByRole("alert").getByText("No se pudo publicar: sin permiso").waitFor();

    // Delete a measurement: by id, then the list again.
    const leidas = (await llamadas("fps_mediciones")).length;
    await lista.getByRole("button", { name: "Borrar medición" }).first().click();
    await pagina.waitForFunction((n) => window.__falso.llamadas.filter((l) => l.comando === "fps_mediciones").length > n, leidas);
    assert.deepEqual((await llamadas("fps_borrar")).map((l) => l.args), [{ id: "d1" }]);
    assert.deepEqual(errores, []);
    await cerrar();
  });

  it("sobre el backend real con PresentMon de prueba: antes y después de un juego agregado a mano, su gráfico y la imagen", async () => {
    const carpeta = mkdtempSync(join(tmpdir(), "lumo-fps-"));
    // 60 s of steady 16 ms frames start the span by themselves; then 30 s
    // with one 80 ms hitch every ~6 s.
    const filas = ["Application,ProcessID,SwapChainAddress,MsBetweenPresents"];
    for (let i = 0; i < 3760; i++) filas.push("Arena.exe,4321,0xA,16.000");
    for (let i = 0; i < 1900; i++) filas.push(`Arena.exe,4321,0xA,${i % 375 === 200 ? "80.000" : "16.000"}`);
    writeFileSync(join(carpeta, "partida.csv"), filas.join("\r\n") + "\r\n");
    const entorno = { LUMO_PRESENTMON_CSV: join(carpeta, "partida.csv"), LUMO_PRESENTMON_RITMO: "0", LUMO_PRESENTMON_AL_TERMINAR: "esperar", LUMO_PRESENTMON_SESIONES: join(carpeta, "sesiones") };
    const previos = Object.fromEntries(Object.keys(entorno).map((k) => [k, process.env[k]]));
    Object.assign(process.env, entorno);
    const exe = "C:\\Juegos\\Arena\\Arena.exe";
    let r;
    try {
      r = await abrirPaginaReal({
        seccion: "fps",
        estado: { admin: true, ficheros: { [exe]: { tamano: 1000, descripcion: "Arena" } } },
        almacen: { "juegos-manuales": JSON.stringify([exe]), "datos-pc": JSON.stringify(PC) },
        respuestas: { fps_guardar_imagen: ok("/tmp/Arena - antes y después.png") },
      });
    } finally {
      for (const [k, v] of Object.entries(previos)) if (v === undefined) delete process.env[k];
      else process.env[k] = v;
    }
    const { pagina, llamadas, errores, cerrar } = r;
    try {
      const control = pagina.getByRole("region", { name: "Medición" });
      await pagina.getByRole("combobox", { name: "Juego" }).locator("option", { hasText: "Arena" }).waitFor({ state: "attached" });
      await pagina.getByRole("combobox", { name: "Duración" }).selectOption("30");
      await control.getByRole("button", { name: "Medir antes" }).click();
      await control.getByRole("status").getByText(/^Listo: \d+ FPS promedio en Arena\.$/).waitFor({ timeout: 60_000 });
      await control.getByRole("button", { name: "Medir después" }).click();
      await pagina.waitForFunction(() => window.__falso.llamadas.filter((l) => l.comando === "fps_mediciones").length >= 3, null, { timeout: 60_000 });
      const total = pagina.getByRole("region", { name: "Resultado" });
      await total.getByText(/^\d+ → \d+ FPS$/).waitFor({ timeout: 60_000 });
      assert.deepEqual((await llamadas("fps_iniciar")).map((l) => [l.args.proceso, l.args.etapa, l.args.segundos]), [["Arena", "antes", 30], ["Arena", "despues", 30]]);

      // The graph of the newest measurement, with its hitches.
      const cuadros = pagina.getByRole("region", { name: "Tiempo de cuadro" });
      await cuadros.getByRole("img", { name: "Gráfico de tiempo de cuadro" }).waitFor();
      await cuadros.getByText("cuadro típico (16 ms)").waitFor();
      const puntos = await cuadros.locator("polyline").getAttribute("points");
      assert.ok(puntos.split(" ").length >= 2, puntos);
      assert.ok((await cuadros.locator(".fps-tiron").count()) >= 1);
      await pagina.getByRole("region", { name: "Mediciones" }).getByText(/tir(ón|ones)$/).first().waitFor();
      await pagina.screenshot({ path: join(ARTEFACTOS, "fps-real.png") });

      await total.getByRole("button", { name: "Guardar imagen" }).click();
      await pagina.getByText("Imagen guardada.").waitFor();
      const [g] = await llamadas("fps_guardar_imagen");
      assert.equal(g.args.ruta, "Arena - antes y después.png");
      revisarImagen(await pixeles(pagina, g.args.png, PUNTOS));
      // The stored list is the backend's own.
      const guardadas = await r.backend.pedir("fps_mediciones", {});
      assert.deepEqual(guardadas.valor.map((m) => m.etapa), ["antes", "despues"]);
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });
});
