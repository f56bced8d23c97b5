// The three CS2 pages in Debian's Chromium: the built interface signed in to
// the local backend over a throwaway PostgreSQL, whose CS2 functions read
// loopback stand-ins of the public player-data services. The window host is
// a small fake answering the few commands these pages call.
// LUMO_WEB_SALIDA: the web build; LUMO_ARTEFACTOS: where screenshots go.
import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { request } from "node:http";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { chromium } from "playwright-core";
import { arrancarPostgres, consultar } from "../../backend/doble/postgres.mjs";
import { crearDoble } from "../../backend/doble/servidor.mjs";
import { arrancarServiciosCs2, jugadoresDeEjemplo, LIMPIO, PRIVADO, TRAMPOSO } from "./cs2-servicios.mjs";
import { CLAVE_SESION } from "./sesion.mjs";
import { chromiumEnPath, exigirInterfaz, ORIGEN, servirArchivo } from "./interfaz.mjs";

const ARTEFACTOS = resolve(process.env.LUMO_ARTEFACTOS ?? join(tmpdir(), "lumo-web-artefactos"));
const LOCAL = JSON.parse(readFileSync(new URL("../../backend/local.json", import.meta.url), "utf8"));
const RECIEN_BANEADO = "76561198000000040";
const DIA = 86400000;


let navegador;
let carpeta;
let postgres;
let doble;
let servicios;
const correos = [];
let ana;
let beto;

// A raw request to the double (test set-up only).
function pedir(metodo, ruta, cuerpo, token) {
  return new Promise((ok, mal) => {
    const datos = cuerpo === undefined ? undefined : Buffer.from(JSON.stringify(cuerpo));
    const h = { apikey: LOCAL.clave, host: `127.0.0.1:${doble.puerto}`, ...(datos ? { "content-type": "application/json", "content-length": datos.length } : {}) };
    if (token) h.authorization = `Bearer ${token}`;
    const p = request({ host: "127.0.0.1", port: doble.puerto, method: metodo, path: ruta, headers: h, setHost: false }, (r) => {
      const partes = [];
      r.on("data", (x) => partes.push(x));
      r.on("end", () => {
        const t = Buffer.concat(partes).toString("utf8");
        ok({ estado: r.statusCode, cuerpo: t ? JSON.parse(t) : undefined });
      });
    });
    p.on("error", mal);
    if (datos) p.write(datos);
    p.end();
  });
}

// An active account with a user name: the session as the client stores it.
async function cuenta(email, nombre) {
  await pedir("POST", "/auth/v1/signup", { email, password: "secreto1" });
  const codigo = correos.filter((c) => c.email === email).at(-1).codigo;
  const s = (await pedir("POST", "/auth/v1/verify", { email, token: codigo, type: "signup" })).cuerpo;
  assert.ok(s.access_token, JSON.stringify(s));
  const r = await pedir("POST", "/rest/v1/rpc/elegir_usuario", { p_usuario: nombre }, s.access_token);
  assert.ok(r.estado < 300, JSON.stringify(r.cuerpo));
  return s;
}

before(async () => {
  exigirInterfaz();
  mkdirSync(ARTEFACTOS, { recursive: true });
  carpeta = mkdtempSync(join(tmpdir(), "lumo-cs2-"));
  chmodSync(carpeta, 0o755);
  postgres = await arrancarPostgres({ carpeta: join(carpeta, "pg"), rapido: true });
  const jugadores = jugadoresDeEjemplo();
  jugadores[RECIEN_BANEADO] = { nombre: "recienBaneado", avatar: null, creada: 1, nivel: 3, minutosCs2: 600, amigos: [], bans: { vac: 1, juego: 0, dias: 0 } };
  servicios = await arrancarServiciosCs2({ jugadores, vanidades: { limpito: LIMPIO } });
  doble = await crearDoble({
    conexion: postgres.conexion,
    clave: LOCAL.clave,
    secreto: "prueba-de-las-paginas-cs2-".repeat(3),
    origenes: [ORIGEN],
    esperaCorreo: 0,
    alCorreo: (c) => correos.push(c),
    servicios: servicios.servicios,
  });
  navegador = await chromium.launch({ executablePath: chromiumEnPath() });
  ana = await cuenta("ana@cs2.prueba", "ana.cs2");
  beto = await cuenta("beto@cs2.prueba", "beto.cs2");
});

after(async () => {
  await navegador?.close();
  await doble?.cerrar();
  await servicios?.cerrar();
  await postgres?.detener();
  if (carpeta) rmSync(carpeta, { recursive: true, force: true });
});

beforeEach(async () => {
  await consultar(postgres.conexion, "truncate public.cs2_reportes, public.cs2_reportados, public.cs2_fichas");
  servicios.datos.caido.clear();
});

const sesionGuardada = (s) =>
  JSON.stringify({ access_token: s.access_token, token_type: "bearer", expires_in: s.expires_in, expires_at: s.expires_at, refresh_token: s.refresh_token, user: s.user });

// The built interface signed in as `sesion`, opening on `seccion`; the fake
// host answers `respuestas` (command → value) and records what it was asked.
async function abrir({ sesion = ana, seccion, almacen = {}, respuestas = {}, rutas } = {}) {
  const contexto = await navegador.newContext({ viewport: { width: 1180, height: 760 } });
  const pagina = await contexto.newPage();
  const errores = [];
  pagina.on("pageerror", (e) => errores.push(e));
  await pagina.route(`${ORIGEN}/**`, servirArchivo);
  await pagina.route(`${LOCAL.url}/**`, async (ruta) => {
    const pedido = ruta.request();
    const url = new URL(pedido.url());
    if (rutas && (await rutas(ruta, url))) return;
    try {
      const respuesta = await ruta.fetch({ url: `${doble.url}${url.pathname}${url.search}`, headers: { ...pedido.headers(), host: `127.0.0.1:${doble.puerto}` } });
      await ruta.fulfill({ response: respuesta });
    } catch (e) {
      if (!pagina.isClosed() && !/disposed|closed/i.test(e.message)) throw e;
    }
  });
  const guardado = {
    [CLAVE_SESION]: sesionGuardada(sesion),
    "primeros-pasos": JSON.stringify({ terminado: true, abierto: false }),
    preferencias: JSON.stringify({ abrirEn: "ultima" }),
    "ultima-seccion": seccion,
    ...almacen,
  };
  await pagina.addInitScript(
    ({ guardado, respuestas }) => {
      for (const [k, v] of Object.entries(guardado)) localStorage.setItem(k, v);
      window.__LUMO__ = { ventana: "main", version: "0.1.0" };
      const falso = { llamadas: [], abiertos: [], emitidos: [] };
      window.__falso = falso;
      window.webkit = {
        messageHandlers: {
          lumo: {
            postMessage(texto) {
              const m = JSON.parse(texto);
              if (m.tipo === "emitir") falso.emitidos.push(m);
              if (m.tipo === "abrir") {
                falso.abiertos.push(m.destino);
                setTimeout(() => window.__lumoPuente.responder(m.id, true, null), 0);
              }
              if (m.tipo !== "invocar") return;
              falso.llamadas.push(m.comando);
              const valor = m.comando in respuestas ? respuestas[m.comando] : null;
              setTimeout(() => window.__lumoPuente.responder(m.id, true, valor), 0);
            },
          },
        },
      };
    },
    { guardado, respuestas },
  );
  await pagina.goto(`${ORIGEN}/`);
  const falso = () => pagina.evaluate(() => window.__falso);
  return { pagina, errores, falso, cerrar: () => contexto.close() };
}

const reportesEnBase = async () => (await consultar(postgres.conexion, "select steam64, motivo, detalle from public.cs2_reportes order by creado")).rows;
const reportadoEnBase = async (s) => (await consultar(postgres.conexion, "select nombre, bans, confianza from public.cs2_reportados where steam64 = $1", [s])).rows[0];

describe("Buscar jugador", () => {
  it("busca por el link, muestra la ficha, la guarda entre las recientes, y se reporta y retira el reporte", async () => {
    const { pagina, errores, falso, cerrar } = await abrir({ seccion: "jugadores" });
    try {
      await pagina.getByRole("heading", { name: "¿Es de confiar? Buscalo y fijate" }).waitFor();
      await pagina.getByLabel("Jugador a buscar").fill(`https://steamcommunity.com/profiles/${LIMPIO}/`);
      await pagina.getByRole("button", { name: "Buscar", exact: true }).click();
      const ficha = pagina.getByRole("region", { name: "Ficha de Limpito" });
      await ficha.waitFor();
      await ficha.getByText("AR · Perfil público · actualizado recién").waitFor();
      await ficha.getByText("Confiable", { exact: true }).waitFor();
      await ficha.getByText("Sin reportes", { exact: true }).waitFor();
      await ficha.getByText("9 años").waitFor();
      await ficha.getByRole("tab", { name: "Leetify" }).click();
      await ficha.getByText("18.250").waitFor();
      await ficha.getByRole("tab", { name: "FACEIT" }).click();
      await ficha.getByText("limpito", { exact: true }).waitFor();
      const recientes = JSON.parse(await pagina.evaluate(() => localStorage.getItem("fichas-recientes")));
      assert.deepEqual(recientes, [{ steam64: LIMPIO, nombre: "Limpito", avatar: "https://avatars.steamstatic.com/limpio_full.jpg" }]);
      await pagina.screenshot({ path: join(ARTEFACTOS, "cs2-buscar-jugador.png") });

      await ficha.getByRole("button", { name: "Ver en Steam" }).click();
      await pagina.waitForFunction(() => window.__falso.abiertos.length > 0);
      assert.deepEqual((await falso()).abiertos, [`https://steamcommunity.com/profiles/${LIMPIO}/`]);

      await ficha.getByRole("button", { name: "Reportar" }).click();
      await ficha.getByText("¿Por qué reportás a Limpito? Lo ven los demás usuarios cuando lo busquen (sin tu nombre).").waitFor();
      await ficha.getByRole("radio", { name: "Wallhack" }).click();
      await ficha.getByPlaceholder("Ej.: sigue a la gente a través de las paredes").fill("  mira a través de las paredes  ");
      await pagina.screenshot({ path: join(ARTEFACTOS, "cs2-reportar.png") });
      await ficha.getByRole("button", { name: "Enviar reporte" }).click();
      await ficha.getByText("1 reporte de trampas (uno es tuyo)").waitFor();
      await ficha.getByText(/^1 Wallhack · el último el /).waitFor();
      assert.deepEqual(await reportesEnBase(), [{ steam64: LIMPIO, motivo: "wallhack", detalle: "mira a través de las paredes" }]);
      // The ranking's row was filled from the card the backend built.
      for (let i = 0; i < 50 && !(await reportadoEnBase(LIMPIO)); i++) await new Promise((r) => setTimeout(r, 100));
      assert.deepEqual(await reportadoEnBase(LIMPIO), { nombre: "Limpito", bans: 0, confianza: (await reportadoEnBase(LIMPIO)).confianza });

      await ficha.getByRole("button", { name: "Retirar mi reporte" }).click();
      await ficha.getByText("Sin reportes", { exact: true }).waitFor();
      assert.deepEqual(await reportesEnBase(), []);

      // Looking the same player up again keeps one recent entry.
      await pagina.getByLabel("Jugador a buscar").fill("limpito");
      await pagina.getByRole("button", { name: "Buscar", exact: true }).click();
      await pagina.getByRole("button", { name: "Limpito" }).waitFor();
      assert.equal(JSON.parse(await pagina.evaluate(() => localStorage.getItem("fichas-recientes"))).length, 1);
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });

  it("muestra el texto del backend cuando el jugador no existe o Steam está caído, y avisa sin cuenta de Steam en la PC", async () => {
    const { pagina, errores, cerrar } = await abrir({ seccion: "jugadores", respuestas: { steam_cuenta: null } });
    try {
      await pagina.getByLabel("Jugador a buscar").fill("nadie_asi");
      await pagina.getByRole("button", { name: "Buscar", exact: true }).click();
      await pagina.getByRole("alert").filter({ hasText: "No encontramos ese perfil de Steam." }).waitFor();
      servicios.datos.caido.add("steam");
      await pagina.getByLabel("Jugador a buscar").fill(TRAMPOSO);
      await pagina.getByRole("button", { name: "Buscar", exact: true }).click();
      await pagina.getByRole("alert").filter({ hasText: "Un servicio de datos de jugadores no respondió bien. Reintentá en un rato." }).waitFor();
      await pagina.getByRole("button", { name: "Mi ficha", exact: true }).click();
      await pagina.getByRole("alert").filter({ hasText: "No encontramos una cuenta de Steam en esta PC. Pegá el link de tu perfil." }).waitFor();
      await pagina.screenshot({ path: join(ARTEFACTOS, "cs2-buscar-jugador-error.png") });
      assert.equal(await pagina.getByRole("region", { name: /^Ficha de/ }).count(), 0);
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });

  it("Mi ficha busca la cuenta de Steam de la PC; un tramposo sale dudoso con sus estadísticas raras", async () => {
    const { pagina, errores, cerrar } = await abrir({ seccion: "jugadores", respuestas: { steam_cuenta: TRAMPOSO } });
    try {
      await pagina.getByRole("button", { name: "Mi ficha", exact: true }).click();
      const ficha = pagina.getByRole("region", { name: "Ficha de aimbotero" });
      await ficha.getByText("Dudoso", { exact: true }).waitFor();
      await ficha.getByText(/estadísticas fuera de lo normal: naranja si es rara, rojo si es muy rara/).waitFor();
      await ficha.getByText("1 VAC").waitFor();
      await ficha.getByText("4 de 10").waitFor();
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });
});

describe("Más reportados", () => {
  async function sembrar() {
    // Beto and Ana report through the procedures, as the page would.
    await pedir("POST", "/rest/v1/rpc/reportar_jugador", { p_steam64: TRAMPOSO, p_motivo: "aimbot", p_detalle: "" }, beto.access_token);
    await pedir("POST", "/rest/v1/rpc/reportar_jugador", { p_steam64: TRAMPOSO, p_motivo: "wallhack", p_detalle: "" }, ana.access_token);
    await pedir("POST", "/rest/v1/rpc/reportar_jugador", { p_steam64: LIMPIO, p_motivo: "spinbot", p_detalle: "" }, beto.access_token);
    await pedir("POST", "/functions/v1/ficha-jugador", { steam: TRAMPOSO }, beto.access_token);
    await pedir("POST", "/rest/v1/rpc/datos_jugador_reportado", { p_steam64: TRAMPOSO }, beto.access_token);
  }

  it("rankea, filtra por motivo y abre la ficha; un fallo al actualizar deja las filas y muestra el error", async () => {
    await sembrar();
    let romper = false;
    const rutas = async (ruta, url) => {
      if (romper && url.pathname === "/rest/v1/rpc/ranking_reportados") {
        await ruta.fulfill({ status: 500, contentType: "application/json", headers: { "Access-Control-Allow-Origin": ORIGEN }, body: JSON.stringify({ message: "El ranking no está disponible ahora." }) });
        return true;
      }
      return false;
    };
    const { pagina, errores, cerrar } = await abrir({ seccion: "reportados", rutas });
    try {
      const tabla = pagina.getByRole("table");
      await tabla.getByText("aimbotero").waitFor();
      const filas = tabla.locator("tbody tr");
      assert.equal(await filas.count(), 2);
      await filas.nth(0).getByText("Tu reporte").waitFor();
      await filas.nth(0).getByText("Ban", { exact: true }).waitFor();
      await filas.nth(1).getByText("Sin ver todavía").waitFor();
      await pagina.getByText("2 de 2 jugadores · Los nombres se actualizan cuando alguien abre la ficha. Nunca se muestra quién reportó.").waitFor();
      await pagina.screenshot({ path: join(ARTEFACTOS, "cs2-mas-reportados.png") });

      await pagina.getByRole("radio", { name: "Spinbot" }).click();
      await pagina.getByText("1 de 1 jugadores", { exact: false }).waitFor();
      await tabla.getByText(LIMPIO).waitFor();
      await pagina.getByLabel("Estado").selectOption("conBan");
      await pagina.getByRole("heading", { name: "Nadie coincide con los filtros" }).waitFor();
      await pagina.getByLabel("Estado").selectOption("todos");
      await pagina.getByRole("radio", { name: "Todos los motivos" }).click();
      await tabla.getByText("aimbotero").waitFor();

      romper = true;
      await pagina.getByRole("button", { name: "Actualizar" }).click();
      await pagina.getByRole("alert").filter({ hasText: "El ranking no está disponible ahora." }).waitFor();
      assert.equal(await tabla.locator("tbody tr").count(), 2);
      await pagina.screenshot({ path: join(ARTEFACTOS, "cs2-mas-reportados-error.png") });
      romper = false;

      await pagina.getByRole("button", { name: "Ver la ficha de aimbotero" }).click();
      await pagina.getByRole("region", { name: "Ficha de aimbotero" }).waitFor();
      await pagina.getByText("2 reportes de trampas (uno es tuyo)").waitFor();
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });

  it("sin reportes lo dice", async () => {
    const { pagina, errores, cerrar } = await abrir({ seccion: "reportados" });
    try {
      await pagina.getByRole("heading", { name: "Todavía no hay reportes" }).waitFor();
      await pagina.getByText("0 de 0 jugadores", { exact: false }).waitFor();
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });
});

describe("Mis partidas", () => {
  const ahora = Date.now();
  const jugador = (steam64, nombre, aliado, extra = {}) => ({ steam64, nombre, avatar: null, aliado, confianza: "normal", reportes: 0, bans: 0, ...extra });
  const partidas = [
    {
      id: "leetify-m2",
      fuente: "premier",
      titulo: "Premier · inferno",
      fecha: ahora - DIA,
      jugadores: [
        jugador(LIMPIO, "Limpito", true, { stats: { k: 14, d: 10, a: 2, adr: 80, hs: 50, rating: 0.01 } }),
        jugador(RECIEN_BANEADO, "recienBaneado", false, { stats: { k: 25, d: 8, a: 1, adr: 120, hs: 60, rating: 0.09 } }),
        jugador(TRAMPOSO, "aimbotero", false, { confianza: "dudoso", reportes: 3, bans: 1 }),
      ],
      marcador: [13, 9],
      propias: { k: 20, d: 12, a: 4, adr: 95, hs: 45, rating: 0.05 },
    },
    { id: "f-1", fuente: "faceit", titulo: "FACEIT · mirage", fecha: ahora - 2 * DIA, jugadores: [jugador(LIMPIO, "Limpito", false)] },
  ];
  const almacen = { "rastreo-partidas": JSON.stringify(partidas), "rastreo-ultima": String(ahora - 2 * 3600000) };

  it("lista las partidas con sus jugadores, revisa bans y encuentra al que banearon después; borra una partida", async () => {
    const { pagina, errores, cerrar } = await abrir({ seccion: "partidas", almacen });
    try {
      await pagina.getByRole("heading", { name: "Nadie de tus partidas recibió ban" }).waitFor();
      await pagina.getByText("3 jugadores seguidos · revisado hace 2 h").waitFor();
      const lista = pagina.getByRole("region", { name: "Tus partidas" });
      await lista.getByText("2 partidas").waitFor();
      await lista.getByText("1 sospechoso").first().waitFor();
      await lista.getByText("Victoria 13-9").waitFor();
      const propio = lista.getByLabel("Tu equipo");
      await propio.getByText("Vos", { exact: true }).waitFor();
      await propio.getByText("Ganó").waitFor();
      await lista.getByLabel("Rivales").getByText("Perdió").waitFor();
      await lista.getByLabel("Rivales").getByText("MVP").waitFor();
      await lista.getByLabel("Rivales").getByText("Ya tenía ban").waitFor();
      await lista.getByLabel("Rivales").getByText("+9,00").waitFor();

      await pagina.getByRole("button", { name: "Revisar bans ahora" }).click();
      await pagina.getByRole("status").filter({ hasText: "1 jugador recibió un ban después de jugar con vos." }).waitFor();
      await pagina.getByRole("heading", { name: "1 baneado después de jugar con vos" }).waitFor();
      await pagina.getByRole("region", { name: "Baneados después" }).getByText("recienBaneado").waitFor();
      await lista.getByText("Ban después").waitFor();
      const bans = JSON.parse(await pagina.evaluate(() => localStorage.getItem("rastreo-bans")));
      assert.deepEqual(bans.map((b) => [b.steam64, b.vac, b.partida, b.visto]), [[RECIEN_BANEADO, true, "leetify-m2", false]]);
      await pagina.screenshot({ path: join(ARTEFACTOS, "cs2-mis-partidas.png") });

      await lista.getByRole("button", { name: "Borrar partida" }).first().click();
      await lista.getByText("1 partida", { exact: true }).waitFor();
      assert.deepEqual(JSON.parse(await pagina.evaluate(() => localStorage.getItem("rastreo-bans"))), []);
      await pagina.getByRole("heading", { name: "Nadie de tus partidas recibió ban" }).waitFor();

      // A player opens his card in Buscar jugador.
      await lista.getByRole("button", { name: /FACEIT · mirage/ }).click();
      await lista.getByRole("button", { name: /Limpito/ }).click();
      await pagina.getByRole("region", { name: "Ficha de Limpito" }).waitFor();
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });

  it("con Steam caído la revisión muestra el error y no cambia nada; sin partidas lo explica", async () => {
    servicios.datos.caido.add("steam");
    const { pagina, errores, cerrar } = await abrir({ seccion: "partidas", almacen });
    try {
      await pagina.getByRole("button", { name: "Revisar bans ahora" }).click();
      await pagina.getByRole("alert").filter({ hasText: "Un servicio de datos de jugadores no respondió bien. Reintentá en un rato." }).waitFor();
      assert.equal(await pagina.evaluate(() => localStorage.getItem("rastreo-bans")), null);
      assert.equal(await pagina.evaluate(() => localStorage.getItem("rastreo-ultima")), String(ahora - 2 * 3600000));
    } finally {
      await cerrar();
    }
    const vacio = await abrir({ seccion: "partidas" });
    try {
      await vacio.pagina.getByRole("heading", { name: "Todavía no hay partidas" }).waitFor();
      await vacio.pagina.getByRole("heading", { name: "Rastreo de tramposos" }).waitFor();
      assert.equal(await vacio.pagina.getByRole("button", { name: "Revisar bans ahora" }).isDisabled(), true);
      await vacio.pagina.screenshot({ path: join(ARTEFACTOS, "cs2-mis-partidas-vacio.png") });
      assert.deepEqual([...errores, ...vacio.errores], []);
    } finally {
      await vacio.cerrar();
    }
  });
});

describe("rastreo de partidas", () => {
  it("una partida de FACEIT en curso llega a la superposición con sus fichas, se guarda, y alerta solo por el que tiene ban", async () => {
    const roster = (ids) => ids.map((id, i) => ({ player_id: `p${i}`, nickname: `nick${id.slice(-2)}`, game_player_id: id, game_skill_level: 4 }));
    servicios.datos.faceitPartidas[LIMPIO] = {
      match_id: "1-en-curso",
      status: "ONGOING",
      voting: { map: { pick: ["de_mirage"] } },
      teams: { faction1: { name: "team_rival", roster: roster([TRAMPOSO]) }, faction2: { name: "team_limpito", roster: roster([LIMPIO, PRIVADO]) } },
    };
    const respuestas = {
      steam_cuenta: LIMPIO,
      cs2_abierto: true,
      superposicion_leer: { activo: true, tecla: "Home", juegos: [{ proceso: "cs2", activo: true, panelTab: true }] },
    };
    const { pagina, errores, falso, cerrar } = await abrir({ seccion: "partidas", respuestas });
    try {
      await pagina.getByRole("button", { name: /FACEIT · mirage/ }).waitFor({ timeout: 60_000 });
      await pagina.waitForFunction(() => window.__falso.emitidos.some((m) => m.evento === "superposicion-alerta"));
      const emitidos = (await falso()).emitidos;
      assert.ok(emitidos.every((m) => m.ventana === "superposicion"));
      const partidas = emitidos.filter((m) => m.evento === "superposicion-partida").map((m) => m.payload);
      const ultima = partidas.at(-1);
      assert.equal(ultima.titulo, "FACEIT · mirage");
      assert.deepEqual(ultima.equipos.map((e) => [e.nombre, e.jugadores.map((j) => j.steam64)]), [
        ["team_limpito", [LIMPIO, PRIVADO]],
        ["team_rival", [TRAMPOSO]],
      ]);
      assert.ok(ultima.equipos.flatMap((e) => e.jugadores).every((j) => j.ficha?.version === 1));
      const alertas = emitidos.filter((m) => m.evento === "superposicion-alerta").map((m) => m.payload);
      assert.deepEqual(alertas, [[{ steam64: TRAMPOSO, nombre: "aimbotero", aliado: false, motivos: ["Confianza dudosa", "VAC hace 10 días"] }]]);
      const guardadas = JSON.parse(await pagina.evaluate(() => localStorage.getItem("rastreo-partidas")));
      assert.deepEqual(guardadas.map((p) => [p.id, p.fuente, p.jugadores.map((j) => [j.steam64, j.aliado, j.bans])]), [
        ["faceit-1-en-curso", "faceit", [[PRIVADO, true, 0], [TRAMPOSO, false, 1]]],
      ]);
      await pagina.screenshot({ path: join(ARTEFACTOS, "cs2-mis-partidas-faceit.png") });
      assert.deepEqual(errores, []);
    } finally {
      delete servicios.datos.faceitPartidas[LIMPIO];
      await cerrar();
    }
  });
});
