// The first-steps assistant against the program's real commands over the
// simulated Windows: a new user goes from the profile to the plan and
// applies it; the plan's parts (tick all, help, manual items, what is
// already in place); the apply view moment by moment; a failing scan shows
// its text; the frame rate before and after, the restart, the tour, the
// home checklist and the settings' start again. The game list and the
// meter's start are the test's (the simulated Windows has no games and no
// PresentMon runs here); the meter's events are sent to the window as the
// host delivers them.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { abrirPaginaReal } from "./pagina.mjs";
import { SERVICIOS, conServicios, reg, valorReg } from "./simulado.mjs";

const NUEVO = { "primeros-pasos": JSON.stringify({}) };

describe("Primeros pasos", () => {
  it("de tu perfil al plan: aplica los servicios elegidos en una sola llamada y termina", async () => {
    const estado = conServicios({}, { DiagTrack: { start: 2 }, WerSvc: { start: 3 }, PcaSvc: { start: 2 } });
    // A desktop PC on Windows' balanced plan.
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
      // The tour over the shell, to its last stop.
      const recorrido = pagina.getByRole("dialog", { name: "Dónde está cada cosa" });
      await recorrido.getByText("Dónde está cada cosa · 1 / 10").waitFor();
      for (let i = 0; i < 9; i++) await recorrido.getByRole("button", { name: "Siguiente" }).click();
      await recorrido.getByRole("button", { name: /Latencia a juegos/ }).waitFor();
      await recorrido.getByRole("button", { name: "Empezar a usar Ombrevale" }).click();
      await recorrido.waitFor({ state: "detached" });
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

  const JUEGOS = [
    { id: "steam:730", nombre: "Counter-Strike 2", tienda: "Steam", proceso: "cs2", exe: "C:\\Juegos\\cs2.exe", portada: null },
    { id: "steam:1422450", nombre: "Deadlock", tienda: "Steam", proceso: "project8", exe: "C:\\Juegos\\project8.exe", portada: null },
  ];
  const medicion = (etapa, fecha, fps, low1, low01) => ({ id: String(fecha), fecha, juego: "Counter-Strike 2", proceso: "cs2", etapa, segundos: 60, cuadros: Math.round(fps * 60), fps, low1, low01 });
  const evento = (pagina, payload) => pagina.evaluate((p) => window.__lumoPuente.evento("fps", p), payload);
  const guardado = async (pagina) => JSON.parse(await pagina.evaluate(() => localStorage.getItem("primeros-pasos")));

  it("tu perfil: qué jugás, y los FPS de antes con el juego detectado, el progreso y el resultado al volver", async () => {
    const antes = medicion("antes", 1_766_000_000_000, 143.6, 80.2, 50.4);
    const { pagina, llamadas, errores, cerrar } = await abrirPaginaReal({
      almacen: NUEVO,
      estado: {},
      datos: { "mediciones.json": [antes] },
      respuestas: { juegos_listar: { ok: true, valor: JUEGOS }, fps_iniciar: { ok: true, valor: null } },
    });
    try {
      const panel = pagina.getByRole("dialog", { name: "Primeros pasos" });
      const cs2 = panel.getByRole("button", { name: "Counter-Strike 2" });
      await cs2.click();
      assert.equal(await cs2.getAttribute("aria-pressed"), "true");
      assert.deepEqual((await guardado(pagina)).juegos, ["steam:730"]);
      await panel.getByText("Medí tus FPS antes de empezar").waitFor();
      await panel.getByRole("button", { name: "Medir ahora" }).click();
      const medir = panel.getByRole("region", { name: "Medí tus FPS de antes" });
      await medir.getByText("Así, al terminar, comparás con números reales cuánto mejoró tu PC. Tarda unos 2 minutos.").waitFor();
      // No choice stored: the game of the earlier measurement's process.
      assert.equal(await medir.getByRole("combobox", { name: "Juego para medir" }).inputValue(), "steam:730");
      await medir.getByRole("button", { name: "Medir ahora" }).click();
      await medir.getByText("Abrí Counter-Strike 2").waitFor();
      assert.deepEqual((await llamadas("fps_iniciar")).map((l) => l.args), [{ juego: "Counter-Strike 2", proceso: "cs2", exe: "C:\\Juegos\\cs2.exe", etapa: "antes", segundos: 60 }]);
      assert.equal(await pagina.evaluate(() => localStorage.getItem("fps-juego")), JSON.stringify("steam:730"));
      await evento(pagina, { estado: "preparado" });
      await medir.getByText("Juego detectado").waitFor();
      await evento(pagina, { estado: "midiendo", segundos: 12.5, total: 60, fps: 143.6, pausada: false });
      await medir.getByText("Midiendo · 144 FPS").waitFor();
      await medir.getByText("12 de 60 segundos").waitFor();
      await evento(pagina, { estado: "midiendo", segundos: 12.5, total: 60, fps: 0, pausada: true });
      await medir.getByText("Volvé al juego para seguir").waitFor();
      // Minimised while measuring: the floating button says how to start.
      await panel.getByRole("button", { name: "Seguir después" }).first().click();
      await pagina.getByRole("button", { name: "Midiendo: en el juego tocá F9" }).waitFor();
      // The meter stored it and said so: the panel reopens on the profile with the result.
      await evento(pagina, { estado: "listo", medicion: antes });
      await panel.getByRole("heading", { name: "¡Hola, prueba!" }).waitFor();
      const resultado = panel.getByRole("definition");
      await pagina.waitForFunction(() => document.querySelectorAll(".resultado-fps dd").length === 3);
      assert.deepEqual(await resultado.allInnerTexts(), ["144", "80", "50"]);
      const e = await guardado(pagina);
      assert.deepEqual([e.hechos, e.midiendo, e.abierto, e.paso], [["antes"], false, true, "perfil"]);
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });

  it("¡Listo!: abrir con Windows, reiniciar ahora y medir el después con su comparación", async () => {
    const antes = medicion("antes", 1_766_000_000_000, 100, 60, 40);
    const estadoAsistente = { paso: "aplicando", fase: "listo", hechos: ["antes", "revision"], reiniciar: true, arranque: null, resumen: { windows: 1 } };
    const { pagina, backend, errores, cerrar } = await abrirPaginaReal({
      almacen: { "primeros-pasos": JSON.stringify(estadoAsistente) },
      estado: {},
      datos: { "mediciones.json": [antes] },
      respuestas: { juegos_listar: { ok: true, valor: JUEGOS } },
    });
    try {
      const panel = pagina.getByRole("dialog", { name: "Primeros pasos" });
      await panel.getByRole("heading", { name: "¡Listo!" }).waitFor();
      const casilla = panel.getByRole("checkbox", { name: "Abrir Ombrevale al prender la PC" });
      await pagina.waitForFunction(() => document.querySelector('[aria-label="Abrir Ombrevale al prender la PC"]')?.disabled === false);
      assert.equal(await casilla.getAttribute("aria-checked"), "false");
      await casilla.click();
      await pagina.waitForFunction(() => document.querySelector('[aria-label="Abrir Ombrevale al prender la PC"]')?.getAttribute("aria-checked") === "true");
      // The switch shows at once; the scheduled task follows when the command ends.
      let inicio;
      for (let i = 0; i < 100; i++) {
        inicio = (await backend.pedir("inicio_windows_estado")).valor;
        if (inicio.activo) break;
        await new Promise((ok) => setTimeout(ok, 100));
      }
      assert.deepEqual([inicio.activo, inicio.minimizada], [true, true]);

      await panel.getByText("Falta reiniciar la PC").waitFor();
      await panel.getByRole("button", { name: "Reiniciar ahora" }).click();
      const pregunta = pagina.getByRole("dialog", { name: "Reiniciar ahora" });
      await pregunta.getByText("Guardá lo que tengas abierto: se cierra todo.").waitFor();
      await pregunta.getByRole("button", { name: "Reiniciar ya" }).click();
      await panel.getByRole("heading", { name: "Medí el después" }).waitFor();
      assert.ok((backend.estado().lanzados ?? []).some((l) => /shutdown/i.test(l.programa) && JSON.stringify(l.argumentos).includes("/r")), JSON.stringify(backend.estado().lanzados));
      await panel.getByText("Medí Counter-Strike 2 de nuevo, en el mismo lugar que la primera vez, y compará.").waitFor();
      await panel.getByText("Todavía no reiniciaste: algunos cambios no están activos y el resultado puede salir más bajo.").waitFor();
      await panel.getByRole("button", { name: "Seguir sin medir" }).waitFor();

      // The meter stores the after measurement, then announces it.
      const despues = medicion("despues", antes.fecha + 3_600_000, 112.4, 70, 40);
      writeFileSync(join(backend.rutas.datos, "mediciones.json"), JSON.stringify([antes, despues]));
      await evento(pagina, { estado: "listo", medicion: despues });
      const comparacion = panel.getByRole("region", { name: "Comparación" });
      await comparacion.locator(".total", { hasText: "+12%" }).waitFor();
      await comparacion.getByText("más FPS que antes").waitFor();
      const filas = await comparacion.locator("tbody tr").allInnerTexts();
      assert.deepEqual(filas.map((f) => f.split(/\s+/).join(" ")), ["FPS promedio 100 112 +12%", "1% low 60 70 +17%", "0.1% low 40 40 +0%"]);
      assert.ok((await guardado(pagina)).hechos.includes("despues"));
      // "Medir de nuevo" drops the shown after measurement.
      await panel.getByRole("button", { name: "Medir de nuevo" }).click();
      await panel.getByRole("region", { name: "Medición" }).waitFor();
      await panel.getByRole("button", { name: "Seguir sin medir" }).click();
      await pagina.getByRole("dialog", { name: "Dónde está cada cosa" }).waitFor();
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });

  it("el recorrido marca cada parte, navega con las flechas y recomienda según lo que jugás", async () => {
    const { pagina, cerrar } = await abrirPaginaReal({
      almacen: { "primeros-pasos": JSON.stringify({ paso: "recorrido", juegos: ["steam:730"], objetivo: "fps" }) },
      estado: {},
      respuestas: { juegos_listar: { ok: true, valor: JUEGOS } },
    });
    try {
      const recorrido = pagina.getByRole("dialog", { name: "Dónde está cada cosa" });
      await recorrido.getByRole("heading", { name: "Inicio" }).waitFor();
      const marco = async () => pagina.locator(".recorrido-marco").boundingBox();
      const menu = await pagina.locator(".lateral-menus > button.item").first().boundingBox();
      await pagina.waitForFunction(() => !!document.querySelector(".recorrido-marco"));
      const esperado = [menu.x - 6, menu.y - 6, menu.width + 12, menu.height + 12].map(Math.round);
      const caja = async () => {
        const m = await marco();
        return [m.x, m.y, m.width, m.height].map(Math.round);
      };
      // The frame slides to its place (a 0.2 s transition): read it once it stops.
      for (let i = 0; i < 40 && JSON.stringify(await caja()) !== JSON.stringify(esperado); i++) await pagina.waitForTimeout(50);
      assert.deepEqual(await caja(), esperado);
      await pagina.keyboard.press("ArrowRight");
      await recorrido.getByRole("heading", { name: "Optimizar" }).waitFor();
      await pagina.getByRole("heading", { name: "Revisar la PC", level: 1 }).waitFor();
      await pagina.keyboard.press("ArrowRight");
      await recorrido.getByRole("heading", { name: "Las pestañas de arriba" }).waitFor();
      await pagina.keyboard.press("ArrowLeft");
      await recorrido.getByRole("heading", { name: "Optimizar" }).waitFor();
      for (let i = 0; i < 8; i++) await pagina.keyboard.press("ArrowRight");
      await recorrido.getByText("Dónde está cada cosa · 10 / 10").waitFor();
      await pagina.locator(".recorrido-velo").waitFor();
      const botones = await recorrido.locator(".asistente-opciones button strong").allInnerTexts();
      assert.deepEqual(botones, ["Modo Competitivo", "Mis partidas de CS2", "Medir FPS"]);
      await recorrido.getByRole("button", { name: /Medir FPS/ }).click();
      await recorrido.waitFor({ state: "detached" });
      await pagina.getByRole("heading", { name: "Medir FPS", level: 1 }).waitFor();
      assert.equal((await guardado(pagina)).terminado, true);
    } finally {
      await cerrar();
    }
  });

  it("la lista de Inicio abre el paso de cada tarea y se oculta; Configuración vuelve a empezar el asistente", async () => {
    const { pagina, cerrar } = await abrirPaginaReal({
      almacen: { "primeros-pasos": JSON.stringify({ terminado: true, abierto: false, hechos: ["revision"] }) },
      estado: {},
    });
    try {
      const lista = pagina.getByRole("region", { name: "Primeros pasos" });
      await lista.getByText("1 de 6").waitFor();
      assert.equal(await lista.getByRole("button", { name: "Escanear la PC" }).isDisabled(), true);
      await lista.getByRole("button", { name: "Crear un punto de restauración" }).click();
      const panel = pagina.getByRole("dialog", { name: "Primeros pasos" });
      await panel.getByRole("heading", { name: "Tu plan" }).waitFor();
      await panel.getByRole("button", { name: "Seguir después" }).first().click();
      await lista.getByRole("button", { name: "Ocultar" }).click();
      await lista.waitFor({ state: "detached" });
      assert.equal((await guardado(pagina)).listaOculta, true);

      await pagina.locator(".cuenta-boton").click();
      await pagina.getByRole("menuitem", { name: "Configuración" }).click();
      await pagina.getByRole("button", { name: "Volver a hacerlos" }).click();
      await panel.getByRole("heading", { name: "¡Hola, prueba!" }).waitFor();
      const e = await guardado(pagina);
      assert.deepEqual([e.paso, e.terminado, e.hechos, e.listaOculta], ["perfil", false, [], false]);
    } finally {
      await cerrar();
    }
  });

  // The review's facts of a desktop with one RAM module and an almost full SSD:
  // game mode off (fixed by the plan), two things for the user to do, two right.
  const REVISION = {
    bateria: false,
    memoria: [{ gb: 8, velocidad: 3200, parte: "KF432C16BB/8", ranura: "DIMM1" }],
    disco: { medio: "SSD", letra: "C:", total: 500 * 1024 ** 3, libre: 5 * 1024 ** 3 },
    modoJuego: 0,
    paginacion: true,
  };

  it("tu plan: marcar o destildar todo, la ayuda de cada cambio, lo que hacés vos y lo que ya tenés", async () => {
    const estado = conServicios({}, { DiagTrack: { start: 2 }, WerSvc: { start: 3 } });
    const { pagina, errores, cerrar } = await abrirPaginaReal({
      almacen: { "primeros-pasos": JSON.stringify({ paso: "plan" }) },
      estado,
      // The simulated PC has no network adapter: the adapter tweaks' reading is the test's.
      respuestas: { revision_datos: { ok: true, valor: REVISION }, red_estado: { ok: true, valor: { eee: "no", interrupcion: "si" } } },
    });
    try {
      const panel = pagina.getByRole("dialog", { name: "Primeros pasos" });
      const lista = panel.getByRole("list", { name: "Cambios del plan" });
      // Tu PC comes first: it has a pending fix.
      await panel.getByRole("tab", { name: /Tu PC/, selected: true }).waitFor();
      await lista.getByText("El Modo de juego de Windows está apagado").waitFor();
      // One pending item: no button for all of them.
      assert.equal(await panel.getByRole("button", { name: /^(Marcar|Destildar) todo$/ }).count(), 0);
      const ram = lista.getByRole("listitem").filter({ hasText: "Tenés un solo módulo de RAM" });
      await ram.getByText("Para hacer vos").waitFor();
      assert.equal(await ram.getByRole("checkbox").count(), 0);
      await ram.getByRole("button", { name: "Cómo se hace" }).click();
      const pasos = ram.getByRole("list", { name: "Cómo se hace: Tenés un solo módulo de RAM" });
      assert.deepEqual(await pasos.getByRole("listitem").allInnerTexts(), ["Sumá otro módulo igual al que tenés (8 GB, 3200 MT/s, KF432C16BB/8)."]);
      await ram.getByRole("button", { name: "Ocultar" }).click();
      await pasos.waitFor({ state: "detached" });
      await ram.getByRole("button", { name: "Cómo se hace" }).waitFor();
      // What is already right, under its own heading.
      const ya = panel.getByRole("region", { name: "Ya lo tenés" });
      await ya.getByRole("heading", { name: "Ya lo tenés" }).waitFor();
      assert.deepEqual(await ya.locator(".lista-fila .texto > span").allInnerTexts(), ["Windows en SSD", "Archivo de paginación activado", "Sin errores en las últimas 2 semanas"]);
      assert.equal(await lista.getByText("Windows en SSD").count(), 0);

      // Windows: every pending tweak is ticked at first; one button unticks them all and ticks them back.
      await panel.getByRole("tab", { name: /Windows/ }).click();
      const aplicar = panel.getByRole("button", { name: /^(Aplicar \d+ cambios?|Seguir)$/ });
      const cuantos = async () => Number(((await aplicar.innerText()).match(/\d+/) ?? ["0"])[0]);
      const casillas = lista.getByRole("checkbox");
      const n = await casillas.count();
      assert.ok(n > 1, `tweaks pendientes: ${n}`);
      const total = await cuantos();
      await panel.getByRole("button", { name: "Destildar todo" }).click();
      for (const c of await casillas.all()) assert.equal(await c.getAttribute("aria-checked"), "false");
      assert.equal(await cuantos(), total - n);
      await casillas.first().click();
      assert.equal(await cuantos(), total - n + 1);
      await panel.getByRole("button", { name: "Marcar todo" }).click();
      for (const c of await casillas.all()) assert.equal(await c.getAttribute("aria-checked"), "true");
      assert.equal(await cuantos(), total);
      await panel.getByRole("button", { name: "Destildar todo" }).waitFor();

      // A tweak this PC already has sits under "Ya lo tenés", with no tick. Its help shows
      // when its title is clicked; its chip says when it takes effect.
      const hags = ya.getByRole("listitem").filter({ hasText: "Programación de GPU por hardware" });
      const ayuda = "Con placas RTX 2000 / RX 5000 o más nuevas. Hace falta para Frame Generation (DLSS 3 y FSR 3). La placa de video administra su memoria y su cola de trabajo sin pasar por el procesador, lo que baja un poco la latencia.";
      await hags.getByText("Ya lo tenés", { exact: true }).waitFor();
      assert.equal(await hags.getByRole("checkbox").count(), 0);
      assert.equal(await lista.getByText("Programación de GPU por hardware").count(), 0);
      assert.equal(await hags.getByText(ayuda).count(), 0);
      await hags.getByRole("button", { name: "Programación de GPU por hardware" }).click();
      await hags.getByText(ayuda).waitFor();
      assert.equal(await hags.getByText("Reiniciar", { exact: true }).getAttribute("title"), "Se activa al reiniciar la PC");
      await hags.getByRole("button", { name: "Programación de GPU por hardware" }).click();
      await hags.getByText(ayuda).waitFor({ state: "detached" });

      // An adapter tweak says that the connection drops for a moment.
      await panel.getByRole("tab", { name: /Internet/ }).click();
      const eee = lista.getByRole("listitem").filter({ hasText: "Ethernet de bajo consumo (EEE)" });
      await ya.getByRole("listitem").filter({ hasText: "Moderación de interrupciones" }).getByText("Corta unos seg.", { exact: true }).waitFor();
      assert.equal(await eee.getByText("Corta unos seg.", { exact: true }).getAttribute("title"), "Internet se corta unos segundos al aplicarlo");
      await eee.getByRole("button", { name: "Ethernet de bajo consumo (EEE)" }).click();
      await eee.getByText("Apaga el ahorro de energía de Ethernet, que agrega demora al despertar.").waitFor();

      // A manual item with a page: the panel steps aside and the page opens.
      await panel.getByRole("tab", { name: /Tu PC/ }).click();
      await lista.getByRole("listitem").filter({ hasText: "El disco C: está casi lleno (5 GB libres)" }).getByRole("button", { name: "Liberar espacio" }).click();
      await pagina.getByRole("heading", { name: "Limpieza y tests", level: 1 }).waitFor();
      await pagina.getByRole("button", { name: "Primeros pasos · 3 de 5" }).waitFor();
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });

  // Holds the calls of the named commands (those that reach the real table)
  // until the test lets them go, so that each moment of a run can be seen.
  const retener = (pagina, nombres) =>
    pagina.evaluate((cs) => {
      const real = window.__lumoReal;
      window.__retenidas = [];
      window.__lumoReal = (c, a) => (cs.includes(c) ? new Promise((ok) => window.__retenidas.push({ c, seguir: () => real(c, a).then(ok) })) : real(c, a));
    }, nombres);
  const soltar = async (pagina, comando) => {
    await pagina.waitForFunction((c) => window.__retenidas.some((r) => r.c === c), comando);
    await pagina.evaluate((c) => {
      const estas = window.__retenidas.filter((r) => r.c === c);
      window.__retenidas = window.__retenidas.filter((r) => r.c !== c);
      for (const r of estas) r.seguir();
    }, comando);
  };

  it("aplicando: la seguridad primero, cada parte con su título, lo que se hace ahora y el final", async () => {
    const estado = conServicios({}, { DiagTrack: { start: 2 }, WerSvc: { start: 3 } });
    const energia = { bateria: false, planes: [{ guid: "381b4222-f694-41f0-9685-ff5bb260df2e", nombre: "Equilibrado", activo: true }] };
    const { pagina, llamadas, errores, cerrar } = await abrirPaginaReal({
      almacen: { "primeros-pasos": JSON.stringify({ paso: "plan", puntajeAntes: 10 }) },
      estado,
      respuestas: { revision_datos: { ok: true, valor: REVISION }, energia_listar: { ok: true, valor: energia } },
    });
    try {
      const panel = pagina.getByRole("dialog", { name: "Primeros pasos" });
      const lista = panel.getByRole("list", { name: "Cambios del plan" });
      await lista.getByText("El Modo de juego de Windows está apagado").waitFor();
      // The review's fix and the services stay; the power plan, Windows and Internet go.
      for (const c of ["Energía", "Windows", "Internet"]) {
        await panel.getByRole("tab", { name: new RegExp(c) }).click();
        for (const casilla of await lista.getByRole("checkbox").all()) if ((await casilla.getAttribute("aria-checked")) === "true") await casilla.click();
      }
      await retener(pagina, ["ajustes_estado", "restauracion_crear", "revision_modo_juego", "servicios_aplicar"]);
      await panel.getByRole("button", { name: "Aplicar 3 cambios" }).click();
      await panel.getByRole("heading", { name: "Aplicando tu plan" }).waitFor();
      const ahora = panel.getByRole("region", { name: "Ahora" });
      const lineaAhora = async () => (await ahora.innerText()).split("\n").filter(Boolean);
      const progreso = () => panel.getByText(/^(Aplicando|Terminando) \d+ de \d+$/).innerText();
      // The scan is read again first.
      await ahora.getByText("Preparando…").waitFor();
      assert.equal(await progreso(), "Aplicando 0 de 4");
      const aplica = panel.getByRole("group", { name: "Lo que se aplica" });
      assert.deepEqual(await aplica.getByRole("heading").allTextContents(), ["Seguridad", "Tu PC", "Servicios"]);
      assert.deepEqual(await aplica.getByRole("region", { name: "Seguridad" }).getByRole("listitem").allTextContents(), ["· Punto de restauración"]);
      assert.deepEqual((await aplica.getByRole("region", { name: "Servicios" }).getByRole("listitem").allInnerTexts()).length, 2);
      await soltar(pagina, "ajustes_estado");
      await ahora.getByText("Punto de restauración").waitFor();
      assert.deepEqual(await lineaAhora(), ["Ahora", "Punto de restauración", "Una copia de cómo está Windows hoy, para volver atrás si algo no te gusta."]);
      await soltar(pagina, "restauracion_crear");
      await ahora.getByText("El Modo de juego de Windows está apagado").waitFor();
      assert.deepEqual(await lineaAhora(), ["Ahora", "El Modo de juego de Windows está apagado", "Con el Modo de juego, Windows deja los recursos para el juego."]);
      assert.equal(await progreso(), "Aplicando 1 de 4");
      await soltar(pagina, "revision_modo_juego");
      await panel.getByText("Aplicando 2 de 4").waitFor();
      await soltar(pagina, "ajustes_estado");
      await ahora.getByText("Apagando los servicios de fondo que no hacen falta para jugar.").waitFor();
      assert.deepEqual(await lineaAhora(), ["Ahora", "Servicios", "Apagando los servicios de fondo que no hacen falta para jugar."]);
      await soltar(pagina, "servicios_aplicar");
      // Every line has its mark; the last scan is still being read.
      await panel.getByText("Terminando 4 de 4").waitFor();
      assert.equal(await ahora.count(), 0);
      assert.equal(await panel.locator(".anillo-centro span").innerText(), "antes 10");
      await soltar(pagina, "ajustes_estado");
      await panel.getByRole("heading", { name: "¡Listo!" }).waitFor();
      assert.equal(await panel.locator(".anillo-centro span").innerText(), "antes 10");
      assert.deepEqual((await llamadas("servicios_aplicar")).length, 1);
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });

  it("propone el plan de energía propio que la PC no tiene activo y lo instala y activa", async () => {
    const { pagina, backend, llamadas, errores, cerrar } = await abrirPaginaReal({ almacen: { "primeros-pasos": JSON.stringify({ paso: "plan" }) } });
    try {
      const panel = pagina.getByRole("dialog", { name: "Primeros pasos" });
      const lista = panel.getByRole("list", { name: "Cambios del plan" });
      await panel.getByRole("tab", { name: /Energía/ }).click();
      await lista.getByText("Plan de energía Ombrevale Competitivo").waitFor();
      for (const c of ["Tu PC", "Windows", "Servicios", "Internet"]) {
        await panel.getByRole("tab", { name: new RegExp(c) }).click();
        for (const casilla of await lista.getByRole("checkbox").all()) if ((await casilla.getAttribute("aria-checked")) === "true") await casilla.click();
      }
      await panel.getByRole("button", { name: "Aplicar 1 cambio" }).click();
      await panel.getByRole("heading", { name: "¡Listo!" }).waitFor({ timeout: 60_000 });
      const envios = await llamadas("energia_instalar");
      assert.equal(envios.length, 1);
      assert.equal(envios[0].args.plan.guid, "4f1c2e8a-7b3d-4c5e-9a1f-2b3c4d5e6f01");
      assert.equal(envios[0].args.activar, true);
      const planes = (await backend.pedir("energia_listar")).valor.planes;
      const activo = planes.find((x) => x.activo);
      assert.equal(activo?.guid?.toLowerCase(), "4f1c2e8a-7b3d-4c5e-9a1f-2b3c4d5e6f01", JSON.stringify(planes));
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });

  it("un punto de restauración que Windows no creó queda como error y el plan sigue; un arreglo hecho conserva su línea", async () => {
    const estado = reg(conServicios({}, { DiagTrack: { start: 2 } }), "HKCU\\Software\\Microsoft\\GameBar", "AutoGameModeEnabled", "DWord", 0);
    const { pagina, backend, errores, cerrar } = await abrirPaginaReal({
      almacen: { "primeros-pasos": JSON.stringify({ paso: "plan" }) },
      estado,
      respuestas: { restauracion_crear: { ok: true, valor: { creado: false } } },
    });
    try {
      const panel = pagina.getByRole("dialog", { name: "Primeros pasos" });
      const lista = panel.getByRole("list", { name: "Cambios del plan" });
      const modo = "El Modo de juego de Windows está apagado";
      await lista.getByText(modo).waitFor();
      // Game mode and the one service stay.
      for (const c of ["Tu PC", "Energía", "Windows", "Internet"]) {
        await panel.getByRole("tab", { name: new RegExp(c) }).click();
        for (const casilla of await lista.getByRole("checkbox").all()) {
          if ((await casilla.getAttribute("aria-label")) !== modo && (await casilla.getAttribute("aria-checked")) === "true") await casilla.click();
        }
      }
      await retener(pagina, ["servicios_aplicar"]);
      await panel.getByRole("button", { name: "Aplicar 2 cambios" }).click();
      const punto = panel.getByRole("region", { name: "Seguridad" }).getByRole("listitem");
      await panel.getByRole("region", { name: "Ahora" }).getByText("Servicios", { exact: true }).waitFor();
      assert.equal(await punto.getAttribute("class"), "error");
      assert.equal(await punto.getAttribute("title"), "Windows permite un punto cada 24 horas y ya tenés uno reciente.");
      // Game mode is on now and the scan read after it no longer reports it; its line stays, done.
      assert.equal(valorReg(backend.estado(), "HKCU\\Software\\Microsoft\\GameBar", "AutoGameModeEnabled").valor, 1);
      const arreglo = panel.getByRole("region", { name: "Tu PC" }).getByRole("listitem");
      assert.deepEqual([await arreglo.textContent(), await arreglo.getAttribute("class")], [" " + modo, "ok"]);
      await soltar(pagina, "servicios_aplicar");
      await panel.getByRole("heading", { name: "¡Listo!" }).waitFor();
      const e = await guardado(pagina);
      assert.deepEqual([e.hechos.includes("punto"), e.resumen], [false, { pc: 1, servicios: 1 }]);
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });
});
