// The overlay window's page in Chromium, on the fake host, fed with the
// events the test emits as the backend and the main window would: nothing
// before the first "superposicion" event, the data panel's values and bars,
// TAB with the two teams and the cards under the cursor, the alert's 15 s on
// Playwright's clock, and Deadlock's session and counters panels.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { ARTEFACTOS, abrirPagina } from "./pagina.mjs";

const emitir = (pagina, nombre, payload) => pagina.evaluate(([n, p]) => window.__lumoPuente.evento(n, p), [nombre, payload]);
const CS2 = { proceso: "cs2", nombre: "Counter-Strike 2", activo: true, widgets: ["fps", "cpu", "gpu", "ram", "ping", "servidor"], x: 0.01, y: 0.02, escala: 1, opacidad: 0.9 };
const DATOS = { fps: 200, hz: 144, cpu: 35, gpu: 95, ram: 50, ping: 32, servidor: null };
const ficha = (steam64, nombre, extra = {}) => ({
  version: 1,
  steam64,
  nombre,
  avatar: null,
  privado: false,
  confianza: { puntaje: 81, nivel: "confiable", motivos: [], anomalias: {} },
  steam: { vac: 0, juego: 0 },
  leetify: { premier: 16000, kd: 1.1, aim: 70, reaccionMs: 520, winrate: 51 },
  faceit: { nivel: 6, elo: 1400, partidas: 9, recientes: { kd: 1.4, cabeza: 48, winrate: 60, adr: 80 } },
  ...extra,
});
const PARTIDA = {
  fuente: "prueba",
  titulo: "Prueba",
  equipos: [
    {
      nombre: "Equipo 1",
      jugadores: [
        { steam64: "76561198000000001", ficha: ficha("76561198000000001", "ana"), error: null, reportes: { total: 3, motivos: { wallhack: 1, aimbot: 2 } } },
        { steam64: "76561198000000002", ficha: null, error: "No se pudo armar la ficha.", previa: { nick: "beto", nivel: 4 } },
      ],
    },
    {
      nombre: "Equipo 2",
      jugadores: [
        { steam64: "76561198000000003", ficha: ficha("76561198000000003", "caro", { steam: { vac: 1, juego: 0 }, privado: true, confianza: { puntaje: 12, nivel: "dudoso", anomalias: { "leetify.kd": { nivel: "muy_rara" } } } }), error: null },
        { steam64: "76561198000000004", ficha: null, error: null },
      ],
    },
  ],
};
const ALERTA = [
  { steam64: "76561198000000003", nombre: "caro", aliado: false, motivos: ["3 reportes", "Confianza dudosa"] },
  { steam64: "76561198000000001", nombre: "ana", aliado: true, motivos: ["VAC hace 10 días"] },
];

// Playwright's clock, stopped: time moves only with runFor.
async function relojQuieto(pagina) {
  await pagina.clock.install({ time: new Date("2026-12-19T12:00:00Z") });
  await pagina.clock.pauseAt(new Date("2026-12-19T12:00:01Z"));
}

async function abrirSuperposicion() {
  const r = await abrirPagina({ ventana: "superposicion" });
  // Every subscription, then one request for the match to the main window.
  await r.pagina.waitForFunction(() => window.__falso.mensajes.some((m) => m.tipo === "emitir"));
  return r;
}

describe("ventana de la superposición", () => {
  it("no dibuja nada antes del primer evento y pide la partida una vez, después de suscribirse", async () => {
    const { pagina, errores, cerrar } = await abrirSuperposicion();
    const mensajes = await pagina.evaluate(() => window.__falso.mensajes);
    const escuchados = mensajes.filter((m) => m.tipo === "escuchar").map((m) => m.evento).sort();
    assert.deepEqual(escuchados, ["superposicion", "superposicion-alerta", "superposicion-counters", "superposicion-deadlock", "superposicion-mouse", "superposicion-partida", "superposicion-tab"]);
    const emitidos = mensajes.filter((m) => m.tipo === "emitir");
    assert.deepEqual(emitidos, [{ tipo: "emitir", ventana: "main", evento: "superposicion-pedir-partida", payload: null }]);
    assert.ok(mensajes.findIndex((m) => m.tipo === "emitir") > mensajes.findLastIndex((m) => m.tipo === "escuchar"));
    assert.equal(await pagina.evaluate(() => document.documentElement.classList.contains("ventana-superposicion")), true);
    assert.equal(await pagina.evaluate(() => getComputedStyle(document.body).backgroundColor), "rgba(0, 0, 0, 0)");

    // A match, TAB and an alert before the first overlay event: nothing.
    await emitir(pagina, "superposicion-partida", PARTIDA);
    await emitir(pagina, "superposicion-tab", true);
    await emitir(pagina, "superposicion-alerta", ALERTA);
    await pagina.waitForTimeout(200);
    assert.equal(await pagina.evaluate(() => document.getElementById("root").childElementCount), 0);

    await emitir(pagina, "superposicion", { juego: CS2, datos: DATOS });
    await pagina.locator("[data-panel=datos]").waitFor();
    // The surface lets the pointer through to the game.
    assert.equal(await pagina.evaluate(() => getComputedStyle(document.querySelector(".sp-superficie")).pointerEvents), "none");
    // The match shows at once, since TAB is held.
    await pagina.getByLabel("Equipo Equipo 1").waitFor();
    assert.deepEqual(errores, []);
    await cerrar();
  });

  it("panel de datos: textos, barras, rojo al pasar el límite, Directo y sin servidor", async () => {
    const { pagina, cerrar } = await abrirSuperposicion();
    await emitir(pagina, "superposicion", { juego: CS2, datos: DATOS });
    const panel = pagina.locator("[data-panel=datos]");
    await panel.waitFor();
    const valor = (w) => panel.locator(`[data-widget=${w}]`);
    assert.equal(await panel.locator(".sp-marca").innerText(), "OMBREVALE");
    assert.equal(await valor("fps").locator(".sp-texto").innerText(), "200");
    assert.equal(await valor("fps").locator("[data-barra]").getAttribute("data-barra"), "100");
    assert.equal(await valor("servidor").locator(".sp-texto").innerText(), "Directo");
    assert.equal(await valor("servidor").locator(".sp-barra").count(), 0);
    assert.equal(await valor("gpu").locator(".sp-texto").innerText(), "95%");
    assert.equal(await valor("gpu").locator(".sp-texto").evaluate((e) => getComputedStyle(e).color), "rgb(255, 74, 66)");
    assert.notEqual(await valor("cpu").locator(".sp-texto").evaluate((e) => getComputedStyle(e).color), "rgb(255, 74, 66)");
    // Catalogue order, two groups.
    assert.deepEqual(await panel.locator(".sp-grupo").evaluateAll((gs) => gs.map((g) => [...g.querySelectorAll("[data-widget]")].map((e) => e.dataset.widget))), [["fps", "cpu", "gpu", "ram"], ["ping", "servidor"]]);
    // Placement: 14 px × escala and the opacity of the entry.
    assert.equal(await panel.evaluate((e) => getComputedStyle(e).fontSize), "14px");
    assert.equal(await panel.evaluate((e) => getComputedStyle(e).opacity), "0.9");
    mkdirSync(ARTEFACTOS, { recursive: true });
    await pagina.screenshot({ path: join(ARTEFACTOS, "superposicion-ventana-datos.png") });

    // Without hz the fps bar stays empty; the server not known yet is "--";
    // the panel on the far right and bottom aligns with those edges.
    await emitir(pagina, "superposicion", { juego: { ...CS2, x: 1, y: 1, escala: 1.25, horizontal: true }, datos: { fps: 90 } });
    await valor("fps").locator("[data-barra='0']").waitFor({ state: "attached" });
    assert.equal(await valor("servidor").locator(".sp-texto").innerText(), "--");
    assert.equal(await valor("cpu").locator(".sp-texto").innerText(), "--");
    const caja = await panel.boundingBox();
    const vista = pagina.viewportSize();
    assert.ok(Math.abs(caja.x + caja.width - vista.width) < 1 && Math.abs(caja.y + caja.height - vista.height) < 1, JSON.stringify(caja));
    assert.equal(await panel.evaluate((e) => getComputedStyle(e).fontSize), "17.5px");

    // No widget of the data groups: no panel.
    await emitir(pagina, "superposicion", { juego: { ...CS2, widgets: [] }, datos: DATOS });
    await panel.waitFor({ state: "detached" });
    await cerrar();
  });

  it("TAB muestra los dos equipos y la ficha bajo el cursor; con panelTab apagado no sale ni la alerta ni los equipos", async () => {
    const { pagina, cerrar } = await abrirSuperposicion();
    await relojQuieto(pagina);
    await emitir(pagina, "superposicion", { juego: CS2, datos: DATOS });
    await emitir(pagina, "superposicion-partida", PARTIDA);
    await pagina.locator("[data-panel=datos]").waitFor();
    assert.equal(await pagina.locator(".sp-equipo").count(), 0);
    await emitir(pagina, "superposicion-tab", true);
    const uno = pagina.getByLabel("Equipo Equipo 1");
    const dos = pagina.getByLabel("Equipo Equipo 2");
    await uno.getByText("OMBREVALE · PRUEBA · EQUIPO 1").waitFor();
    await dos.getByText("OMBREVALE · PRUEBA · EQUIPO 2").waitFor();
    await uno.getByText("MOUSE2 y pasá el mouse por un jugador para ver sus estadísticas", { exact: true }).waitFor();
    // Left and right edges.
    const vista = pagina.viewportSize();
    const c1 = await uno.boundingBox();
    const c2 = await dos.boundingBox();
    assert.ok(c1.x < vista.width * 0.02 && c2.x + c2.width > vista.width * 0.98, JSON.stringify([c1, c2]));
    // Cards: a failed placeholder with the preview's nick, a loading one.
    await uno.getByText("beto").waitFor();
    await uno.getByText("Sin datos").waitFor();
    await dos.getByText("Cargando…").waitFor();
    const ana = pagina.locator("[data-steam64='76561198000000001']");
    await ana.getByText("CONFIABLE").waitFor();
    assert.equal(await ana.locator(".sp-reportes").getAttribute("title"), "Reportado por usuarios de Ombrevale Lumo: 2 Aimbot · 1 Wallhack");
    const caro = pagina.locator("[data-steam64='76561198000000003']");
    for (const t of ["VAC", "PRIV", "⚠ 1", "DUDOSO"]) await caro.getByText(t).first().waitFor();
    assert.equal(await caro.locator(".sp-anomalias").evaluate((e) => getComputedStyle(e).color), "rgb(255, 59, 48)");

    // The cursor over ana's card (physical pixels): after 180 ms it opens.
    const r = await ana.boundingBox();
    const dpr = await pagina.evaluate(() => window.devicePixelRatio);
    await emitir(pagina, "superposicion-mouse", { x: (r.x + r.width / 2) * dpr, y: (r.y + 5) * dpr });
    await pagina.clock.runFor(170);
    assert.equal(await ana.locator(".sp-stats").count(), 0);
    await pagina.clock.runFor(20);
    await ana.locator(".sp-stats").waitFor();
    // 9 FACEIT matches: no level, no ELO.
    const stat = (n) => ana.locator(".sp-stat", { has: pagina.locator("small", { hasText: new RegExp(`^${n}$`) }) }).locator("span");
    assert.equal(await stat("FACEIT").innerText(), "—");
    assert.equal(await stat("ELO").innerText(), "—");
    assert.equal(await stat("K/D").innerText(), "1,10");
    // Off the card and back within 180 ms: the pending change is dropped.
    await emitir(pagina, "superposicion-mouse", { x: 1, y: 1 });
    await pagina.clock.runFor(100);
    await emitir(pagina, "superposicion-mouse", { x: (r.x + r.width / 2) * dpr, y: (r.y + 5) * dpr });
    await pagina.clock.runFor(300);
    assert.equal(await ana.locator(".sp-stats").count(), 1);

    // The alert shows only while TAB is up.
    await emitir(pagina, "superposicion-alerta", ALERTA);
    await pagina.waitForTimeout(100);
    assert.equal(await pagina.locator(".sp-alerta").count(), 0);
    await emitir(pagina, "superposicion-tab", false);
    await pagina.getByRole("alert").getByText("2 jugadores sospechosos en tu partida").waitFor();
    assert.equal(await pagina.locator(".sp-equipo").count(), 0);

    // panelTab false: neither, whatever TAB does.
    await emitir(pagina, "superposicion", { juego: { ...CS2, panelTab: false }, datos: DATOS });
    await pagina.locator(".sp-alerta").waitFor({ state: "detached" });
    await emitir(pagina, "superposicion-tab", true);
    await pagina.waitForTimeout(100);
    assert.equal(await pagina.locator(".sp-equipo, .sp-alerta").count(), 0);
    await emitir(pagina, "superposicion-tab", false);
    await pagina.waitForTimeout(100);
    assert.equal(await pagina.locator(".sp-equipo, .sp-alerta").count(), 0);
    await cerrar();
  });

  it("la alerta dura 15 s desde la última", async () => {
    const { pagina, cerrar } = await abrirSuperposicion();
    await relojQuieto(pagina);
    await emitir(pagina, "superposicion", { juego: CS2, datos: DATOS });
    await emitir(pagina, "superposicion-alerta", [ALERTA[0]]);
    const alerta = pagina.getByRole("alert");
    await alerta.getByText("1 jugador sospechoso en tu partida").waitFor();
    await alerta.getByText("Rival").waitFor();
    await alerta.getByText("3 reportes · Confianza dudosa").waitFor();
    await alerta.getByText("Apretá TAB para ver sus fichas").waitFor();
    await pagina.clock.runFor(10_000);
    await emitir(pagina, "superposicion-alerta", ALERTA);
    await alerta.getByText("2 jugadores sospechosos en tu partida").waitFor();
    await alerta.getByText("Tu equipo").waitFor();
    await pagina.clock.runFor(14_900);
    assert.equal(await alerta.count(), 1, "15 s desde la segunda, no desde la primera");
    await pagina.clock.runFor(200);
    await alerta.waitFor({ state: "detached" });
    await cerrar();
  });

  it("Deadlock: sesión antes y después de los datos, y counters por línea", async () => {
    const { pagina, cerrar } = await abrirSuperposicion();
    const DL = { proceso: "deadlock", nombre: "Deadlock", widgets: ["fps", "rango", "sesion"], escala: 1, opacidad: 1 };
    await emitir(pagina, "superposicion", { juego: DL, datos: { fps: 120, hz: 240 } });
    const sesion = pagina.locator("[data-panel=sesion]");
    await sesion.waitFor();
    assert.equal(await sesion.locator(".sp-rango .sp-texto").innerText(), "--");
    assert.equal(await sesion.locator(".sp-marcador .sp-texto").innerText(), "- - -");
    assert.equal(await sesion.locator(".sp-insignia").getAttribute("data-color"), "rgba(242, 242, 242, 0.5)");
    assert.equal(await sesion.locator(".sp-porcentaje").count(), 0);
    // Default place: 0.01, 0.42 of the screen.
    const vista = pagina.viewportSize();
    const caja = await sesion.boundingBox();
    assert.ok(Math.abs(caja.y - (0.42 * vista.height - 0.42 * caja.height)) < 1, JSON.stringify(caja));

    await emitir(pagina, "superposicion-deadlock", { victorias: 3, derrotas: 1 });
    await sesion.locator(".sp-porcentaje", { hasText: "75%" }).waitFor();
    assert.equal(await sesion.locator(".sp-rango .sp-texto").innerText(), "--", "sin rango consultado todavía");
    await emitir(pagina, "superposicion-deadlock", { rango: null, victorias: 0, derrotas: 0 });
    await sesion.getByText("Sin rango").waitFor();
    assert.equal(await sesion.locator(".sp-porcentaje").count(), 0);
    await emitir(pagina, "superposicion-deadlock", { rango: { badge: 74, tier: 7, sub: 4, nombre: "Oráculo", color: "#a0c4ff", imagen: "" }, victorias: 2, derrotas: 2 });
    await sesion.getByText("Oráculo 4").waitFor();
    assert.equal(await sesion.locator(".sp-insignia").getAttribute("data-color"), "#a0c4ff");

    const item = (nombre, ranura) => ({ id: nombre.length, nombre, imagen: null, ranura, costo: 500, ventaja: 0.02 });
    await emitir(pagina, "superposicion-counters", {
      heroe: null,
      linea: 4,
      rivales: [
        { id: 1, nombre: "Haze", icono: null, linea: 4, enTuLinea: true, items: [item("Sanación", "vitality")], counters: [], tuWinrate: 0.5, cargando: false },
        { id: 2, nombre: "Vindicta", icono: null, linea: 4, enTuLinea: true, items: [], counters: [], tuWinrate: null, cargando: true },
        { id: 3, nombre: "Lash", icono: null, linea: 1, enTuLinea: false, items: [item("Bala", "weapon"), item("Escudo", "spirit"), item("Otro", "vitality")], counters: [], tuWinrate: null, cargando: false },
      ],
      equipo: [item("Sanación", "vitality")],
      error: null,
    });
    const c = pagina.locator("[data-panel=counters]");
    await c.getByText("TU LÍNEA · AZUL").waitFor();
    assert.equal(await c.getByText("TU LÍNEA · AZUL").evaluate((e) => getComputedStyle(e).color), "rgb(41, 177, 204)");
    await c.getByText("50%").waitFor();
    await c.getByText("Calculando…").waitFor();
    await c.getByText("CONTRA EL EQUIPO").waitFor();
    await c.getByText("OTRAS LÍNEAS").waitFor();
    // Rows of other lanes: the first two items, small (no name).
    assert.equal(await c.locator(".sp-rival.fila .sp-item").count(), 2);
    assert.equal(await c.locator(".sp-rival.fila .sp-item-nombre").count(), 0);
    mkdirSync(ARTEFACTOS, { recursive: true });
    await pagina.screenshot({ path: join(ARTEFACTOS, "superposicion-ventana-deadlock.png") });

    // The counters panel switched off; no rivals clears it.
    await emitir(pagina, "superposicion", { juego: { ...DL, panelCounters: false }, datos: {} });
    await c.waitFor({ state: "detached" });
    await emitir(pagina, "superposicion", { juego: DL, datos: {} });
    await c.waitFor();
    await emitir(pagina, "superposicion-counters", null);
    await c.waitFor({ state: "detached" });
    // Deadlock closed: the session panel goes back to "before any data".
    await emitir(pagina, "superposicion-deadlock", null);
    await sesion.locator(".sp-rango .sp-texto", { hasText: "--" }).waitFor();
    await cerrar();
  });
});
