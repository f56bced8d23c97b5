// The hosted functions that the game profiles and the Deadlock pages call,
// in Debian's Chromium: the built interface on the fake host, signed in to
// the local backend over a throwaway PostgreSQL, whose functions read
// loopback stand-ins of Steam, FACEIT and Leetify; the Deadlock statistics
// service is its own loopback double, reached under an https name.
// LUMO_WEB_SALIDA: the web build; LUMO_ARTEFACTOS: where screenshots go.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { arrancarPostgres, consultar } from "../../backend/doble/postgres.mjs";
import { crearDoble } from "../../backend/doble/servidor.mjs";
import { cuentaConSesion } from "../../backend/pruebas/comun.mjs";
import { arrancarServiciosCs2, jugadoresDeEjemplo, LIMPIO } from "./cs2-servicios.mjs";
import { CUENTA, abrirDobleDeadlock } from "./deadlock-doble.mjs";
import { abrirEn, ok } from "./ir-a.mjs";
import { ARTEFACTOS } from "./pagina.mjs";
import { CLAVE_SESION } from "./sesion.mjs";

const LOCAL = JSON.parse(readFileSync(new URL("../../backend/local.json", import.meta.url), "utf8"));
const ORIGEN = "http://lumo.prueba";
const SECRETO = "prueba-de-las-funciones-de-juegos-".repeat(2);
const DEADLOCK = "https://deadlock.prueba";
const STEAM64_DEADLOCK = (76561197960265728n + BigInt(CUENTA)).toString();

let carpeta;
let postgres;
let doble;
let servicios;
let deadlock;

before(async () => {
  mkdirSync(ARTEFACTOS, { recursive: true });
  carpeta = mkdtempSync(join(tmpdir(), "lumo-juegos-funciones-"));
  chmodSync(carpeta, 0o755);
  postgres = await arrancarPostgres({ carpeta: join(carpeta, "pg"), rapido: true });
  servicios = await arrancarServiciosCs2({ jugadores: jugadoresDeEjemplo(), vanidades: { limpito: LIMPIO, pibeprueba: STEAM64_DEADLOCK } });
  doble = await crearDoble({ conexion: postgres.conexion, clave: LOCAL.clave, secreto: SECRETO, origenes: [ORIGEN], esperaCorreo: 0, alCorreo: () => {}, servicios: servicios.servicios });
  deadlock = await abrirDobleDeadlock();
});

after(async () => {
  await deadlock?.cerrar();
  await doble?.cerrar();
  await servicios?.cerrar();
  await postgres?.detener();
  if (carpeta) rmSync(carpeta, { recursive: true, force: true });
});

const sql = (texto, valores = []) => consultar(postgres.conexion, texto, valores);

// An account with a user name and a live session of the local backend.
const cuenta = (usuario) => cuentaConSesion(sql, SECRETO, { email: `${usuario.replace(/\W/g, "")}@prueba.ar`, usuario });

// Opens `seccion` signed in as `quien`; the hosted backend's fixed address
// goes to this test's instance and the statistics service to its double.
async function abrir(seccion, quien, { almacen = {}, respuestas = {} } = {}) {
  const r = await abrirEn(seccion, { almacen: { [CLAVE_SESION]: quien.sesion, ...almacen }, respuestas: { steam_cuenta: ok(null), deadlock_abierto: ok(false), ...respuestas } });
  const p = r.pagina;
  await p.route(`${LOCAL.url}/**`, async (ruta) => {
    const pedido = ruta.request();
    const url = new URL(pedido.url());
    try {
      const respuesta = await ruta.fetch({ url: `${doble.url}${url.pathname}${url.search}`, headers: { ...pedido.headers(), origin: ORIGEN, host: `127.0.0.1:${doble.puerto}` }, maxRedirects: 0 });
      const cabeceras = { ...respuesta.headers(), "access-control-allow-origin": pedido.headers().origin ?? "*" };
      await ruta.fulfill({ response: respuesta, headers: cabeceras });
    } catch (e) {
      if (!p.isClosed() && !/disposed|closed/i.test(e.message)) throw e;
    }
  });
  await p.route(`${DEADLOCK}/**`, async (ruta) => {
    try {
      await ruta.fulfill({ response: await ruta.fetch({ url: ruta.request().url().replace(DEADLOCK, deadlock.direccion), maxRedirects: 0 }) });
    } catch {
      await ruta.abort("connectionrefused").catch(() => {});
    }
  });
  // The routes are in place after the first load: load again behind them.
  await p.reload();
  return r;
}

describe("funciones de los perfiles de juego", () => {
  it("al abrir un perfil de CS2 se actualiza su rango de FACEIT, que sale como insignia de nivel y queda guardado", async () => {
    const ana = await cuenta("ana.faceit");
    await sql("insert into public.jugadores (usuario_id, redes) values ($1, $2)", [ana.id, { steam: LIMPIO }]);
    await sql("insert into public.perfiles_juego (usuario_id, juego, config) values ($1, 'cs2', $2)", [ana.id, JSON.stringify({ dpi: 800, sens: 1.25 })]);
    servicios.pedidos.length = 0;
    const { pagina: p, errores, cerrar } = await abrir("juegos", ana, { almacen: { "perfiles-juego": JSON.stringify("cs2") } });
    try {
      const tarjeta = p.getByRole("button", { name: /Perfil de @ana\.faceit/ });
      await tarjeta.waitFor();
      // Nothing stored yet: no badge before the profile is opened.
      assert.equal(await tarjeta.getByTitle(/^FACEIT nivel/).count(), 0);
      // On its avatar: the Premier badge in the card's middle opens Leetify instead.
      await tarjeta.click({ position: { x: 24, y: 24 } });
      const insignia = p.getByTitle("FACEIT nivel 7 · 1650 ELO").first();
      await insignia.waitFor();
      assert.match(await insignia.innerText(), /7\s*FACEIT\s*1650 ELO/);
      await p.screenshot({ path: join(ARTEFACTOS, "juegos-faceit-insignia.png") });
      const fila = (await sql("select nickname, nivel, elo, cuenta from public.rangos_faceit where usuario_id = $1", [ana.id])).rows[0];
      assert.deepEqual(fila, { nickname: "limpito", nivel: 7, elo: 1650, cuenta: `steam:${LIMPIO}` });
      assert.ok(servicios.pedidos.some((x) => x.servicio === "faceit" && x.consulta.game_player_id === LIMPIO), JSON.stringify(servicios.pedidos));
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });

  it("Deadlock: un nombre personalizado de Steam se resuelve con steam-id y abre la ficha; uno que no existe lo dice", async () => {
    const beto = await cuenta("beto.deadlock");
    deadlock.limpiar();
    servicios.pedidos.length = 0;
    const { pagina: p, errores, cerrar } = await abrir("deadlockJugadores", beto, { almacen: { "servicios-externos": JSON.stringify({ deadlock: DEADLOCK }) } });
    try {
      const campo = p.getByRole("textbox", { name: "Link de Steam, SteamID64 o código de amigo" });
      await campo.fill("https://steamcommunity.com/id/pibeprueba/");
      await campo.press("Enter");
      await p.getByRole("region", { name: "Ficha de Pibe Prueba" }).waitFor();
      assert.equal(await campo.inputValue(), String(CUENTA));
      assert.deepEqual(servicios.pedidos.filter((x) => x.servicio === "steam").map((x) => [x.ruta, x.consulta.vanityurl]), [["/ISteamUser/ResolveVanityURL/v1/", "pibeprueba"]]);
      await p.screenshot({ path: join(ARTEFACTOS, "deadlock-steam-id.png") });

      await campo.fill("nadie_asi");
      await campo.press("Enter");
      await p.getByText("No encontramos un perfil de Steam con ese nombre.").waitFor();
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });
});
