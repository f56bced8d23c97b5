// The game profiles page and the profile page in Debian's Chromium, over the
// program's real command table (the play-hours store included) and the local
// backend on a throwaway PostgreSQL. Accounts are made straight in the
// database, each with a live session of the local backend.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { deflateSync } from "node:zlib";
import { randomUUID } from "node:crypto";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { arrancarPostgres, consultar } from "../../backend/doble/postgres.mjs";
import { firmarToken } from "../../backend/doble/auth.mjs";
import { crearDoble } from "../../backend/doble/servidor.mjs";
import { ARTEFACTOS, abrirPaginaReal } from "./pagina.mjs";
import { CLAVE_SESION } from "./sesion.mjs";

const LOCAL = JSON.parse(readFileSync(new URL("../../backend/local.json", import.meta.url), "utf8"));
const ORIGEN = "http://lumo.prueba";
const SECRETO = "prueba-de-perfiles-y-horas-".repeat(3);
const CODIGO_MIRA = "CSDOtBhdfpxj53WWNZbQuVtEwz3jSwTmaPbKsbtxiYHMqF";

let carpeta;
let postgres;
let doble;

before(async () => {
  carpeta = mkdtempSync(join(tmpdir(), "lumo-juegos-"));
  chmodSync(carpeta, 0o755);
  postgres = await arrancarPostgres({ carpeta: join(carpeta, "pg"), rapido: true });
  doble = await crearDoble({ conexion: postgres.conexion, clave: LOCAL.clave, secreto: SECRETO, origenes: [ORIGEN], esperaCorreo: 0, alCorreo: () => {} });
});

after(async () => {
  await doble?.cerrar();
  await postgres?.detener();
  if (carpeta) rmSync(carpeta, { recursive: true, force: true });
});

const sql = (texto, valores = []) => consultar(postgres.conexion, texto, valores);

// An account with a user name and a live session; answers its id and the
// session as the client library stores it.
async function cuenta(usuario) {
  const id = randomUUID();
  const email = `${usuario.replace(/\W/g, "")}-${id.slice(0, 8)}@prueba.ar`;
  await sql("insert into auth.users (id, email) values ($1, $2)", [id, email]);
  await sql("update public.perfiles set usuario = $2 where id = $1", [id, usuario]);
  const sesionId = randomUUID();
  await sql("insert into doble.sesiones (id, usuario, refresco) values ($1, $2, $3)", [sesionId, id, randomUUID()]);
  const exp = Math.floor(Date.now() / 1000) + 3600;
  const token = firmarToken(SECRETO, { sub: id, email, role: "authenticated", aud: "authenticated", exp, session_id: sesionId });
  const sesion = JSON.stringify({
    access_token: token,
    token_type: "bearer",
    expires_in: 3600,
    expires_at: exp,
    refresh_token: "renovar",
    user: { id, aud: "authenticated", role: "authenticated", email, app_metadata: {}, user_metadata: {}, created_at: new Date().toISOString() },
  });
  return { id, email, usuario, sesion };
}

// The page's requests to the backend's fixed address go to this test's
// instance; `cambios(url, pedido)` may answer one itself (or a promise of
// the answer, null to pass it on: a test holds a request that way).
function rutaAlDoble(cambios = () => null) {
  return async (pagina) => {
    await pagina.route(`${LOCAL.url}/**`, async (ruta) => {
      const pedido = ruta.request();
      const url = new URL(pedido.url());
      const propio = await cambios(url, pedido);
      if (propio) return ruta.fulfill({ headers: { "Access-Control-Allow-Origin": ORIGEN }, contentType: "application/json", ...propio });
      try {
        const respuesta = await ruta.fetch({ url: `${doble.url}${url.pathname}${url.search}`, headers: { ...pedido.headers(), host: `127.0.0.1:${doble.puerto}` } });
        await ruta.fulfill({ response: respuesta });
      } catch (e) {
        if (!pagina.isClosed() && !/disposed|closed/i.test(e.message)) throw e;
      }
    });
  };
}

async function abrir(seccion, quien, { almacen = {}, respuestas = {}, datos, cambios } = {}) {
  return abrirPaginaReal({ seccion, estado: {}, datos, respuestas, almacen: { [CLAVE_SESION]: quien.sesion, ...almacen }, rutaBackend: rutaAlDoble(cambios) });
}

const esperar = async (f, que) => {
  for (let i = 0; i < 200; i++) {
    const v = await f();
    if (v) return v;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`No pasó: ${que}`);
};

describe("Perfiles de juego", () => {
  it("subir un perfil de CS2 con el asistente: queda a nombre de quien lo sube, sale en la lista y muestra su mira", async () => {
    const ana = await cuenta("ana.cs");
    const beto = await cuenta("beto.cs");
    await sql("insert into public.perfiles_juego (usuario_id, juego, config) values ($1, 'cs2', $2)", [beto.id, JSON.stringify({ dpi: 400, sens: 2 })]);
    const r = await abrir("juegos", ana, { respuestas: { steam_cuenta: { ok: true, valor: "76561197960287930" } } });
    const p = r.pagina;
    try {
      await p.getByRole("tab", { name: /Counter-Strike 2/ }).click();
      await p.getByRole("button", { name: /Perfil de @beto\.cs/ }).waitFor();
      await p.getByRole("button", { name: /Subir mi perfil/ }).click();
      await p.getByText("Paso 1 de 9").waitFor();
      await p.getByLabel("Nombre", { exact: true }).fill("Ana");
      await p.getByRole("button", { name: "Siguiente" }).click();
      // DPI and sensitivity are required to go on.
      await p.getByRole("button", { name: "Siguiente" }).click();
      await p.getByRole("alert").getByText("Completá DPI: es lo único obligatorio.").waitFor();
      await p.getByLabel(/^DPI/).fill("800");
      await p.getByLabel(/^Sensibilidad/).fill("1.25");
      await p.getByRole("button", { name: "Siguiente" }).click();
      await p.getByLabel(/^Código de mira/).fill(CODIGO_MIRA);
      await p.getByRole("button", { name: "Siguiente" }).click();
      await p.getByRole("button", { name: "Saltear" }).click();
      await p.getByRole("button", { name: "Saltear" }).click();
      // The rank step finds the Steam account of this PC.
      await p.getByText(/^La encontramos en esta PC\./).waitFor();
      await p.getByRole("button", { name: "Siguiente" }).click();
      await p.getByRole("textbox", { name: "Mouse", exact: true }).fill("Logitech G Pro");
      await p.getByRole("button", { name: "Siguiente" }).click();
      await p.getByRole("button", { name: "Saltear" }).click();
      await p.getByText("Revisá y publicá").waitFor();
      await p.getByRole("button", { name: "Publicar perfil" }).click();
      const tarjeta = p.getByRole("button", { name: /Perfil de @ana\.cs/ });
      await tarjeta.waitFor();
      // After saving, the FACEIT rank is refreshed; this backend has no such function, which the page says.
      await p.getByRole("status").getByText("No se pudo conectar con FACEIT. Reintentá; si persiste, revisá la función publicada en Supabase.").waitFor();
      await p.getByRole("button", { name: "Reintentar FACEIT" }).waitFor();
      assert.match(await tarjeta.innerText(), /1000\s*eDPI/);
      const filas = (await sql("select usuario_id, usuario, config, equipo from public.perfiles_juego where juego = 'cs2' order by usuario")).rows;
      assert.deepEqual(filas.map((f) => [f.usuario_id, f.usuario]), [[ana.id, "ana.cs"], [beto.id, "beto.cs"]]);
      assert.deepEqual(filas[0].config, { dpi: 800, sens: 1.25, mira: CODIGO_MIRA });
      assert.deepEqual(filas[0].equipo, { mouse: "Logitech G Pro" });
      const jugador = (await sql("select nombre, redes from public.jugadores where usuario_id = $1", [ana.id])).rows[0];
      assert.deepEqual(jugador, { nombre: "Ana", redes: { steam: "76561197960287930" } });
      // Own profile: the crosshair preview, the conversion to my DPI and "Borrar".
      await tarjeta.click();
      await p.getByRole("img", { name: "Vista previa de la mira" }).waitFor();
      await p.getByRole("button", { name: "Borrar" }).waitFor();
      await p.getByLabel("Tu DPI").fill("1600");
      await p.getByText("0,625", { exact: true }).waitFor();
      // Another user's profile has no delete for a user who is not an administrator.
      await p.getByRole("button", { name: "Volver" }).click();
      await p.getByRole("button", { name: /Perfil de @beto\.cs/ }).click();
      await p.getByRole("img", { name: "Vista previa de la mira" }).or(p.getByText("Sin vista previa")).first().waitFor();
      assert.equal(await p.getByRole("button", { name: "Borrar" }).count(), 0);
      assert.deepEqual(r.errores, []);
    } finally {
      await r.cerrar();
    }
  });

  it("si no se pueden leer los perfiles lo dice con el texto del backend y no inventa tarjetas", async () => {
    const ana = await cuenta("ana.falla");
    const r = await abrir("juegos", ana, {
      cambios: (url, pedido) => (pedido.method() === "GET" && url.pathname === "/rest/v1/perfiles_juego" ? { status: 500, body: JSON.stringify({ message: "servicio caído", code: "XX000" }) } : null),
    });
    try {
      await r.pagina.getByRole("alert").getByText("Perfiles: servicio caído").waitFor();
      assert.equal(await r.pagina.getByRole("button", { name: /Perfil de @/ }).count(), 0);
    } finally {
      await r.cerrar();
    }
  });
});

// A small opaque RGB PNG of `ancho` × `alto`.
function png(ancho, alto) {
  const crc = (b) => {
    let c = ~0;
    for (const x of b) {
      c ^= x;
      for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
    }
    return ~c >>> 0;
  };
  const trozo = (tipo, datos) => {
    const t = Buffer.concat([Buffer.from(tipo, "ascii"), datos]);
    const largo = Buffer.alloc(4);
    largo.writeUInt32BE(datos.length);
    const c = Buffer.alloc(4);
    c.writeUInt32BE(crc(t));
    return Buffer.concat([largo, t, c]);
  };
  const cab = Buffer.alloc(13);
  cab.writeUInt32BE(ancho, 0);
  cab.writeUInt32BE(alto, 4);
  cab.set([8, 2, 0, 0, 0], 8);
  const filas = Buffer.concat(Array.from({ length: alto }, (_, y) => Buffer.concat([Buffer.from([0]), Buffer.from(Array.from({ length: ancho * 3 }, (_, i) => (i * 7 + y * 13) & 255))])));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), trozo("IHDR", cab), trozo("IDAT", deflateSync(filas)), trozo("IEND", Buffer.alloc(0))]);
}

// An administrator, and a player with a stored photo and one profile.
async function adminYJugadorConFoto(nombreAdmin, nombreJugador, juego, config, redes = {}) {
  const admin = await cuenta(nombreAdmin);
  await sql("insert into public.administradores values ($1)", [admin.id]);
  const jugador = await cuenta(nombreJugador);
  const foto = `${jugador.id}/1700000000000.webp`;
  await sql("insert into storage.objects (bucket_id, name, owner, contenido, tipo) values ('fotos-jugadores', $1, $2, '\\x52494646', 'image/webp')", [foto, jugador.id]);
  await sql("insert into public.jugadores (usuario_id, foto, redes) values ($1, $2, $3)", [jugador.id, foto, JSON.stringify(redes)]);
  await sql("insert into public.perfiles_juego (usuario_id, juego, config) values ($1, $2, $3)", [jugador.id, juego, JSON.stringify(config)]);
  return { admin, jugador, foto };
}

describe("Tarjeta de jugador y config recomendada", () => {
  it("la foto elegida se sube como WebP a la carpeta propia al publicar y la tarjeta la muestra", async () => {
    const ana = await cuenta("ana.foto");
    const r = await abrir("juegos", ana);
    const p = r.pagina;
    try {
      await p.getByRole("button", { name: /Subir mi perfil/ }).click();
      await p.locator('input[type="file"]').first().setInputFiles({ name: "yo.png", mimeType: "image/png", buffer: png(40, 30) });
      await p.getByText("Cambiar foto").waitFor();
      await p.getByRole("button", { name: "Siguiente" }).click();
      await p.getByLabel(/^DPI/).fill("800");
      await p.getByLabel(/^Sensibilidad/).first().fill("0.4");
      for (const boton of ["Siguiente", "Saltear", "Saltear", "Saltear", "Saltear"]) await p.getByRole("button", { name: boton, exact: true }).click();
      await p.getByRole("button", { name: "Publicar perfil" }).click();
      await p.getByRole("button", { name: /Perfil de @ana\.foto/ }).waitFor();
      const objetos = (await sql("select name, tipo, octet_length(contenido) as n from storage.objects")).rows;
      assert.equal(objetos.length, 1);
      assert.match(objetos[0].name, new RegExp(`^${ana.id}/\\d+\\.webp$`));
      assert.equal(objetos[0].tipo, "image/webp");
      const foto = (await sql("select foto from public.jugadores where usuario_id = $1", [ana.id])).rows[0].foto;
      assert.equal(foto, objetos[0].name);
      await p.getByRole("button", { name: /Perfil de @ana\.foto/ }).click();
      const img = p.locator(".jugador-tarjeta .avatar img");
      await img.waitFor();
      await p.waitForFunction(() => {
        const i = document.querySelector(".jugador-tarjeta .avatar img");
        return i && i.complete && i.naturalWidth === 320;
      });
    } finally {
      await r.cerrar();
    }
  });

  it("un administrador carga la config recomendada; pedir publicar sin valores lo impide", async () => {
    const admin = await cuenta("admin.cfg");
    await sql("insert into public.administradores values ($1)", [admin.id]);
    const r = await abrir("juegos", admin);
    const p = r.pagina;
    try {
      await p.getByText("Todavía no la cargaste").waitFor();
      await p.getByRole("button", { name: /Config recomendada/ }).click();
      await p.getByRole("button", { name: "Cargar" }).click();
      await p.getByRole("button", { name: "Publicar recomendada" }).click();
      await p.getByRole("alert").getByText("Cargá al menos un valor.").waitFor();
      await p.getByLabel("Parche o temporada").fill("9.10");
      await p.getByLabel("DPI", { exact: true }).fill("800");
      await p.getByRole("button", { name: "Publicar recomendada" }).click();
      await p.getByText(/^Parche 9\.10 · actualizada el /).waitFor();
      const fila = (await sql("select juego, config, parche from public.configs_recomendadas")).rows;
      assert.deepEqual(fila, [{ juego: "valorant", config: { dpi: 800 }, parche: "9.10" }]);
    } finally {
      await r.cerrar();
    }
  });

  it("un administrador saca la foto de otro jugador: la tarjeta queda sin foto y el archivo se borra", async () => {
    const { admin, foto, jugador: beto } = await adminYJugadorConFoto("admin.fotos", "beto.fotos", "valorant", { dpi: 800 });
    const r = await abrir("juegos", admin);
    const p = r.pagina;
    try {
      await p.getByRole("button", { name: /Perfil de @beto\.fotos/ }).click();
      await p.getByRole("button", { name: "Sacar foto" }).click();
      await esperar(async () => (await sql("select foto from public.jugadores where usuario_id = $1", [beto.id])).rows[0].foto === null, "la foto salió de la tarjeta");
      await esperar(async () => (await sql("select count(*)::int as n from storage.objects where name = $1", [foto])).rows[0].n === 0, "el archivo se borró");
      await p.getByRole("button", { name: "Borrar" }).waitFor();
    } finally {
      await r.cerrar();
    }
  });
});

describe("Mi perfil y horas", () => {
  const hoy = () => {
    const d = new Date();
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
  };
  const horasJson = () => {
    const ahora = Date.now();
    const cs2 = { nombre: "Counter-Strike 2", segundos: 7200, sesiones: 2, ultima: ahora - 600_000, dias: { [hoy()]: 7200 } };
    const corto = { nombre: "Juego corto", segundos: 59, sesiones: 0, ultima: ahora, dias: { [hoy()]: 59 } };
    return { juegos: { "steam:730": cs2, "otro:corto": corto }, pendiente: { "steam:730": cs2, "otro:corto": corto } };
  };
  const totalEnBase = async (id) => (await sql("select coalesce(sum(segundos), 0)::int as s from public.horas_juego where usuario_id = $1", [id])).rows[0].s;

  it("al abrir sube lo pendiente, lo confirma en la PC y muestra las horas; volver a abrir no suma de nuevo", async () => {
    const ana = await cuenta("ana.horas");
    let r = await abrir("perfil", ana, { datos: { "horas.json": horasJson() } });
    try {
      await esperar(async () => (await totalEnBase(ana.id)) === 7200, "se subieron 7200 s");
      await esperar(() => Object.keys(r.backend.archivo("horas.json")?.pendiente ?? { x: 1 }).join() === "otro:corto", "solo queda pendiente lo de 59 s");
      await r.pagina.getByText("Horas en total").waitFor();
      await r.pagina.locator(".horas-tile", { hasText: "Horas en total" }).getByText("2 h", { exact: true }).waitFor();
      await r.pagina.getByText("Counter-Strike 2").first().waitFor();
      assert.deepEqual(r.errores, []);
    } finally {
      await r.cerrar();
    }
    r = await abrir("perfil", ana, { datos: { "horas.json": { ...horasJson(), pendiente: {} } } });
    try {
      await r.pagina.locator(".horas-tile", { hasText: "Horas en total" }).getByText("2 h", { exact: true }).waitFor();
      assert.equal(await totalEnBase(ana.id), 7200);
    } finally {
      await r.cerrar();
    }
  });

  it("subida sumada pero sin confirmar en la PC: se muestra una vez y al reintentar no se cuenta dos veces", async () => {
    const ana = await cuenta("ana.corte");
    let r = await abrir("perfil", ana, { datos: { "horas.json": horasJson() }, respuestas: { horas_confirmar: { ok: false, valor: "La app se cerró." } } });
    let guardada;
    let archivo;
    try {
      await esperar(async () => (await totalEnBase(ana.id)) === 7200, "se subieron 7200 s");
      await r.pagina.locator(".horas-tile", { hasText: "Horas en total" }).getByText("2 h", { exact: true }).waitFor();
      guardada = await r.pagina.evaluate(() => localStorage.getItem("horas-subida"));
      assert.ok(guardada, "la subida queda guardada hasta confirmarla");
      archivo = r.backend.archivo("horas.json");
      assert.equal(archivo.pendiente["steam:730"].segundos, 7200);
    } finally {
      await r.cerrar();
    }
    r = await abrir("perfil", ana, { datos: { "horas.json": archivo }, almacen: { "horas-subida": guardada } });
    try {
      await esperar(() => !r.backend.archivo("horas.json")?.pendiente?.["steam:730"], "la PC confirmó la subida repetida");
      assert.equal(await totalEnBase(ana.id), 7200);
      await r.pagina.locator(".horas-tile", { hasText: "Horas en total" }).getByText("2 h", { exact: true }).waitFor();
      assert.equal(await r.pagina.evaluate(() => localStorage.getItem("horas-subida")), null);
    } finally {
      await r.cerrar();
    }
  });

  it("sin backend muestra las horas de esta PC con el aviso; la búsqueda abre a otro jugador sin sus horas privadas", async () => {
    const ana = await cuenta("ana.busca");
    const beto = await cuenta("beto.privado");
    await sql("insert into public.jugadores (usuario_id, nombre, pais, redes) values ($1, 'Roberto', 'UY', $2)", [beto.id, JSON.stringify({ steam: "gaben" })]);
    let r = await abrir("perfil", ana, {
      datos: { "horas.json": { ...horasJson(), pendiente: {} } },
      cambios: (url) => (url.pathname === "/rest/v1/horas_juego" ? { status: 503, body: JSON.stringify({ message: "sin red" }) } : null),
    });
    try {
      await r.pagina.getByText("Sin conexión: se muestran las horas de esta PC. Cuando vuelva internet se suman a tu cuenta.").waitFor();
      await r.pagina.locator(".horas-tile", { hasText: "Horas en total" }).getByText("2 h", { exact: true }).waitFor();
    } finally {
      await r.cerrar();
    }
    r = await abrir("perfil", ana, { datos: { "horas.json": { juegos: {}, pendiente: {} } } });
    const p = r.pagina;
    try {
      const buscar = p.getByLabel("Buscar jugadores");
      await buscar.fill("@zz");
      await p.getByText("No hay jugadores con «@zz».").waitFor();
      await buscar.fill("rober");
      await p.getByRole("option", { name: /@beto\.privado/ }).waitFor();
      assert.match(await p.getByRole("option").first().innerText(), /Roberto · Uruguay/);
      await buscar.press("Enter");
      await p.getByText("@beto.privado no muestra sus horas de juego.").waitFor();
      // Its Steam button opens only the community profile address.
      await p.getByRole("button", { name: "Steam" }).click();
      await esperar(async () => (await r.abiertos()).length === 1, "se abrió el perfil de Steam");
      assert.deepEqual(await r.abiertos(), ["https://steamcommunity.com/id/gaben"]);
      await p.getByRole("button", { name: "Mi perfil" }).click();
      await p.getByRole("switch", { name: "Mostrar mis horas a otros jugadores" }).click();
      await esperar(async () => (await sql("select horas_publicas from public.perfiles where id = $1", [ana.id])).rows[0].horas_publicas === true, "horas públicas");
      await p.getByText("Otros jugadores ven tus horas y tu actividad").waitFor();
    } finally {
      await r.cerrar();
    }
  });

  it("una dirección de Steam que viene de afuera y no es un perfil de Steam Community no se abre", async () => {
    const ana = await cuenta("ana.segura");
    await cuenta("carla.rara");
    const trucho = (url) =>
      url.pathname === "/rest/v1/rpc/perfil_publico"
        ? { status: 200, body: JSON.stringify({ usuario: "carla.rara", esMio: false, creado: new Date().toISOString(), horasPublicas: false, perfilesJuego: [], jugador: { redes: { steam: "https://evil.example/x" } } }) }
        : null;
    const r = await abrir("perfil", ana, { datos: { "horas.json": { juegos: {}, pendiente: {} } }, cambios: trucho });
    try {
      await r.pagina.getByLabel("Buscar jugadores").fill("carla");
      await r.pagina.getByRole("option", { name: /@carla\.rara/ }).click();
      await r.pagina.getByRole("button", { name: "Steam" }).click();
      await r.pagina.getByRole("alert").getByText("Ese usuario no tiene un formato válido y no se abrió.").waitFor();
      assert.deepEqual(await r.abiertos(), []);
    } finally {
      await r.cerrar();
    }
  });
});

// The hosted functions `premier` and `faceit` answered by the test: each
// call is recorded with its body and the time it arrived.
function funcionesDePrueba(responder) {
  const llamadas = [];
  const cambios = (url, pedido) => {
    const m = /^\/functions\/v1\/(premier|faceit)$/.exec(url.pathname);
    if (!m || pedido.method() !== "POST") return null;
    const cuerpo = pedido.postDataJSON();
    llamadas.push({ funcion: m[1], cuerpo, cuando: Date.now() });
    const r = responder(m[1], cuerpo);
    return { status: r.status ?? 200, body: JSON.stringify(r.cuerpo) };
  };
  return { llamadas, cambios };
}

const STEAM_BETO = "76561197960287930";
const premierOk = (cuenta, rating, steam64 = STEAM_BETO) => ({ cuerpo: { version: 1, cuenta, mensaje: "", estado: "ok", rango: { rating, steam64, cuenta, consultado: new Date().toISOString() } } });
const premierSin = (cuenta, estado, mensaje) => ({ cuerpo: { version: 1, cuenta, mensaje, estado, rango: null } });
const faceitSinCuenta = (cuenta) => ({ cuerpo: { version: 2, cuenta, mensaje: "No tiene FACEIT.", estado: "sin_cuenta", rango: null, desactualizado: false, persistido: true } });

describe("Rangos de CS2", () => {
  it("Premier automático con su enlace a Leetify, manual, y no disponible con reintento; el crédito de Leetify abajo del perfil", async () => {
    const ana = await cuenta("ana.premier");
    const beto = await cuenta("beto.premier");
    const carla = await cuenta("carla.premier");
    const dario = await cuenta("dario.premier");
    const perfil = (quien, config) => sql("insert into public.perfiles_juego (usuario_id, juego, config) values ($1, 'cs2', $2)", [quien.id, JSON.stringify({ dpi: 800, sens: 1, ...config })]);
    const steam = (quien, handle) => sql("insert into public.jugadores (usuario_id, redes) values ($1, $2)", [quien.id, JSON.stringify({ steam: handle })]);
    await perfil(beto, {});
    await steam(beto, STEAM_BETO);
    await perfil(carla, { premier: 12000 });
    await steam(carla, "carla_cs");
    await perfil(dario, {});
    await steam(dario, "dario_cs");
    let darioListo = false;
    const f = funcionesDePrueba((funcion, cuerpo) => {
      const clave = { [beto.id]: `steam:${STEAM_BETO}`, [carla.id]: "steam:carla_cs", [dario.id]: "steam:dario_cs" }[cuerpo.usuario_id] ?? "";
      if (funcion === "faceit") return faceitSinCuenta(clave);
      if (cuerpo.usuario_id === beto.id) return premierOk(clave, 15234);
      if (cuerpo.usuario_id === carla.id) return premierSin(clave, "no_disponible", "Leetify no tiene datos de esta cuenta.");
      if (cuerpo.usuario_id === dario.id) return darioListo ? premierOk(clave, 8000, "76561198000000001") : { status: 502, cuerpo: { error: "Leetify no responde." } };
      return premierSin(clave, "sin_steam", "Sin Steam.");
    });
    const r = await abrir("juegos", ana, { almacen: { "perfiles-juego": JSON.stringify("cs2") }, cambios: f.cambios });
    const p = r.pagina;
    try {
      const tarjetaBeto = p.getByRole("button", { name: /Perfil de @beto\.premier/ });
      const insigniaBeto = tarjetaBeto.locator(".premier");
      await insigniaBeto.waitFor();
      assert.match(await insigniaBeto.innerText(), /^15\.234\s+Premier$/);
      assert.equal(await insigniaBeto.getAttribute("title"), "Premier obtenido de Leetify; puede reflejar la última partida que el proveedor procesó");
      // The band of 15 000-19 999.
      assert.equal(await insigniaBeto.evaluate((e) => getComputedStyle(e).color), "rgb(136, 71, 255)");
      const manual = p.getByRole("button", { name: /Perfil de @carla\.premier/ }).locator(".premier");
      await manual.getByText("Premier · manual").waitFor();
      assert.match(await manual.innerText(), /^12\.000\s+Premier · manual$/);
      await p.screenshot({ path: join(ARTEFACTOS, "juegos-cs2-premier-tarjetas.png") });
      assert.equal(await manual.getAttribute("title"), "Premier cargado manualmente");
      // The small form shows nothing while the lookup fails.
      await esperar(() => f.llamadas.some((l) => l.funcion === "premier" && l.cuerpo.usuario_id === dario.id), "la tarjeta de Darío consultó");
      assert.equal(await p.getByRole("button", { name: /Perfil de @dario\.premier/ }).locator(".premier, .premier-no").count(), 0);
      assert.deepEqual(f.llamadas.find((l) => l.cuerpo.usuario_id === beto.id).cuerpo, { usuario_id: beto.id });

      // The badge on a card opens the player's Leetify profile, not the card.
      await insigniaBeto.click();
      await esperar(async () => (await r.abiertos()).length === 1, "se abrió Leetify");
      assert.deepEqual(await r.abiertos(), [`https://leetify.com/app/profile/${STEAM_BETO}`]);
      assert.equal(await p.getByRole("button", { name: "Volver" }).count(), 0);

      // Large form, with the credit below the profile.
      await tarjetaBeto.click();
      await p.getByRole("button", { name: "Volver" }).waitFor();
      await p.locator(".juegos-figuras .premier").getByText("Premier").waitFor();
      const credito = p.getByRole("img", { name: "Data Provided by Leetify" });
      await credito.waitFor();
      await p.waitForFunction(() => {
        const i = document.querySelector('img[alt="Data Provided by Leetify"]');
        return i && i.complete && i.naturalWidth === 270 && i.naturalHeight === 115;
      });
      await credito.scrollIntoViewIfNeeded();
      await p.screenshot({ path: join(ARTEFACTOS, "juegos-cs2-perfil-credito.png") });
      await credito.click();
      await esperar(async () => (await r.abiertos()).length === 2, "se abrió el sitio de Leetify");
      assert.equal((await r.abiertos())[1], "https://leetify.com/");

      // Carla: the manual value in the large form too.
      await p.getByRole("button", { name: "Volver" }).click();
      await p.getByRole("button", { name: /Perfil de @carla\.premier/ }).click();
      await p.locator(".juegos-figuras").getByText("Premier · manual").waitFor();

      // Darío: unavailable with the function's text, then the retry works.
      await p.getByRole("button", { name: "Volver" }).click();
      await p.getByRole("button", { name: /Perfil de @dario\.premier/ }).click();
      await p.getByText("Premier no disponible").waitFor();
      await p.getByText("Leetify no responde.").waitFor();
      await p.screenshot({ path: join(ARTEFACTOS, "juegos-cs2-premier-no-disponible.png") });
      darioListo = true;
      await p.getByRole("button", { name: "Reintentar Premier" }).click();
      await p.locator(".juegos-figuras .premier").getByText("8.000").waitFor();
      assert.equal(await p.getByText("Premier no disponible").count(), 0);
      assert.deepEqual(r.errores, []);
    } finally {
      await r.cerrar();
    }
  });

  it("una tarjeta consulta Premier recién cuando se acerca a lo visible", async () => {
    const ana = await cuenta("ana.lejos");
    const jugadores = [];
    for (let i = 0; i < 24; i++) {
      const j = await cuenta(`lejos.${String(i).padStart(2, "0")}`);
      await sql("insert into public.perfiles_juego (usuario_id, juego, config) values ($1, 'cs2', '{\"dpi\": 800, \"sens\": 1}')", [j.id]);
      await sql("insert into public.jugadores (usuario_id, redes) values ($1, $2)", [j.id, JSON.stringify({ steam: `lejos_${i}` })]);
      jugadores.push(j);
    }
    // The first inserted is the oldest of these: last of them in the list.
    const [lejos] = jugadores;
    const cerca = jugadores.at(-1);
    const claves = new Map(jugadores.map((j, i) => [j.id, `steam:lejos_${i}`]));
    const f = funcionesDePrueba((funcion, cuerpo) => (funcion === "faceit" ? faceitSinCuenta("") : premierSin(claves.get(cuerpo.usuario_id) ?? "", "privado", "Perfil privado.")));
    const r = await abrir("juegos", ana, { almacen: { "perfiles-juego": JSON.stringify("cs2") }, cambios: f.cambios });
    const p = r.pagina;
    const pidio = (j) => f.llamadas.some((l) => l.funcion === "premier" && l.cuerpo.usuario_id === j.id);
    try {
      await p.getByRole("button", { name: /Perfil de @lejos\.00/ }).waitFor({ state: "attached" });
      await esperar(() => pidio(cerca), "la primera tarjeta consultó");
      await new Promise((res) => setTimeout(res, 500));
      assert.equal(pidio(lejos), false, "la tarjeta de abajo de todo no consulta todavía");
      await p.getByRole("button", { name: /Perfil de @lejos\.00/ }).scrollIntoViewIfNeeded();
      await esperar(() => pidio(lejos), "al acercarse consultó");
      assert.deepEqual(r.errores, []);
    } finally {
      await r.cerrar();
    }
  });

  it("una carga que lee el rango de FACEIT mientras se consulta no pisa el rango nuevo", async () => {
    const { admin, jugador: beto } = await adminYJugadorConFoto("admin.rango", "beto.rango", "cs2", { dpi: 800, sens: 1 }, { steam: "beto_cs" });
    await sql("insert into public.rangos_faceit (usuario_id, nickname, nivel, elo, cuenta, actualizado) values ($1, 'beto', 3, 800, 'steam:beto_cs', now())", [beto.id]);
    // Two gates the test opens: the FACEIT answer, and the rank read of the second load.
    const puerta = () => {
      let abrir;
      const p = new Promise((r) => (abrir = r));
      return { p, abrir };
    };
    const faceit = puerta();
    const lectura = puerta();
    let lecturas = 0;
    const r = await abrir("juegos", admin, {
      almacen: { "perfiles-juego": JSON.stringify("cs2") },
      cambios: async (url, pedido) => {
        if (url.pathname === "/functions/v1/faceit" && pedido.method() === "POST") {
          await faceit.p;
          return { status: 200, body: JSON.stringify({ version: 2, cuenta: "steam:beto_cs", mensaje: "", estado: "ok", rango: { nickname: "beto", cuenta: "steam:beto_cs", nivel: 9, elo: 2100 }, desactualizado: false, persistido: true }) };
        }
        if (url.pathname === "/functions/v1/premier" && pedido.method() === "POST") return { status: 200, body: JSON.stringify(premierSin("steam:beto_cs", "privado", "Privado.").cuerpo) };
        if (url.pathname === "/rest/v1/rangos_faceit" && pedido.method() === "GET" && ++lecturas === 2) await lectura.p;
        return null;
      },
    });
    const p = r.pagina;
    const nivel = () => p.locator(".juegos-figuras .faceit").getAttribute("title");
    try {
      await p.getByRole("button", { name: /Perfil de @beto\.rango/ }).click();
      assert.equal(await nivel(), "FACEIT nivel 3 · 800 ELO");
      // The lookup runs; a load starts (the photo comes off) and its rank read waits.
      await p.getByRole("button", { name: "Sacar foto" }).click();
      await esperar(() => lecturas === 2, "la segunda carga leyó los rangos");
      faceit.abrir();
      await p.locator(".juegos-figuras .faceit[title='FACEIT nivel 9 · 2100 ELO']").waitFor();
      // The row read during the lookup still says level 3: it is ignored.
      lectura.abrir();
      await esperar(async () => (await p.getByRole("button", { name: "Sacar foto" }).count()) === 0, "la carga terminó");
      await new Promise((res) => setTimeout(res, 300));
      assert.equal(await nivel(), "FACEIT nivel 9 · 2100 ELO");
      assert.deepEqual(r.errores, []);
    } finally {
      faceit.abrir();
      lectura.abrir();
      await r.cerrar();
    }
  });

  it("el crédito de Leetify cierra Mis partidas solo cuando hay una de Premier o Competitivo", async () => {
    const ana = await cuenta("ana.partidas");
    const partida = (id, fuente, titulo) => ({ id, fuente, titulo, fecha: Date.now() - 60_000, jugadores: [] });
    let r = await abrir("partidas", ana, { almacen: { "rastreo-partidas": JSON.stringify([partida("faceit-1", "faceit", "FACEIT · Mirage")]) } });
    try {
      await r.pagina.getByText("FACEIT · Mirage").waitFor();
      assert.equal(await r.pagina.getByRole("img", { name: "Data Provided by Leetify" }).count(), 0);
    } finally {
      await r.cerrar();
    }
    r = await abrir("partidas", ana, { almacen: { "rastreo-partidas": JSON.stringify([partida("faceit-1", "faceit", "FACEIT · Mirage"), partida("leetify-2", "competitivo", "Competitivo · Nuke")]) } });
    try {
      await r.pagina.getByText("Competitivo · Nuke").waitFor();
      await r.pagina.waitForFunction(() => {
        const i = document.querySelector('img[alt="Data Provided by Leetify"]');
        return i && i.complete && i.naturalWidth === 270;
      });
      await r.pagina.getByRole("img", { name: "Data Provided by Leetify" }).click();
      await esperar(async () => (await r.abiertos()).length === 1, "se abrió el sitio de Leetify");
      assert.deepEqual(await r.abiertos(), ["https://leetify.com/"]);
    } finally {
      await r.cerrar();
    }
  });

  it("las dos cajas del editor consultan 700 ms después del último cambio y rechazan la respuesta de otra cuenta", async () => {
    const ana = await cuenta("ana.cajas");
    // While `viejas` is on, the functions answer for the account asked before.
    let viejas = false;
    const f = funcionesDePrueba((funcion, cuerpo) => {
      const handle = funcion === "faceit" ? cuerpo.redes?.steam : cuerpo.steam;
      const clave = viejas ? "steam:gaben" : `steam:${String(handle).toLowerCase()}`;
      if (funcion === "faceit") return { cuerpo: { version: 2, cuenta: clave, mensaje: "", estado: "ok", rango: { nickname: "gabe", cuenta: clave, nivel: 7, elo: 1500 }, desactualizado: true, persistido: true } };
      return premierOk(clave, 21000);
    });
    const r = await abrir("juegos", ana, { almacen: { "perfiles-juego": JSON.stringify("cs2") }, respuestas: { steam_cuenta: { ok: true, valor: null } }, cambios: f.cambios });
    const p = r.pagina;
    try {
      await p.getByRole("button", { name: /Subir mi perfil/ }).click();
      await p.getByRole("button", { name: "Saltear" }).click();
      await p.getByLabel(/^DPI/).fill("800");
      await p.getByLabel(/^Sensibilidad/).fill("1");
      for (const b of ["Siguiente", "Saltear", "Saltear", "Saltear"]) await p.getByRole("button", { name: b, exact: true }).click();
      await p.getByText("Paso 6 de 9").waitFor();
      const faceit = p.getByRole("region", { name: "Rango FACEIT automático" });
      const premier = p.getByRole("region", { name: "Premier automático" });
      await faceit.getByText("Pegá tu enlace de Steam para consultar el nivel y ELO antes de publicar.").waitFor();
      await premier.getByText("Agregá tu Steam para consultar Premier.").waitFor();
      await faceit.getByText("Si falla FACEIT podés guardar el perfil y reintentar la sincronización después.").waitFor();
      await premier.getByText("Se muestra el dato disponible en Leetify. La carga manual es una alternativa independiente y no reemplaza un rating automático disponible.").waitFor();

      // A link of another site is refused in the box, without a lookup.
      const campoSteam = p.getByLabel("Cuenta de Steam");
      await campoSteam.fill("https://evil.example/id/gaben");
      await faceit.getByText("El enlace no es de Steam.").waitFor();
      await premier.getByText("El enlace no es de Steam.").waitFor();

      // Typing one key every 150 ms: one lookup of each, 700 ms after the last key.
      await campoSteam.fill("");
      await campoSteam.evaluate((e) => e.addEventListener("input", () => (window.__ultimaTecla = Date.now())));
      await campoSteam.pressSequentially("gaben", { delay: 150 });
      const ultimaTecla = await p.evaluate(() => window.__ultimaTecla);
      await faceit.getByText("gabe · Nivel 7 · 1500 ELO · Último dato guardado").waitFor();
      await premier.locator(".premier").getByText("21.000").waitFor();
      // (The list behind the editor looked up the other players' cards: not previews.)
      const vistas = () => f.llamadas.filter((l) => l.cuerpo.modo === "vista_previa");
      assert.deepEqual(vistas().map((l) => [l.funcion, l.cuerpo]).sort(), [
        ["faceit", { usuario_id: ana.id, modo: "vista_previa", redes: { steam: "gaben" } }],
        ["premier", { usuario_id: ana.id, modo: "vista_previa", steam: "gaben" }],
      ]);
      for (const l of vistas()) assert.ok(l.cuando - ultimaTecla >= 690, `${l.funcion} consultó ${l.cuando - ultimaTecla} ms después de la última tecla`);
      await p.screenshot({ path: join(ARTEFACTOS, "juegos-cs2-editor-cajas.png") });
      await premier.getByRole("link", { name: "View on Leetify" }).click();
      await esperar(async () => (await r.abiertos()).length === 1, "se abrió Leetify");
      assert.deepEqual(await r.abiertos(), [`https://leetify.com/app/profile/${STEAM_BETO}`]);

      // The account changes while the functions still answer for the old one.
      viejas = true;
      await campoSteam.fill("otro.jugador");
      await faceit.getByText("La cuenta cambió durante la consulta. Volvé a consultar el perfil actual.").waitFor();
      await premier.getByText("La cuenta de Steam cambió durante la consulta. Volvé a consultar.").waitFor();
      viejas = false;
      const antes = vistas().length;
      await faceit.getByRole("button", { name: "Volver a consultar FACEIT" }).click();
      await premier.getByRole("button", { name: "Volver a consultar Premier" }).click();
      await faceit.getByText("gabe · Nivel 7 · 1500 ELO · Último dato guardado").waitFor();
      await premier.locator(".premier").getByText("21.000").waitFor();
      assert.deepEqual(vistas().slice(antes).map((l) => [l.funcion, l.cuerpo.redes?.steam ?? l.cuerpo.steam]).sort(), [["faceit", "otro.jugador"], ["premier", "otro.jugador"]]);

      // The review step shows both boxes too.
      for (const b of ["Siguiente", "Saltear", "Saltear"]) await p.getByRole("button", { name: b, exact: true }).click();
      await p.getByText("Paso 9 de 9").waitFor();
      await p.getByRole("region", { name: "Rango FACEIT automático" }).getByText("gabe · Nivel 7 · 1500 ELO · Último dato guardado").waitFor();
      await p.getByRole("region", { name: "Premier automático" }).locator(".premier").waitFor();
      assert.deepEqual(r.errores, []);
    } finally {
      await r.cerrar();
    }
  });
});
