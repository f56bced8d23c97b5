// "Modo Competitivo" and the session reports in Chromium: over the fake host
// (the page's own logic, its failures), and over the real backend on the
// simulated Windows with a real process standing in for the game (a whole
// session from "Jugar" to its report).
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { ARTEFACTOS, abrirPaginaReal } from "./pagina.mjs";
import { abrirEn, mal, ok } from "./ir-a.mjs";

const PREFS = { automatico: true, apagados: [], configs: {}, procesos: {}, manuales: [], planJuegoGuid: "", migrado: true };
const CS2 = {
  id: "steam:730",
  nombre: "Counter-Strike 2",
  tienda: "Steam",
  proceso: "cs2",
  carpeta: "C:\\Steam\\steamapps\\common\\Counter-Strike Global Offensive",
  exe: "C:\\Steam\\steamapps\\common\\Counter-Strike Global Offensive\\game\\bin\\win64\\cs2.exe",
  tamano: 35 * 1024 ** 3,
  lanzar: { tipo: "url", valor: "steam://rungameid/730", args: "" },
  portada: null,
  heroe: null,
  logo: null,
  icono: null,
};
const DEADLOCK = { ...CS2, id: "steam:1422450", nombre: "Deadlock", proceso: "deadlock", exe: "C:\\Steam\\deadlock.exe", lanzar: { tipo: "url", valor: "steam://rungameid/1422450", args: "" } };
const MIO = { ...CS2, id: "manual:C:\\Juegos\\mio.exe", nombre: "Mi Juego", tienda: "Agregado", proceso: "", exe: "C:\\Juegos\\mio.exe", tamano: null, lanzar: { tipo: "exe", valor: "C:\\Juegos\\mio.exe", args: "" } };
const RECOMENDADAS = {
  prioridadCpu: "alta",
  prioridadGpu: "alta",
  prioridadEs: "normal",
  nucleos: "todos",
  gpuAlta: false,
  pausarServicios: true,
  pausarBusqueda: false,
  minimizar: true,
  liberarMemoria: true,
  planJuego: true,
  frenarFondo: true,
};
const AHORA = Date.now();
const reporte = (i, cambios = {}) => ({
  id: String(AHORA - i * 3_600_000),
  juego: "Counter-Strike 2",
  inicio: AHORA - i * 3_600_000,
  minutos: 20 + i,
  fps: { prom: 200, bajo: 150, bajones: 0 },
  ping: { prom: 30, variacion: 2, max: 40 },
  cpu: { prom: 50, max: 70 },
  gpu: { prom: 90, max: 99 },
  ram: { max: 60 },
  tempCpu: { prom: 60, max: 70 },
  tempGpu: null,
  ...cambios,
});
const DOCE = Array.from({ length: 12 }, (_, i) => reporte(i + 1));

const evento = (pagina, nombre, payload) => pagina.evaluate(([n, p]) => window.__lumoPuente.evento(n, p), [nombre, payload]);
const captura = async (pagina, nombre) => {
  mkdirSync(ARTEFACTOS, { recursive: true });
  await pagina.screenshot({ path: join(ARTEFACTOS, `${nombre}.png`) });
};

describe("modo competitivo", () => {
  it("migra lo guardado en la ventana, lista, cuenta lo nuevo, guarda cada cambio y sigue la sesión hasta su reporte", async () => {
    const { pagina, llamadas, errores, cerrar } = await abrirEn("competitivo", {
      respuestas: {
        competitivo_auto_leer: ok({ ...PREFS, migrado: false, automatico: false }),
        juegos_listar: ok([CS2, DEADLOCK, MIO]),
        competitivo_estado: ok({ activo: false }),
        competitivo_reportes: ok(DOCE),
        competitivo_iniciar: ok({ avisos: ["El juego (o su anticheat) no dejó cambiar la prioridad."] }),
      },
      almacen: { "juegos-manuales": JSON.stringify(["C:\\Juegos\\mio.exe"]), "competitivo:steam:730": JSON.stringify({ pausarBusqueda: true }) },
    });
    try {
      await pagina.getByRole("heading", { name: "Tus juegos · 3" }).waitFor();
      // The migrated record was saved before the first listing, and listed with its paths.
      const orden = (await llamadas()).map((l) => l.comando).filter((c) => c === "competitivo_auto_guardar" || c === "juegos_listar");
      assert.deepEqual(orden.slice(0, 2), ["competitivo_auto_guardar", "juegos_listar"]);
      const migrado = (await llamadas("competitivo_auto_guardar"))[0].args.prefs;
      assert.equal(migrado.migrado, true);
      assert.deepEqual(migrado.manuales, ["C:\\Juegos\\mio.exe"]);
      assert.deepEqual(migrado.configs, { "steam:730": { pausarBusqueda: true } });
      assert.deepEqual((await llamadas("juegos_listar"))[0].args, { manuales: ["C:\\Juegos\\mio.exe"] });

      // Twelve unseen reports.
      const botonReportes = pagina.getByRole("button", { name: "Reportes de tus partidas, 12 sin ver" });
      await botonReportes.getByText("9+").waitFor();
      await botonReportes.hover();
      await pagina.getByRole("tooltip").getByText("Tenés 12 reportes nuevos de tus partidas").waitFor();
      await pagina.getByText("Apagado: solo con Jugar").waitFor();

      // The first game is selected; its stored option counts.
      const juego = pagina.getByRole("region", { name: "Counter-Strike 2" });
      await juego.getByText("Steam · 35 GB").waitFor();
      await juego.getByText("6 de 6 activas · al cerrar el juego se deshace todo solo").waitFor();
      await juego.getByRole("button", { name: "Volver a lo recomendado" }).waitFor();
      await juego.getByText(/^Counter-Strike 2 · hace 1 h · 21 min$/).waitFor();
      await juego.getByRole("button", { name: "Todas (12)" }).waitFor();
      await juego.getByText("12 nuevos").waitFor();
      await juego.getByText("Abrís el juego").waitFor();
      assert.equal(await juego.getByRole("switch", { name: "Activar solo al abrir Counter-Strike 2" }).isDisabled(), true);
      await captura(pagina, "competitivo");

      // A switch writes the game's whole options and saves the whole record.
      const guardados = async () => (await llamadas("competitivo_auto_guardar")).map((l) => l.args.prefs);
      await juego.getByRole("switch", { name: "Pausar la búsqueda" }).click();
      await juego.getByText("5 de 6 activas · al cerrar el juego se deshace todo solo").waitFor();
      await pagina.waitForFunction(() => window.__falso.llamadas.filter((l) => l.comando === "competitivo_auto_guardar").length >= 2);
      assert.deepEqual((await guardados()).at(-1).configs["steam:730"], RECOMENDADAS);
      assert.equal(await juego.getByRole("button", { name: "Volver a lo recomendado" }).count(), 0);
      assert.equal(await pagina.evaluate(() => localStorage.getItem("juegos-manuales")), JSON.stringify(["C:\\Juegos\\mio.exe"]));

      // The process: a trailing blank and ".EXE" go; the detected name removes the override.
      await juego.getByRole("button", { name: "Opciones avanzadas" }).click();
      const avanzadas = pagina.getByRole("dialog", { name: "Opciones avanzadas · Counter-Strike 2" });
      await avanzadas.getByText("cs2.exe").waitFor();
      await avanzadas.getByRole("button", { name: "Cambiar" }).click();
      const campo = avanzadas.getByRole("textbox", { name: "Programa del juego" });
      assert.equal(await campo.inputValue(), "cs2.exe");
      await campo.fill("cs2launcher.EXE ");
      await avanzadas.getByRole("button", { name: "Guardar" }).click();
      await avanzadas.getByText("cs2launcher.exe").waitFor();
      assert.deepEqual((await guardados()).at(-1).procesos, { "steam:730": "cs2launcher" });
      await avanzadas.getByRole("button", { name: "Cambiar" }).click();
      await avanzadas.getByRole("textbox", { name: "Programa del juego" }).fill("cs2");
      await avanzadas.getByRole("button", { name: "Guardar" }).click();
      await avanzadas.getByText("cs2.exe").waitFor();
      assert.deepEqual((await guardados()).at(-1).procesos, {});
      await avanzadas.getByRole("combobox", { name: "Prioridad del disco" }).selectOption("alta");
      await pagina.waitForFunction(() => window.__falso.llamadas.filter((l) => l.comando === "competitivo_auto_guardar").at(-1)?.args.prefs.configs["steam:730"]?.prioridadEs === "alta");
      await avanzadas.getByRole("button", { name: "Cerrar" }).click();

      // A hand-added game without a process cannot be started; its cross removes it without selecting it.
      const filaMio = pagina.locator('[data-juego="manual:C:\\\\Juegos\\\\mio.exe"]');
      await filaMio.getByRole("button", { name: "Mi Juego Solo con Jugar" }).click();
      const mio = pagina.getByRole("region", { name: "Mi Juego" });
      assert.equal(await mio.getByRole("button", { name: "Jugar" }).isDisabled(), true);
      await pagina.locator('[data-juego="steam:730"]').getByRole("button").first().click();
      await filaMio.getByRole("button", { name: "Quitar Mi Juego" }).click();
      await pagina.waitForFunction(() => window.__falso.llamadas.filter((l) => l.comando === "juegos_listar").length >= 2);
      assert.deepEqual((await guardados()).at(-1).manuales, []);
      assert.deepEqual((await llamadas("juegos_listar")).at(-1).args, { manuales: [] });
      await pagina.getByRole("region", { name: "Counter-Strike 2" }).getByRole("button", { name: "Jugar" }).waitFor();

      // The Deadlock card opens its graphics dialog; without a settings folder it shows nothing.
      await pagina.locator('[data-juego="steam:1422450"]').getByRole("button").first().click();
      await pagina.getByRole("region", { name: "Deadlock" }).getByRole("button", { name: "Elegir gráficos" }).click();
      const graficos = pagina.getByRole("dialog", { name: "Gráficos de Deadlock" });
      await graficos.waitFor();
      await pagina.waitForFunction(() => window.__falso.llamadas.some((l) => l.comando === "deadlock_autoexec_leer"));
      assert.equal(await graficos.getByRole("radiogroup").count(), 0);
      await graficos.getByRole("button", { name: "Cerrar" }).click();
      await pagina.locator('[data-juego="steam:730"]').getByRole("button").first().click();

      // Jugar: the entry's launch data, the options with the plan; then the session's events.
      await pagina.getByRole("region", { name: "Counter-Strike 2" }).getByRole("button", { name: "Jugar" }).click();
      await pagina.getByText("Esperando que abras Counter-Strike 2…").waitFor();
      const inicio = (await llamadas("competitivo_iniciar"))[0].args;
      assert.deepEqual(inicio.juego, { nombre: CS2.nombre, exe: CS2.exe, proceso: "cs2", lanzar: CS2.lanzar });
      assert.deepEqual(inicio.config, { ...RECOMENDADAS, prioridadEs: "alta", planJuegoGuid: "" });
      assert.ok((await pagina.evaluate(() => window.__falso.mensajes)).some((m) => m.tipo === "ventana" && m.accion === "minimizar"));
      assert.equal(await pagina.getByRole("button", { name: "Activo" }).isDisabled(), true);

      await evento(pagina, "competitivo", { estado: "jugando", juego: "Counter-Strike 2", automatico: false });
      await pagina.getByText("Activo en Counter-Strike 2").waitFor();
      // The notices of the start stay after an event without notices.
      await pagina.locator(".estado-sesion").getByRole("button", { name: "Ayuda" }).hover();
      await pagina.getByRole("tooltip").getByText("El juego (o su anticheat) no dejó cambiar la prioridad.").waitFor();

      // The game closed: the page says so and the shell opens the new report.
      const nuevo = reporte(0, { id: "nuevo", inicio: AHORA, minutos: 1, tempCpu: { prom: 70, max: 85 }, tempGpu: { prom: 70, max: 86 } });
      await evento(pagina, "competitivo", { estado: "terminado", juego: "Counter-Strike 2", automatico: false, reporte: nuevo });
      const visor = pagina.getByRole("dialog", { name: "Así te fue en la partida" });
      await visor.waitFor();
      await visor.getByText("El procesador llegó a 85 °C. Está en el límite.").waitFor();
      await visor.getByText("La placa de video llegó a 86 °C.").waitFor();
      assert.equal(await visor.getByText("Todo en orden: sin calor de más, sin cortes y con la conexión estable.").count(), 0);
      await visor.getByText(/· 1 minuto$/).waitFor();
      await pagina.waitForFunction(() => window.__falso.llamadas.some((l) => l.comando === "competitivo_avisar_reporte"));
      assert.deepEqual((await llamadas("competitivo_avisar_reporte"))[0].args, {
        abrir: true,
        titulo: "Reporte de tu partida de Counter-Strike 2",
        texto: "200 FPS · 30 ms de ping. 2 cosas para revisar, con cómo solucionarlas.",
      });
      await captura(pagina, "competitivo-reporte");
      // Opening an older report keeps the seen mark at the newest.
      await visor.getByRole("button", { name: /hace|Counter-Strike 2/ }).nth(3).click();
      // Another report shown: the title is the list's again.
      const lista = pagina.getByRole("dialog", { name: "Reportes de tus partidas" });
      await lista.locator(".visor-detalle").getByText(/· 23 minutos$/).waitFor();
      assert.equal(await pagina.evaluate(() => localStorage.getItem("reportes-vistos")), String(AHORA));
      await lista.getByRole("button", { name: "Cerrar" }).click();

      await pagina.getByText("Listo: todo quedó como estaba").waitFor();
      await pagina.getByRole("button", { name: "Reportes de tus partidas" }).waitFor();
      await pagina.getByRole("region", { name: "Reporte de tu última partida" }).getByText("recién", { exact: false }).waitFor();
      await pagina.locator(".estado-sesion").getByRole("button", { name: "Ver reporte" }).click();
      await pagina.getByRole("dialog", { name: "Reportes de tus partidas" }).getByRole("button", { name: "Cerrar" }).click();
      await pagina.locator(".estado-sesion").getByRole("button", { name: "Cerrar aviso" }).click();
      await pagina.getByText("Apagado: solo con Jugar").waitFor();
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });

  it("las fallas quedan en la barra de error y la sesión sigue como estaba", async () => {
    const { pagina, llamadas, errores, cerrar } = await abrirEn("competitivo", {
      respuestas: {
        competitivo_auto_leer: ok(PREFS),
        juegos_listar: ok([CS2]),
        competitivo_estado: mal("no importa"),
        competitivo_reportes: mal("tampoco"),
        competitivo_iniciar: mal("El juego no se abrió en 3 minutos; se dejó todo como estaba."),
        competitivo_auto_guardar: mal("No se pudo guardar la configuración."),
        archivo_elegir_abrir: mal("No se pudo abrir el selector de archivos."),
      },
    });
    try {
      const juego = pagina.getByRole("region", { name: "Counter-Strike 2" });
      await juego.getByRole("button", { name: "Jugar" }).click();
      const barra = pagina.getByRole("alert");
      await barra.getByText("El juego no se abrió en 3 minutos; se dejó todo como estaba.").waitFor();
      await pagina.getByText("Atento a 1 juego").waitFor();
      assert.equal(await juego.getByRole("button", { name: "Jugar" }).isDisabled(), false);
      // The ignored reads show nothing; a failed save keeps the change on the page and says so.
      assert.equal(await pagina.getByText("no importa").count(), 0);
      await juego.getByRole("switch", { name: "Activar solo al abrir Counter-Strike 2" }).click();
      await barra.getByText("No se pudo guardar la configuración.").waitFor();
      await juego.getByText("prendelo para que sea automático").waitFor();
      await pagina.getByText("Atento a 0 juegos").waitFor();
      await barra.getByRole("button", { name: "Cerrar aviso" }).click();
      assert.equal(await pagina.getByRole("alert").count(), 0);
      // A file dialog that fails: adding a game says so and lists nothing again.
      const listados = (await llamadas("juegos_listar")).length;
      await pagina.getByRole("button", { name: "Agregar juego" }).click();
      await pagina.getByRole("alert").getByText("No se pudo abrir el selector de archivos.").waitFor();
      assert.equal((await llamadas("juegos_listar")).length, listados);
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }

    const sinPrefs = await abrirEn("competitivo", { respuestas: { competitivo_auto_leer: mal("No se pudo leer la configuración del Modo Competitivo.") } });
    try {
      await sinPrefs.pagina.getByRole("alert").getByText("No se pudo leer la configuración del Modo Competitivo.").waitFor();
      assert.equal(await sinPrefs.pagina.getByRole("switch", { name: "Modo Competitivo automático" }).isDisabled(), true);
      assert.equal((await sinPrefs.llamadas("juegos_listar")).length, 0);
    } finally {
      await sinPrefs.cerrar();
    }
  });

  it("un reporte comparado con una partida de 0 FPS no muestra 'Infinity %'", async () => {
    const actual = reporte(1, { fps: { prom: 144, bajo: 100, bajones: 0 } });
    const previo = reporte(2, { fps: { prom: 0, bajo: 0, bajones: 0 } });
    const { pagina, errores, cerrar } = await abrirEn("competitivo", {
      respuestas: { competitivo_auto_leer: ok(PREFS), juegos_listar: ok([CS2]), competitivo_reportes: ok([actual, previo]) },
    });
    try {
      await pagina.getByRole("region", { name: "Reporte de tu última partida" }).getByRole("button", { name: "Ver reporte" }).click();
      const visor = pagina.getByRole("dialog", { name: "Reportes de tus partidas" });
      await visor.getByText("Todo en orden: sin calor de más, sin cortes y con la conexión estable.").waitFor();
      const texto = await visor.textContent();
      assert.doesNotMatch(texto, /Infinity|NaN/);
      assert.doesNotMatch(texto, /Promediaste/);
      // The footer preference is written at once.
      await visor.getByRole("switch", { name: "Mostrar el reporte al terminar cada partida" }).click();
      await visor.getByText("Te llega una notificación de Windows y el reporte te espera acá.").waitFor();
      assert.equal(JSON.parse(await pagina.evaluate(() => localStorage.getItem("preferencias"))).abrirReporte, false);
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });

  it("sobre el backend real: una sesión desde Jugar con un juego de verdad, y su reporte se abre solo", async () => {
    const eco = process.env.LUMO_ECO;
    assert.ok(eco, "Falta LUMO_ECO (el programa plataforma-eco): corré las pruebas con ctest.");
    const carpeta = mkdtempSync(join(tmpdir(), "lumo-juego-"));
    const programa = join(carpeta, "juegonavegador");
    copyFileSync(eco, programa);
    const RUTA = "C:\\Juegos\\juegonavegador.exe";
    const antes = process.env.LUMO_PUENTE_ACELERAR;
    process.env.LUMO_PUENTE_ACELERAR = "50";
    const { pagina, errores, backend, cerrar } = await abrirPaginaReal({
      seccion: "competitivo",
      estado: { segundo_ms: 50, archivos: [RUTA], ficheros: { [RUTA]: { texto: "", descripcion: "Juego de Prueba" } } },
      datos: { "competitivo-auto.json": { ...PREFS, automatico: false, manuales: [RUTA] } },
    });
    if (antes === undefined) delete process.env.LUMO_PUENTE_ACELERAR;
    else process.env.LUMO_PUENTE_ACELERAR = antes;
    let juego = null;
    try {
      const region = pagina.getByRole("region", { name: "Juego de Prueba" });
      await region.getByText("Agregado").waitFor();
      await region.getByRole("switch", { name: "Frenar lo de fondo" }).click();
      await pagina.waitForFunction(() => window.__falso.llamadas.some((l) => l.comando === "competitivo_auto_guardar"));
      await region.getByRole("button", { name: "Jugar" }).click();
      await pagina.getByText("Esperando que abras Juego de Prueba…").waitFor({ timeout: 30_000 });
      assert.equal(backend.archivo("competitivo-auto.json").configs[`manual:${RUTA}`].frenarFondo, false);

      juego = spawn(programa, [], { stdio: ["pipe", "ignore", "ignore"] });
      await pagina.getByText("Activo en Juego de Prueba").waitFor({ timeout: 30_000 });
      // A dozen samples at the quickened pace, then the game closes.
      await pagina.waitForTimeout(2_500);
      juego.stdin.end();
      const visor = pagina.getByRole("dialog", { name: "Así te fue en la partida" });
      await visor.waitFor({ timeout: 60_000 });
      await visor.getByRole("heading", { name: "Juego de Prueba" }).waitFor();
      await visor.locator('[data-baldosa="Procesador"]').getByText(/^\d+%$/).waitFor();
      await visor.locator('[data-baldosa="FPS"]').getByText("sin medir").waitFor();
      await captura(pagina, "competitivo-real-reporte");
      // The preference is on: the window is brought forward, no notification.
      const deseado = (m) => m.host === "enfocar" && m.datos === "main";
      for (let i = 0; i < 50 && !backend.host.some(deseado); i++) await pagina.waitForTimeout(100);
      assert.ok(backend.host.some(deseado), JSON.stringify(backend.host));
      assert.equal(backend.host.some((m) => m.host === "notificar"), false);
      await visor.getByRole("button", { name: "Cerrar" }).click();
      await pagina.getByText("Listo: todo quedó como estaba").waitFor();
      const guardados = await backend.pedir("competitivo_reportes");
      assert.equal(guardados.valor[0].juego, "Juego de Prueba");
      assert.deepEqual(errores, []);
    } finally {
      if (juego && juego.exitCode === null) juego.kill("SIGKILL");
      await cerrar();
      rmSync(carpeta, { recursive: true, force: true });
    }
  });
});
