// The built interface in Debian's Chromium, served from the build output
// through Playwright routes, with a fake window host behind the bridge:
// shared by the browser test files.
// LUMO_WEB_SALIDA: the web build; LUMO_ARTEFACTOS: where screenshots go.
import { after, before } from "node:test";
import assert from "node:assert/strict";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { inflateSync } from "node:zlib";
import { chromium } from "playwright-core";
import { arrancarBackendReal } from "./backend-real.mjs";
import { CLAVE_SESION, rutaBackendConNombre, sesionGuardada } from "./sesion.mjs";
import { chromiumEnPath, exigirInterfaz, ORIGEN, servirArchivo } from "./interfaz.mjs";

export const ARTEFACTOS = resolve(process.env.LUMO_ARTEFACTOS ?? join(tmpdir(), "lumo-web-artefactos"));


// Whether an 8-bit RGBA PNG is fully transparent black. Row filters are
// invertible and map an all-zero image to all-zero bytes, so it is enough
// that every byte but each row's filter byte is zero.
export function pngTransparente(png) {
  let o = 8;
  let ancho = 0;
  const datos = [];
  while (o < png.length) {
    const largo = png.readUInt32BE(o);
    const tipo = png.toString("ascii", o + 4, o + 8);
    const cuerpo = png.subarray(o + 8, o + 8 + largo);
    if (tipo === "IHDR") {
      ancho = cuerpo.readUInt32BE(0);
      assert.deepEqual([cuerpo[8], cuerpo[9]], [8, 6], "se esperaba un PNG RGBA de 8 bits");
    }
    if (tipo === "IDAT") datos.push(cuerpo);
    o += 12 + largo;
  }
  const crudo = inflateSync(Buffer.concat(datos));
  const fila = 1 + ancho * 4;
  for (let i = 0; i < crudo.length; i++) if (i % fila !== 0 && crudo[i] !== 0) return false;
  return crudo.length > 0;
}

let navegador;

before(async () => {
  exigirInterfaz();
  navegador = await chromium.launch({ executablePath: chromiumEnPath() });
});

after(async () => {
  await navegador?.close();
});

// Serves the build like the host does: unknown paths get /index.html.
async function servirInterfaz(pagina, pedidos = [], tipos = []) {
  await pagina.route(`${ORIGEN}/**`, (ruta) => {
    const url = new URL(ruta.request().url());
    pedidos.push(url.pathname);
    tipos.push([url.pathname, ruta.request().resourceType()]);
    return servirArchivo(ruta);
  });
}

// `respuestas`: command → {ok, valor} or a function of args; `demorados`
// holds commands whose answer waits until the test releases it.
// `seccion`: "configuracion" goes there through the account menu, as a
// user does; null stays on the page the shell opens with.
// The main window starts signed in (a stored session, the gate's profile
// read answered with `nombreCuenta`; null: that read fails), so the tests
// reach the pages behind the access gate.
// The first-steps assistant opens over everything for a new user; the tests
// start with it finished unless they set it themselves.
export const ASISTENTE_TERMINADO = JSON.stringify({ terminado: true, abierto: false });

export async function abrirPagina({ ventana = "main", respuestas = {}, almacen = {}, sinModulePreload = false, dirDatos, seccion = "configuracion", nombreCuenta = "prueba" } = {}) {
  almacen = { [CLAVE_SESION]: sesionGuardada(), "primeros-pasos": ASISTENTE_TERMINADO, ...almacen };
  const contexto = await navegador.newContext({ viewport: { width: 1100, height: 900 } });
  const pagina = await contexto.newPage();
  const pedidos = [];
  const tipos = [];
  const errores = [];
  pagina.on("pageerror", (e) => errores.push(e));
  await servirInterfaz(pagina, pedidos, tipos);
  await rutaBackendConNombre(pagina, nombreCuenta);
  if (sinModulePreload) {
    // An engine without module preloading, as far as scripts can tell.
    await pagina.addInitScript(() => {
      const supports = DOMTokenList.prototype.supports;
      DOMTokenList.prototype.supports = function (t) {
        return t === "modulepreload" ? false : supports.call(this, t);
      };
    });
  }
  await pagina.addInitScript(
    ({ ventana, respuestas, almacen, dirDatos }) => {
      for (const [k, v] of Object.entries(almacen)) localStorage.setItem(k, v);
      window.__LUMO__ = dirDatos ? { ventana, version: "0.1.0", dirDatos } : { ventana, version: "0.1.0" };
      const falso = { llamadas: [], mensajes: [], respuestas, demorados: {} };
      window.__falso = falso;
      falso.soltar = (comando) => {
        for (const f of falso.demorados[comando] ?? []) f();
        delete falso.demorados[comando];
      };
      window.webkit = {
        messageHandlers: {
          lumo: {
            postMessage(texto) {
              const m = JSON.parse(texto);
              falso.mensajes.push(m);
              // "abrir" is answered like a command, under the name "abrir".
              if (m.tipo === "abrir") {
                const r = falso.respuestas.abrir ?? { ok: true, valor: null };
                setTimeout(() => window.__lumoPuente.responder(m.id, r.ok, r.valor), 0);
                return;
              }
              if (m.tipo !== "invocar") return;
              falso.llamadas.push({ comando: m.comando, args: m.args });
              const r = falso.respuestas[m.comando] ?? { ok: true, valor: null };
              const contestar = () => window.__lumoPuente.responder(m.id, r.ok, r.valor);
              if (r.demorar) (falso.demorados[m.comando] ??= []).push(contestar);
              else setTimeout(contestar, 0);
            },
          },
        },
      };
    },
    { ventana, respuestas, almacen, dirDatos },
  );
  await pagina.goto(`${ORIGEN}/`);
  if (ventana === "main" && seccion === "configuracion") {
    await pagina.locator(".cuenta-boton").click();
    await pagina.getByRole("menuitem", { name: "Configuración" }).click();
    await pagina.getByRole("heading", { name: "Configuración", level: 1 }).waitFor();
  }
  const llamadas = (comando) => pagina.evaluate((c) => window.__falso.llamadas.filter((l) => !c || l.comando === c), comando);
  return { pagina, pedidos, tipos, errores, llamadas, cerrar: () => contexto.close() };
}

// The same interface with the program's real command table over the
// simulated Windows behind the bridge (backend-real.mjs). `respuestas` still
// answers the commands it names, as the fake host does, so that a test can
// make one command fail while the rest stay real. `seccion`: the page the
// shell opens with (through "La última que usé"); null: Inicio. `estado`,
// `datos`, `local`: the simulated Windows and the data folders' files before
// start. `rutaBackend(pagina)`: the test's own routes for the hosted backend
// (default: only the gate's profile read). The window is the program's main
// window size.
export async function abrirPaginaReal({ seccion = null, respuestas = {}, almacen = {}, estado, datos, local, nombreCuenta = "prueba", rutaBackend } = {}) {
  const backend = await arrancarBackendReal({ estado, datos, local });
  if (seccion) {
    const prefs = { ...(almacen.preferencias ? JSON.parse(almacen.preferencias) : {}), abrirEn: "ultima" };
    almacen = { ...almacen, preferencias: JSON.stringify(prefs), "ultima-seccion": seccion };
  }
  almacen = { [CLAVE_SESION]: sesionGuardada(), "primeros-pasos": ASISTENTE_TERMINADO, ...almacen };
  const contexto = await navegador.newContext({ viewport: { width: 1180, height: 760 } });
  const pagina = await contexto.newPage();
  const errores = [];
  pagina.on("pageerror", (e) => errores.push(e));
  await servirInterfaz(pagina);
  if (rutaBackend) await rutaBackend(pagina);
  else await rutaBackendConNombre(pagina, nombreCuenta);
  await pagina.exposeFunction("__lumoReal", (comando, args) => backend.pedir(comando, args));
  backend.alEvento((nombre, payload, ventana) => {
    if (ventana && ventana !== "main") return;
    pagina.evaluate(([n, p]) => window.__lumoPuente?.evento(n, p), [nombre, payload]).catch(() => {});
  });
  await pagina.addInitScript(
    ({ respuestas, almacen }) => {
      for (const [k, v] of Object.entries(almacen)) localStorage.setItem(k, v);
      window.__LUMO__ = { ventana: "main", version: "0.1.0" };
      const falso = { llamadas: [], abiertos: [], respuestas };
      window.__falso = falso;
      const responder = (id, r) => setTimeout(() => window.__lumoPuente.responder(id, r.ok, r.valor), 0);
      window.webkit = {
        messageHandlers: {
          lumo: {
            postMessage(texto) {
              const m = JSON.parse(texto);
              if (m.tipo === "abrir") {
                falso.abiertos.push(m.destino);
                responder(m.id, falso.respuestas.abrir ?? { ok: true, valor: null });
              } else if (m.tipo === "emitir" && m.ventana === "main") {
                setTimeout(() => window.__lumoPuente.evento(m.evento, m.payload), 0);
              } else if (m.tipo === "invocar") {
                falso.llamadas.push({ comando: m.comando, args: m.args });
                const fija = falso.respuestas[m.comando];
                if (fija) responder(m.id, fija);
                else window.__lumoReal(m.comando, m.args).then((r) => responder(m.id, r));
              }
            },
          },
        },
      };
    },
    { respuestas, almacen },
  );
  await pagina.goto(`${ORIGEN}/`);
  const llamadas = (comando) => pagina.evaluate((c) => window.__falso.llamadas.filter((l) => !c || l.comando === c), comando);
  const abiertos = () => pagina.evaluate(() => window.__falso.abiertos);
  return {
    pagina,
    errores,
    llamadas,
    abiertos,
    backend,
    async cerrar() {
      await contexto.close();
      await backend.cerrar();
    },
  };
}

export const BASE = {
  config_leer: { ok: true, valor: { cerrarABandeja: true } },
  inicio_windows_estado: { ok: true, valor: { activo: false, minimizada: false, exe: "" } },
  inicio_windows_configurar: { ok: true, valor: { ok: true } },
};

