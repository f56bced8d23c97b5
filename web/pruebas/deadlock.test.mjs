// The Deadlock pages in Chromium on the fake host, against a loopback
// double of the statistics service (reached under an https name through the
// browser's request routing) and a route for the hosted backend's
// `steam-id` function.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { ARTEFACTOS } from "./pagina.mjs";
import { abrirEn, mal, ok } from "./ir-a.mjs";
import { CUENTA, OTRA, abrirDobleDeadlock } from "./deadlock-doble.mjs";

const SERVICIO = "https://deadlock.prueba";
const HOST = "deadlock.prueba";
const STEAM64 = (76561197960265728n + BigInt(CUENTA)).toString();
const LOCAL = JSON.parse(readFileSync(new URL("../../backend/local.json", import.meta.url), "utf8"));
const ALMACEN = { "servicios-externos": JSON.stringify({ deadlock: SERVICIO }) };

async function rutaAlDoble(pagina, direccion) {
  await pagina.route(`${SERVICIO}/**`, async (ruta) => {
    try {
      const r = await ruta.fetch({ url: ruta.request().url().replace(SERVICIO, direccion), maxRedirects: 0 });
      await ruta.fulfill({ response: r });
    } catch {
      await ruta.abort("connectionrefused").catch(() => {});
    }
  });
}

// The hosted function `steam-id`: a known custom name, else an error body.
async function rutaSteamId(pagina, nombres) {
  await pagina.route(`${LOCAL.url}/functions/v1/steam-id`, async (ruta) => {
    const cors = { "Access-Control-Allow-Origin": "*", "Access-Control-Allow-Headers": "*", "Access-Control-Allow-Methods": "*" };
    if (ruta.request().method() === "OPTIONS") return ruta.fulfill({ status: 204, headers: cors });
    const { nombre } = JSON.parse(ruta.request().postData() ?? "{}");
    nombres.push(nombre);
    if (nombre === "pibeprueba") return ruta.fulfill({ status: 200, headers: cors, contentType: "application/json", body: JSON.stringify({ steam64: STEAM64 }) });
    return ruta.fulfill({ status: 404, headers: cors, contentType: "application/json", body: JSON.stringify({ error: "No existe ese perfil de Steam." }) });
  });
}

const emitidos = (pagina, evento) =>
  pagina.evaluate((e) => window.__falso.mensajes.filter((m) => m.tipo === "emitir" && m.evento === e).map((m) => [m.ventana, m.payload]), evento);
const abiertos = (pagina) => pagina.evaluate(() => window.__falso.mensajes.filter((m) => m.tipo === "abrir").map((m) => m.destino));

describe("deadlock", () => {
  let doble;
  before(async () => {
    doble = await abrirDobleDeadlock();
    mkdirSync(ARTEFACTOS, { recursive: true });
  });
  after(async () => {
    await doble?.cerrar();
  });

  async function abrir(id, respuestas = {}) {
    doble.limpiar();
    const r = await abrirEn(id, { almacen: ALMACEN, respuestas: { deadlock_abierto: ok(false), steam_cuenta: ok(null), ...respuestas } });
    await rutaAlDoble(r.pagina, doble.direccion);
    const nombres = [];
    await rutaSteamId(r.pagina, nombres);
    // The routes are in place after the first load: load again behind them.
    await r.pagina.reload();
    return { ...r, nombres };
  }

  it("buscar jugador: por link de Steam, la ficha, una partida con sus 12 jugadores y la ficha de otro", async () => {
    const { pagina, errores, nombres, cerrar } = await abrir("deadlockJugadores");
    await pagina.getByRole("heading", { name: "Conocé a cualquier jugador de Deadlock" }).waitFor();
    const campo = pagina.getByRole("textbox", { name: "Link de Steam, SteamID64 o código de amigo" });
    await campo.fill("https://steamcommunity.com/id/pibeprueba/");
    await campo.press("Enter");
    const ficha = pagina.getByRole("region", { name: "Ficha de Pibe Prueba" });
    await ficha.waitFor();
    assert.deepEqual(nombres, ["pibeprueba"]);
    assert.equal(await campo.inputValue(), String(CUENTA));
    await ficha.getByText("AR · 42 partidas en los últimos 30 días").waitFor();
    await ficha.getByText("Ritualista 4").waitFor();
    await ficha.getByText("Últimas 12 partidas").waitFor();
    // Winrate over the 11 scored matches: 10 wins.
    await ficha.getByText("91%").first().waitFor();
    const partidas = ficha.getByRole("region", { name: "Partidas" });
    assert.equal(await partidas.locator("li.dl-partida").count(), 8);
    await partidas.getByRole("button", { name: "Ver 4 más" }).click();
    assert.equal(await partidas.locator("li.dl-partida").count(), 12);
    await pagina.screenshot({ path: join(ARTEFACTOS, "deadlock-jugador.png") });

    const fila = partidas.locator('[data-partida="9000"]');
    await fila.getByRole("button").first().click();
    const su = fila.getByRole("region", { name: "Su equipo" });
    await su.waitFor();
    await su.getByText("Ganó").waitFor();
    await fila.getByRole("region", { name: "Rivales" }).getByText("Perdió").waitFor();
    assert.equal(await fila.locator("tbody tr").count(), 12);
    // Own player cannot be clicked; another player opens their card.
    assert.equal(await fila.locator(`[data-jugador="${CUENTA}"] button`).isDisabled(), true);
    await pagina.screenshot({ path: join(ARTEFACTOS, "deadlock-partida.png") });
    const pedidos = doble.pedidos.map((p) => p.ruta + p.consulta);
    assert.ok(pedidos.includes("/v1/matches/9000/metadata"));
    assert.ok(pedidos.some((p) => p.startsWith(`/v1/players/steam?account_ids=${CUENTA},${OTRA},`)));

    await fila.locator(`[data-jugador="${OTRA}"] button`).click();
    const otra = pagina.getByRole("region", { name: "Ficha de Compañero" });
    await otra.waitFor();
    await otra.getByText(`${HOST} todavía no registró partidas de esta cuenta.`).waitFor();
    await otra.getByText("Sin rango").waitFor();
    const recientes = pagina.getByRole("region", { name: "Buscados hace poco" });
    await recientes.getByRole("button", { name: "Compañero" }).waitFor();
    const guardados = JSON.parse(await pagina.evaluate(() => localStorage.getItem("deadlock-recientes")));
    assert.deepEqual(guardados.map((r) => r.cuenta), [OTRA, CUENTA]);

    // The profile link: only an https Steam Community address is opened.
    await recientes.getByRole("button", { name: "Pibe Prueba" }).click();
    await ficha.waitFor();
    await ficha.getByRole("button", { name: "Ver en Steam" }).click();
    await pagina.waitForFunction(() => window.__falso.mensajes.some((m) => m.tipo === "abrir"));
    assert.deepEqual(await abiertos(pagina), ["https://steamcommunity.com/id/pibeprueba/"]);
    assert.deepEqual(errores, []);
    await cerrar();
  });

  it("buscar jugador: los textos de falla del servicio, del backend y sin cuenta de Steam", async () => {
    const { pagina, nombres, cerrar } = await abrir("deadlockJugadores");
    const campo = pagina.getByRole("textbox", { name: "Link de Steam, SteamID64 o código de amigo" });
    const alerta = pagina.getByRole("alert");
    await campo.fill("nadie");
    await pagina.getByRole("button", { name: "Buscar", exact: true }).click();
    await alerta.getByText("No existe ese perfil de Steam.").waitFor();
    await campo.fill("un nombre con espacios");
    await pagina.getByRole("button", { name: "Buscar", exact: true }).click();
    await alerta.getByText("Pegá el link de Steam, el SteamID64 o el código de amigo.").waitFor();
    assert.deepEqual(nombres, ["nadie"]);

    doble.poner("/v1/players/steam", { status: 429 });
    await campo.fill(STEAM64);
    await pagina.getByRole("button", { name: "Buscar", exact: true }).click();
    await alerta.getByText(`Demasiadas consultas seguidas a ${HOST}. Esperá un minuto y reintentá.`).waitFor();
    doble.poner("/v1/players/steam", { cuerpo: "{roto" });
    await pagina.getByRole("button", { name: "Buscar", exact: true }).click();
    await alerta.getByText(`${HOST} no respondió bien. Reintentá en un rato.`).waitFor();
    // Nothing was invented from the failed answers: no card is shown.
    assert.equal(await pagina.getByRole("region", { name: /^Ficha de / }).count(), 0);
    doble.quitar("/v1/players/steam");

    // A profile address that is not an https Steam Community one is not opened.
    doble.poner("/v1/players/steam", { cuerpo: [{ account_id: CUENTA, personaname: "Raro", profileurl: "javascript:alert(1)" }] });
    await pagina.getByRole("button", { name: "Buscar", exact: true }).click();
    await pagina.getByRole("region", { name: "Ficha de Raro" }).getByRole("button", { name: "Ver en Steam" }).click();
    await pagina.waitForTimeout(300);
    assert.deepEqual(await abiertos(pagina), []);
    doble.quitar("/v1/players/steam");

    await pagina.getByRole("button", { name: "Mi ficha", exact: true }).click();
    await alerta.getByText("No encontramos una cuenta de Steam en esta PC. Pegá el link de tu perfil.").waitFor();
    await pagina.screenshot({ path: join(ARTEFACTOS, "deadlock-jugador-error.png") });
    await cerrar();
  });

  it("mis partidas: la cuenta de esta PC, resumen, racha, la última partida abierta y el tramo de juego en la superposición", async () => {
    const { pagina, errores, cerrar } = await abrir("deadlockPartidas", { steam_cuenta: ok(STEAM64), deadlock_abierto: ok(true) });
    const resumen = pagina.getByRole("region", { name: "Tu resumen" });
    await resumen.getByText("Pibe Prueba").waitFor();
    await resumen.getByText("Ritualista 4").waitFor();
    await resumen.getByText("Winrate (últimas 11)").waitFor();
    await resumen.getByText("2 victorias seguidas").waitFor();
    await pagina.getByRole("region", { name: "Forma reciente" }).getByText("KDA (últimas 5)").waitFor();
    const tus = pagina.getByRole("region", { name: "Tus partidas" });
    // The newest match opens by itself, with the own side first.
    await tus.locator('[data-partida="9000"]').getByRole("region", { name: "Tu equipo" }).waitFor();
    assert.equal(await tus.locator("li.dl-partida").count(), 12);
    await pagina.screenshot({ path: join(ARTEFACTOS, "deadlock-partidas.png") });

    // The play-stretch poll sent the rank and this stretch's counts.
    await pagina.waitForFunction(() => window.__falso.mensajes.some((m) => m.tipo === "emitir" && m.evento === "superposicion-deadlock"));
    const [[ventana, sesion]] = await emitidos(pagina, "superposicion-deadlock");
    assert.equal(ventana, "superposicion");
    assert.equal(sesion.rango.nombre, "Ritualista");
    assert.equal(typeof sesion.victorias, "number");

    await tus.locator('[data-partida="9000"]').locator(`[data-jugador="${OTRA}"] button`).click();
    await pagina.getByRole("region", { name: "Ficha de Compañero" }).waitFor();
    assert.deepEqual(errores, []);
    await cerrar();
  });

  it("mis partidas: sin cuenta de Steam en la PC, el texto y el panel vacío", async () => {
    const { pagina, cerrar } = await abrir("deadlockPartidas");
    await pagina.getByRole("alert").getByText("No encontramos una cuenta de Steam en esta PC. Abrí Steam con tu cuenta y tocá Actualizar.").waitFor();
    await pagina.getByText("Abrí Steam con la cuenta con la que jugás Deadlock y tocá Actualizar.").waitFor();
    await cerrar();
  });

  it("builds: el primer héroe por nombre, otro héroe, volver sin pedir de nuevo, copiar y la falla", async () => {
    const { pagina, errores, cerrar } = await abrir("deadlockBuilds");
    // The page's clipboard, recorded (the test origin is not a secure one).
    await pagina.evaluate(() => {
      window.__copiado = [];
      Object.defineProperty(navigator, "clipboard", { configurable: true, value: { writeText: async (t) => void window.__copiado.push(t) } });
    });
    const grilla = pagina.getByRole("list", { name: "Héroes" });
    await grilla.waitFor();
    const nombres = await grilla.getByRole("button").allInnerTexts();
    assert.deepEqual(nombres.map((t) => t.trim().split("\n").at(-1)), ["Abrams", "Infernus", "Lady Geist", "McGinnis", "Paradox", "Seven", "Vindicta", "Wraith"]);
    const builds = pagina.getByRole("region", { name: "Builds" });
    await builds.getByRole("heading", { name: "Builds de Abrams" }).waitFor();
    await builds.getByText("Sin builds con datos").waitFor();

    await grilla.getByRole("button", { name: "Seven" }).click();
    await builds.getByRole("heading", { name: "Builds de Seven" }).waitFor();
    const tarjetas = builds.locator("li.dl-build");
    await tarjetas.first().waitFor();
    assert.deepEqual(await tarjetas.evaluateAll((l) => l.map((x) => x.getAttribute("data-build"))), ["502", "501", "504"]);
    await tarjetas.first().getByText("Build 502").waitFor();
    await tarjetas.first().getByText("2.000 partidas · 700 jugadores · ID 502").waitFor();
    await tarjetas.first().getByText("47,5%").waitFor();
    // A build with 0 matches: 0 %, no division error.
    await tarjetas.nth(2).getByText("0,0%").waitFor();
    assert.equal(await pagina.evaluate(() => localStorage.getItem("deadlock-heroe-builds")), "2");
    await tarjetas.nth(1).getByRole("button", { name: "Copiar nombre" }).click();
    await tarjetas.nth(1).getByRole("button", { name: "Copiado" }).waitFor();
    assert.deepEqual(await pagina.evaluate(() => window.__copiado), ["Seven tormenta"]);
    await tarjetas.nth(1).getByRole("button", { name: "Copiar nombre" }).waitFor();
    await pagina.screenshot({ path: join(ARTEFACTOS, "deadlock-builds.png") });

    const antes = doble.pedidos.filter((p) => p.ruta === "/v1/analytics/hero-build-stats/2").length;
    await grilla.getByRole("button", { name: "Abrams" }).click();
    await builds.getByRole("heading", { name: "Builds de Abrams" }).waitFor();
    await grilla.getByRole("button", { name: "Seven" }).click();
    await tarjetas.first().waitFor();
    assert.equal(doble.pedidos.filter((p) => p.ruta === "/v1/analytics/hero-build-stats/2").length, antes);

    doble.poner("/v1/analytics/hero-build-stats/3", { status: 503 });
    await grilla.getByRole("button", { name: "Vindicta" }).click();
    await builds.getByRole("alert").getByText(`${HOST} no respondió bien. Reintentá en un rato.`).waitFor();
    assert.deepEqual(errores, []);
    await cerrar();
  });

  it("counters: rivales en las líneas, tu línea, los ítems y quién les gana, la superposición y Limpiar", async () => {
    const { pagina, errores, cerrar } = await abrir("deadlockCounters");
    const grilla = pagina.getByRole("list", { name: "Héroes" });
    await grilla.waitFor();
    await pagina.getByRole("group", { name: "Línea Azul" }).getByRole("button", { name: "Es mi línea" }).click();
    await grilla.getByRole("button", { name: "Seven" }).click();
    await grilla.getByRole("button", { name: "Vindicta" }).click();
    await grilla.getByRole("button", { name: "Abrams" }).click();
    // Own lane first (Azul, 2), then the first lane in table order.
    const azul = pagina.getByRole("group", { name: "Línea Azul" });
    await azul.getByText("Seven").waitFor();
    await azul.getByText("Vindicta").waitFor();
    await pagina.getByRole("group", { name: "Línea Amarilla" }).getByText("Abrams").waitFor();
    await pagina.getByRole("tab", { name: "Rivales 3/6" }).waitFor();
    await pagina.getByRole("tab", { name: "Tu héroe" }).click();
    await grilla.getByRole("button", { name: "Infernus" }).click();

    const resultado = pagina.getByRole("region", { name: "Counters" });
    const seven = resultado.getByRole("region", { name: "Seven" });
    await seven.getByText("Ítems contra él en la línea").waitFor();
    await seven.getByText("Metal templado").waitFor();
    await seven.getByText("Le ganan").waitFor();
    await seven.getByText("60,0% tu winrate").waitFor();
    await resultado.getByRole("region", { name: "Contra este equipo" }).getByRole("heading", { name: "Contra este equipo con Infernus" }).waitFor();
    await resultado.getByRole("region", { name: "Contra este equipo" }).getByText("Metal templado").waitFor();
    // Rivals in the own lane first.
    assert.deepEqual(await resultado.locator("[data-rival]").evaluateAll((l) => l.map((x) => x.getAttribute("data-rival"))), ["2", "3", "6"]);
    await pagina.screenshot({ path: join(ARTEFACTOS, "deadlock-counters.png") });
    const enviados = await emitidos(pagina, "superposicion-counters");
    const ultimo = enviados.at(-1);
    assert.equal(ultimo[0], "superposicion");
    assert.equal(ultimo[1].heroe.nombre, "Infernus");
    assert.deepEqual(ultimo[1].rivales.map((r) => r.id), [2, 3, 6]);
    const guardada = JSON.parse(await pagina.evaluate(() => localStorage.getItem("deadlock-counters")));
    assert.deepEqual(guardada, { rivales: [{ heroe: 2, linea: 4 }, { heroe: 3, linea: 4 }, { heroe: 6, linea: 1 }], heroe: 1, linea: 4 });

    // A rival on the lane map is removed there; "Limpiar" keeps the own lane.
    await pagina.getByRole("button", { name: "Sacar a Abrams" }).click();
    await pagina.getByRole("tab", { name: "Rivales 2/6" }).waitFor();
    await pagina.getByRole("button", { name: "Limpiar" }).click();
    await resultado.getByText("Elegí a los rivales").waitFor();
    await azul.getByRole("button", { name: "Tu línea" }).waitFor();
    await pagina.waitForFunction(() => {
      const m = window.__falso.mensajes.filter((x) => x.tipo === "emitir" && x.evento === "superposicion-counters");
      return m.length > 0 && m.at(-1).payload === null;
    });
    assert.deepEqual(errores, []);
    await cerrar();
  });

  it("counters: con el servicio caído se ve el texto de la falla", async () => {
    doble.limpiar();
    const { pagina, cerrar } = await abrir("deadlockCounters");
    doble.poner("/v1/analytics/hero-counter-stats", { status: 500 });
    const grilla = pagina.getByRole("list", { name: "Héroes" });
    await grilla.getByRole("button", { name: "Seven" }).click();
    await pagina.getByRole("region", { name: "Counters" }).getByRole("alert").getByText(`${HOST} no respondió bien. Reintentá en un rato.`).waitFor();
    await cerrar();
  });
});
