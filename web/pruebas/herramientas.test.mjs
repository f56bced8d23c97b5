// "Limpieza y tests" in Chromium on the fake host (answers shaped as the
// backend's), the speed test against a loopback double of its service.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { ARTEFACTOS } from "./pagina.mjs";
import { abrirEn, mal, ok } from "./ir-a.mjs";
import { abrirDobleVelocidad } from "./velocidad-doble.mjs";

const RAM = ok({ usadaMb: 8192, esperaMb: 4096, libreMb: 4096, totalMb: 16384, limpiezas: 2, haceSegundos: 130, config: { activo: true, umbralLibreMb: 1024, umbralEsperaMb: 1024, topeEsperaPct: 50 } });
const herramienta = (pagina, nombre) => pagina.getByRole("region", { name: nombre });
// The page reaches the double under an https name through the browser's
// request routing (Chromium keeps pages of a public origin from calling
// loopback addresses directly); every request still goes to the double.
const SERVICIO = "https://velocidad.prueba";
async function rutaAlDoble(pagina, direccion) {
  await pagina.route(`${SERVICIO}/**`, async (ruta) => {
    const pedido = ruta.request();
    try {
      const r = await ruta.fetch({ url: pedido.url().replace(SERVICIO, direccion), maxRedirects: 0 });
      await ruta.fulfill({ response: r });
    } catch {
      await ruta.abort("connectionrefused").catch(() => {});
    }
  });
}
const elegir = (pagina, nombre) => pagina.getByRole("navigation", { name: "Herramientas" }).getByRole("button", { name: nombre }).click();

describe("limpieza y tests", () => {
  let doble;
  before(async () => {
    doble = await abrirDobleVelocidad();
  });
  after(async () => {
    await doble?.cerrar();
  });

  it("la RAM: cifras, nivel Equilibrado, liberar y cambiar de nivel manda la configuración entera", async () => {
    const { pagina, llamadas, errores, cerrar } = await abrirEn("herramientas", {
      respuestas: { ram_estado: RAM, ram_limpiar: ok({ liberadosMb: 1536 }), ram_configurar: ok(null) },
    });
    const h = herramienta(pagina, "Limpiador de RAM");
    await h.getByText("2 limpiezas desde que abriste la app · la última hace 2 min").waitFor();
    await h.getByText("Se libera sola cuando quedan menos de 1,0 GB libres y hay al menos 1,0 GB en espera, o cuando lo que está en espera pasa de 8,0 GB.").waitFor();
    assert.equal(await h.getByRole("button", { name: "Equilibrado" }).getAttribute("aria-pressed"), "true");
    mkdirSync(ARTEFACTOS, { recursive: true });
    await pagina.screenshot({ path: join(ARTEFACTOS, "herramientas-ram.png") });
    await h.getByRole("button", { name: "Liberar 4,0 GB" }).click();
    await h.getByText("Quedaron 1,5 GB más libres.").waitFor();
    await h.getByRole("button", { name: "Agresivo" }).click();
    await h.getByText("Se libera sola cuando quedan menos de 2,0 GB libres y hay al menos 0,5 GB en espera, o cuando lo que está en espera pasa de 4,0 GB.").waitFor();
    assert.deepEqual((await llamadas("ram_configurar")).at(-1).args, { config: { activo: true, umbralLibreMb: 2048, umbralEsperaMb: 512, topeEsperaPct: 25 } });
    // It keeps polling while open.
    await pagina.waitForFunction(() => window.__falso.llamadas.filter((l) => l.comando === "ram_estado").length >= 2, null, { timeout: 5000 });
    assert.deepEqual(errores, []);
    await cerrar();
  });

  it("archivos residuales: tamaños, limpiar pregunta y borra lo tildado; sin nada tildado no se puede", async () => {
    const { pagina, llamadas, cerrar } = await abrirEn("herramientas", {
      respuestas: {
        ram_estado: RAM,
        limpieza_auto_estado: ok({ config: { activo: false, cadaDias: 7, ids: ["temp", "shaders"], ultima: null, ultimoLiberado: 0 }, proxima: null, ahora: Date.now() }),
        limpieza_analizar: ok([{ id: "temp", bytes: 300 * 1024 * 1024, archivos: 10 }, { id: "shaders", bytes: 0, archivos: 0 }, { id: "update", bytes: 1024 ** 3, archivos: 4 }]),
        limpieza_borrar: ok({ liberado: 200 * 1024 * 1024 }),
        limpieza_auto_configurar: ok({ config: { activo: false, cadaDias: 7, ids: ["temp"], ultima: null, ultimoLiberado: 0 }, proxima: null, ahora: Date.now() }),
      },
    });
    await elegir(pagina, "Archivos residuales");
    const h = herramienta(pagina, "Archivos residuales");
    await h.getByRole("button", { name: "Limpiar 300 MB" }).waitFor();
    await h.getByText("Limpia solo las categorías tildadas arriba. La papelera nunca se vacía sola.").waitFor();
    await h.getByRole("checkbox", { name: "Caché de shaders" }).click();
    assert.deepEqual((await llamadas("limpieza_auto_configurar")).at(-1).args, { activo: false, cadaDias: 7, ids: ["temp"] });
    await h.getByRole("button", { name: "Limpiar 300 MB" }).click();
    const d = pagina.getByRole("dialog", { name: "Borrar archivos residuales" });
    await d.getByText("Se van a borrar unos 300 MB. No van a la papelera: no se pueden recuperar. Son archivos que Windows y los programas ya no necesitan.").waitFor();
    await d.getByRole("button", { name: "Borrar" }).click();
    await h.getByText("Se liberaron 200 MB. Lo que quedó está en uso o es de la última hora.").waitFor();
    assert.deepEqual((await llamadas("limpieza_borrar"))[0].args, { ids: ["temp"] });
    await h.getByRole("checkbox", { name: "Archivos temporales" }).click();
    assert.equal(await h.getByRole("button", { name: "Limpiar 0 KB" }).isDisabled(), true);
    await cerrar();
  });

  it("la prueba de velocidad mide contra el servicio configurado, con ping sin caché, bajada y subida", async () => {
    const { pagina, errores, cerrar } = await abrirEn("herramientas", {
      respuestas: { ram_estado: RAM },
      almacen: { "servicios-externos": JSON.stringify({ velocidad: SERVICIO }) },
    });
    await rutaAlDoble(pagina, doble.direccion);
    await elegir(pagina, "Velocidad de internet");
    const h = herramienta(pagina, "Velocidad de internet");
    await h.getByText("Usa los servidores de Cloudflare. Gasta unos 100 a 500 MB de datos.").waitFor();
    await h.getByRole("button", { name: "Probar la velocidad" }).click();
    // Each phase lasts 8 s; the routed bodies cross the browser's protocol,
    // which on a busy machine adds its own time.
    await h.getByText("Midiendo la bajada…").waitFor({ timeout: 20000 });
    const esperarOContar = (l) => l.waitFor({ timeout: 40000 }).catch(async (e) => assert.fail(`${e.message}\nEn la página: ${await h.innerText()}`));
    await esperarOContar(h.getByText("Midiendo la subida…"));
    await esperarOContar(h.getByRole("button", { name: "Volver a probar" }));
    const cifra = async (t) => (await h.locator(".cifra", { hasText: t }).locator("strong").textContent()).trim();
    assert.match(await cifra("Ping"), /^\d+ ms$/);
    const bajada = await cifra("Bajada");
    const subida = await cifra("Subida");
    assert.match(bajada, /^[\d.,]+ Mbps$/);
    assert.match(subida, /^[\d.,]+ Mbps$/);
    assert.ok(parseFloat(bajada.replace(/\./g, "").replace(",", ".")) > 0, bajada);
    assert.ok(parseFloat(subida.replace(/\./g, "").replace(",", ".")) > 0, subida);
    const pings = doble.pedidos.filter((p) => p.ruta === "/__down" && p.consulta.startsWith("?bytes=0&"));
    assert.equal(pings.length, 8);
    assert.equal(new Set(pings.map((p) => p.consulta)).size, 8);
    assert.ok(doble.pedidos.filter((p) => p.consulta.startsWith("?bytes=25000000")).length >= 4);
    assert.ok(doble.pedidos.filter((p) => p.metodo === "POST" && p.ruta === "/__up").length >= 4);
    await pagina.screenshot({ path: join(ARTEFACTOS, "herramientas-velocidad.png") });
    assert.deepEqual(errores, []);
    await cerrar();
  });

  it("la prueba de velocidad: cancelar no es una falla; un servicio caído sí, con su texto", async () => {
    const { pagina, cerrar } = await abrirEn("herramientas", {
      respuestas: { ram_estado: RAM },
      almacen: { "servicios-externos": JSON.stringify({ velocidad: SERVICIO }) },
    });
    await rutaAlDoble(pagina, doble.direccion);
    await elegir(pagina, "Velocidad de internet");
    const h = herramienta(pagina, "Velocidad de internet");
    await h.getByRole("button", { name: "Probar la velocidad" }).click();
    await h.getByText("Midiendo la bajada…").waitFor({ timeout: 20000 });
    await h.getByRole("button", { name: "Cancelar" }).click();
    await h.getByRole("button", { name: "Probar la velocidad" }).waitFor();
    assert.equal(await h.getByRole("alert").count(), 0);
    // A service that is not there (the double's port, closed).
    await pagina.unroute(`${SERVICIO}/**`);
    await rutaAlDoble(pagina, "http://127.0.0.1:9");
    await h.getByRole("button", { name: "Probar la velocidad" }).click();
    await h.getByRole("alert").getByText(/^No se pudo completar la prueba: /).waitFor({ timeout: 10000 });
    // Without a setting there is no test.
    await pagina.evaluate(() => localStorage.removeItem("servicios-externos"));
    await h.getByRole("button", { name: "Probar la velocidad" }).click();
    await h.getByRole("alert").getByText("No hay un servicio de prueba de velocidad configurado en esta versión.").waitFor();
    await cerrar();
  });

  it("las fallas de los comandos se ven como vienen y Reparar Windows sigue con el paso siguiente", async () => {
    const NO = mal("Esta función todavía no está disponible en esta versión.");
    const { pagina, llamadas, cerrar } = await abrirEn("herramientas", {
      respuestas: { ram_estado: NO, latencia_medir: NO, bateria: ok({ hay: false }), reparar_windows: NO, dns_probar: NO },
    });
    await herramienta(pagina, "Limpiador de RAM").getByRole("alert").getByText("Esta función todavía no está disponible en esta versión.").waitFor();
    await elegir(pagina, "Latencia a juegos");
    await herramienta(pagina, "Latencia a juegos").getByRole("button", { name: "Medir latencia" }).click();
    await herramienta(pagina, "Latencia a juegos").getByRole("alert").getByText("Esta función todavía no está disponible en esta versión.").waitFor();
    await elegir(pagina, "Salud de la batería");
    await pagina.getByText("Esta PC no tiene batería. Esta herramienta es para notebooks.").waitFor();
    await elegir(pagina, "Reparar Windows");
    const h = herramienta(pagina, "Reparar Windows");
    await h.getByRole("button", { name: "Reparar Windows" }).click();
    await h.locator('[data-paso="sfc"]').getByText("Error").waitFor();
    assert.deepEqual((await llamadas("reparar_windows")).map((l) => l.args.paso), ["dism", "sfc"]);
    assert.equal(await h.locator('[data-paso="dism"]').getByText("Esta función todavía no está disponible en esta versión.").count(), 1);
    await cerrar();
  });

  it("latencia por grupo, DNS más rápido y el test de mouse y de teclado", async () => {
    const { pagina, llamadas, cerrar } = await abrirEn("herramientas", {
      respuestas: {
        ram_estado: RAM,
        latencia_medir: ok([
          { grupo: "Valve", nombre: "Buenos Aires", ms: 25, jitter: 2, perdidos: 0, intentos: 5 },
          { grupo: "Valve", nombre: "Santiago", ms: 61.4, jitter: 3.2, perdidos: 1, intentos: 5 },
          { grupo: "Riot", nombre: "Miami", ms: null, jitter: 0, perdidos: 5, intentos: 5 },
        ]),
        dns_probar: ok({ resultados: [{ nombre: "Tu DNS actual", servidores: [], ms: 5, actual: true }, { nombre: "Cloudflare", servidores: ["1.1.1.1", "1.0.0.1"], ms: 12, actual: false }, { nombre: "Google", servidores: ["8.8.8.8"], ms: 20, actual: false }, { nombre: "Quad9", servidores: ["9.9.9.9"], ms: null, actual: false }], automatico: false }),
        dns_usar: ok(null),
      },
    });
    await elegir(pagina, "Latencia a juegos");
    let h = herramienta(pagina, "Latencia a juegos");
    await h.getByRole("button", { name: "Medir latencia" }).click();
    await h.getByRole("region", { name: "Valve" }).getByText("61 ms").waitFor();
    await h.getByText("variación 3 ms · 1/5 perdidos").waitFor();
    await h.getByRole("region", { name: "Riot" }).getByText("Sin respuesta").waitFor();
    await h.getByRole("button", { name: "Volver a medir" }).waitFor();

    await elegir(pagina, "DNS más rápido");
    h = herramienta(pagina, "DNS más rápido");
    await h.getByRole("button", { name: "Probar los DNS" }).click();
    await h.getByText("No responde").waitFor();
    await h.getByRole("button", { name: "Usar (el más rápido)" }).click();
    await h.getByText("Listo: ahora usás el DNS de Cloudflare. Se puede deshacer desde Restauración.").waitFor();
    assert.deepEqual((await llamadas("dns_usar"))[0].args, { servidores: ["1.1.1.1", "1.0.0.1"], nombre: "Cloudflare" });
    await h.getByRole("button", { name: "Volver al del router" }).click();
    await h.getByText("Listo: volviste al DNS del router.").waitFor();
    assert.deepEqual((await llamadas("dns_usar"))[1].args, { servidores: [], nombre: "router" });

    await elegir(pagina, "Test de mouse");
    const area = pagina.locator('[data-prueba="mouse"]');
    const caja = await area.boundingBox();
    for (let i = 0; i < 40; i++) await pagina.mouse.move(caja.x + 10 + i * 3, caja.y + 20 + (i % 7) * 5);
    await pagina.getByText(/^Tu mouse está configurado en \d+ Hz$/).waitFor();

    await elegir(pagina, "Test de teclado");
    h = herramienta(pagina, "Test de teclado");
    await h.getByText(/^0 de \d+$/).waitFor();
    await pagina.keyboard.down("KeyA");
    await pagina.keyboard.down("KeyS");
    await pagina.keyboard.up("KeyS");
    await pagina.keyboard.up("KeyA");
    await pagina.keyboard.press("F5");
    await h.getByText(/^3 de \d+$/).waitFor();
    assert.equal(await h.locator(".cifra", { hasText: "Juntas al mismo tiempo" }).locator("strong").textContent(), "2");
    assert.equal(await h.locator(".cifra", { hasText: "Última" }).locator("strong").textContent(), "F5");
    assert.equal(await h.locator('[data-tecla="KeyA"]').getAttribute("class"), "tecla probada");
    await cerrar();
  });
});
