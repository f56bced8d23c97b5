// The tweak, service, network and review pages against the program's real
// commands over the simulated Windows; each one's main path and its failure
// path.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { abrirPaginaReal } from "./pagina.mjs";
import { SERVICIOS, conServicios, reg, valorReg } from "./simulado.mjs";

const fila = (pagina, atributo, id) => pagina.locator(`[data-${atributo}="${id}"]`);

// Polls until `f` answers true (the view changes at once; the backend's
// write lands a moment later).
async function esperar(f, texto, tope = 20_000) {
  const fin = Date.now() + tope;
  while (!(await f())) {
    if (Date.now() > fin) assert.fail(texto);
    await new Promise((r) => setTimeout(r, 100));
  }
}
const start = (backend, nombre) => valorReg(backend.estado(), SERVICIOS + nombre, "Start")?.valor;

describe("Ajustes", () => {
  it("lee el estado real, prende un ajuste, lo deja en el historial y lo muestra prendido", async () => {
    const { pagina, backend, errores, cerrar } = await abrirPaginaReal({ seccion: "ajustes", estado: {} });
    try {
      const menus = fila(pagina, "ajuste", "menus");
      await menus.getByLabel("Estado de Menús rápidos").filter({ hasNotText: "Leyendo…" }).waitFor();
      const antes = await menus.getByLabel("Estado de Menús rápidos").innerText();
      assert.notEqual(antes.trim(), "Menús rápidos");
      await menus.getByRole("switch", { name: "Menús rápidos" }).click();
      await menus.getByLabel("Estado de Menús rápidos").filter({ hasText: "Menús rápidos" }).waitFor();
      assert.equal(await menus.getByRole("switch", { name: "Menús rápidos" }).getAttribute("aria-checked"), "true");
      await esperar(async () => (await backend.pedir("historial_listar")).valor.length === 1, "el cambio no quedó en el historial");
      assert.equal((await backend.pedir("historial_listar")).valor[0].tipo, "ajustes");
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });

  it("Custom Value fuera de rango muestra el aviso y no manda nada", async () => {
    const { pagina, llamadas, cerrar } = await abrirPaginaReal({ seccion: "ajustes", estado: {} });
    try {
      const f = fila(pagina, "ajuste", "foreground");
      await f.getByLabel("Prioridad del primer plano", { exact: true }).selectOption("custom");
      for (const v of ["64", "3a", ""]) {
        await f.getByLabel("Valor personalizado (0 a 63)").fill(v);
        await f.getByRole("button", { name: "Aplicar" }).click();
        await pagina.getByRole("alert").filter({ hasText: "Custom Value debe ser un entero decimal entre 0 y 63." }).waitFor();
      }
      assert.deepEqual(await llamadas("ajustes_aplicar"), []);
    } finally {
      await cerrar();
    }
  });

  it("pantalla completa: elige el ejecutable del juego, lee su estado y lo aplica; cancelar o un archivo que no existe no cambian nada", async () => {
    const carpeta = mkdtempSync(join(tmpdir(), "lumo-juego-"));
    const exe = join(carpeta, "juego.exe");
    writeFileSync(exe, "MZ");
    const CAPAS = "HKCU\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";
    const { pagina, backend, llamadas, errores, cerrar } = await abrirPaginaReal({ seccion: "ajustes", estado: {} });
    try {
      const f = fila(pagina, "ajuste", "fullscreen");
      const estado = f.getByLabel("Estado de Optimizaciones de pantalla completa");
      await estado.filter({ hasText: "Elegí un juego" }).waitFor();
      assert.equal(await f.getByRole("switch").isDisabled(), true);

      // Cancelled: nothing read, nothing chosen.
      backend.responderDialogo(null);
      await f.getByRole("button", { name: "Elegir juego" }).click();
      await pagina.waitForFunction(() => window.__falso.llamadas.some((l) => l.comando === "archivo_elegir_abrir"));
      assert.deepEqual(await llamadas("ajustes_juego_estado"), []);
      await estado.filter({ hasText: "Elegí un juego" }).waitFor();

      backend.responderDialogo(exe);
      await f.getByRole("button", { name: "Elegir juego" }).click();
      await f.getByText("juego.exe", { exact: true }).waitFor();
      await estado.filter({ hasText: "Otro valor" }).waitFor();
      assert.ok(backend.host.some((h) => h.host === "elegir_abrir" && h.datos.filtro === "Ejecutable del juego" && h.datos.extension === "exe"));
      await f.getByRole("switch").click();
      await estado.filter({ hasText: "Optimizaciones desactivadas" }).waitFor();
      assert.deepEqual((await llamadas("ajustes_aplicar")).map((l) => [l.args.id, l.args.valor, l.args.ejecutable]), [["fullscreen", "1", exe]]);
      assert.equal(valorReg(backend.estado(), CAPAS, exe)?.valor, "~ DISABLEDXMAXIMIZEDWINDOWEDMODE");
      await esperar(async () => (await backend.pedir("historial_listar")).valor.length === 1, "el cambio no quedó en el historial");

      // A game that is gone: its failure under the tweak, the switch off limits.
      rmSync(exe);
      const otro = join(carpeta, "otro.exe");
      backend.responderDialogo(otro);
      await f.getByRole("button", { name: "Cambiar" }).click();
      await f.getByText("otro.exe", { exact: true }).waitFor();
      await f.getByText("Elegí un ejecutable .exe existente con una ruta absoluta.").waitFor();
      await estado.filter({ hasText: "No disponible" }).waitFor();
      assert.equal(await f.getByRole("switch").isDisabled(), true);
      assert.equal((await llamadas("ajustes_aplicar")).length, 1);
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
      rmSync(carpeta, { recursive: true, force: true });
    }
  });

  it("sin permisos de administrador los interruptores no se pueden tocar, y un fallo del estado se muestra", async () => {
    const { pagina, cerrar } = await abrirPaginaReal({
      seccion: "ajustes",
      estado: { admin: false },
      respuestas: { ajustes_estado: { ok: false, valor: "No se pudo leer la configuración de Windows." } },
    });
    try {
      await pagina.getByText("Abrí Ombrevale Lumo como administrador para poder cambiar estos ajustes.").waitFor();
      await pagina.getByRole("alert").filter({ hasText: "No se pudo leer la configuración de Windows." }).waitFor();
      assert.equal(await fila(pagina, "ajuste", "menus").getByRole("switch").isDisabled(), true);
      assert.equal((await fila(pagina, "ajuste", "menus").getByLabel("Estado de Menús rápidos").innerText()).trim(), "No disponible");
    } finally {
      await cerrar();
    }
  });
});

describe("Servicios", () => {
  const maquina = () => conServicios({}, { DiagTrack: { start: 2 }, XblAuthManager: { start: 3 }, MapsBroker: { start: 2, delayed: true } });

  it("apaga un servicio, muestra los estados de cada uno y uno que falta no se puede tocar", async () => {
    const { pagina, backend, cerrar } = await abrirPaginaReal({ seccion: "servicios", estado: maquina() });
    try {
      const diag = fila(pagina, "servicio", "DiagTrack");
      await diag.getByText("Automático", { exact: true }).waitFor();
      await fila(pagina, "servicio", "MapsBroker").getByText("Automático (demorado)").waitFor();
      await fila(pagina, "servicio", "XblAuthManager").getByText("Manual", { exact: true }).waitFor();
      const falta = fila(pagina, "servicio", "RetailDemo");
      await falta.getByText("Tu PC no lo tiene").waitFor();
      assert.equal(await falta.getByRole("switch").isDisabled(), true);
      await diag.getByRole("switch", { name: "Telemetría de Windows" }).click();
      await diag.getByText("Apagado").waitFor();
      await esperar(() => start(backend, "DiagTrack") === 4, "DiagTrack no quedó apagado en Windows");
      // The history entry is written once the script answered.
      await esperar(async () => (await backend.pedir("historial_listar")).valor[0]?.descripcion === "Apagaste el servicio Telemetría de Windows", "el cambio no quedó en el historial");
      // Back to how Windows ships it.
      await diag.getByRole("switch", { name: "Telemetría de Windows" }).click();
      await diag.getByText("Automático", { exact: true }).waitFor();
      await esperar(() => start(backend, "DiagTrack") === 2, "DiagTrack no volvió a automático");
    } finally {
      await cerrar();
    }
  });

  it("el modo Gamer apaga en una sola llamada lo que existe y deja los de Xbox cuando hay juegos de Xbox", async () => {
    const estado = { ...maquina(), archivos: ["C:\\XboxGames"] };
    const { pagina, backend, llamadas, cerrar } = await abrirPaginaReal({ seccion: "servicios", estado });
    try {
      await fila(pagina, "servicio", "XblAuthManager").getByText("Lo usan tus juegos de Xbox / Game Pass").waitFor();
      await pagina.getByText("Encontramos juegos de Xbox o Game Pass: sus servicios quedan prendidos para que sigan abriendo.").waitFor();
      await pagina.getByRole("button", { name: "Modo Gamer" }).click();
      const dialogo = pagina.getByRole("dialog", { name: "Modo Gamer" });
      await dialogo.getByText("Se van a apagar 2 servicios: Telemetría de Windows, Mapas descargados. Se puede deshacer desde Restauración.").waitFor();
      await dialogo.getByRole("button", { name: "Apagar" }).click();
      await pagina.getByText("Listo: se apagaron 2 servicios.").waitFor();
      const envios = await llamadas("servicios_aplicar");
      assert.equal(envios.length, 1);
      assert.equal(envios[0].args.descripcion, "Aplicaste el modo Gamer en Servicios (2)");
      assert.equal(valorReg(backend.estado(), SERVICIOS + "XblAuthManager", "Start").valor, 3);
      assert.equal(valorReg(backend.estado(), SERVICIOS + "MapsBroker", "Start").valor, 4);
    } finally {
      await cerrar();
    }
  });

  it("un fallo al aplicar se muestra y la vista vuelve a lo que dice Windows", async () => {
    const { pagina, cerrar } = await abrirPaginaReal({ seccion: "servicios", estado: maquina(), respuestas: { servicios_aplicar: { ok: false, valor: "Abrí la aplicación como administrador." } } });
    try {
      const diag = fila(pagina, "servicio", "DiagTrack");
      await diag.getByText("Automático", { exact: true }).waitFor();
      await diag.getByRole("switch").click();
      await pagina.getByRole("alert").filter({ hasText: "Abrí la aplicación como administrador." }).waitFor();
      await diag.getByText("Automático", { exact: true }).waitFor();
    } finally {
      await cerrar();
    }
  });
});

describe("Internet", () => {
  // One physical adapter whose energy-efficient Ethernet is on.
  const maquina = () => ({ adaptadores: [{ nombre: "Ethernet", indice: 4, guid: "{6f1c2a3b-0000-4000-8000-000000000001}", fisico: true, propiedades: { "*EEE": { valor: "1" } } }] });

  it("optimiza un ajuste y el estado real lo muestra; al cancelar el aviso de la placa no cambia nada", async () => {
    const { pagina, backend, llamadas, cerrar } = await abrirPaginaReal({ seccion: "red", estado: maquina() });
    try {
      const udp = fila(pagina, "red", "udp");
      await udp.getByLabel("Estado de Envío rápido de UDP").filter({ hasText: "Como Windows" }).waitFor();
      await udp.getByRole("switch", { name: "Envío rápido de UDP" }).click();
      await udp.getByLabel("Estado de Envío rápido de UDP").filter({ hasText: "Optimizado" }).waitFor();
      await esperar(async () => (await backend.pedir("historial_listar")).valor.length === 1, "el cambio no quedó en el historial");
      const eee = fila(pagina, "red", "eee");
      await eee.getByLabel("Estado de Ethernet de bajo consumo (EEE)").filter({ hasText: "Como Windows" }).waitFor();
      await eee.getByRole("switch").click();
      const aviso = pagina.getByRole("dialog", { name: "Se va a reiniciar la placa de red" });
      await aviso.getByText(/la conexión a internet se corta unos segundos/).waitFor();
      await aviso.getByRole("button", { name: "Cancelar" }).click();
      assert.equal(await eee.getByRole("switch").getAttribute("aria-checked"), "false");
      assert.deepEqual((await llamadas("red_aplicar")).map((l) => l.args.id), ["udp"]);
    } finally {
      await cerrar();
    }
  });

  it("un fallo al leer se muestra", async () => {
    const { pagina, cerrar } = await abrirPaginaReal({ seccion: "red", respuestas: { red_estado: { ok: false, valor: "No se pudo leer la red." } } });
    try {
      await pagina.getByRole("alert").filter({ hasText: "No se pudo leer la red." }).waitFor();
    } finally {
      await cerrar();
    }
  });
});

describe("Revisar la PC", () => {
  it("arregla el Modo de juego apagado con el comando real y vuelve a revisar", async () => {
    const estado = reg({}, "HKCU\\Software\\Microsoft\\GameBar", "AutoGameModeEnabled", "DWord", 0);
    const { pagina, backend, cerrar } = await abrirPaginaReal({ seccion: "revision", estado });
    try {
      const problema = pagina.locator('[data-problema="modo-juego"]');
      await problema.getByText("El Modo de juego de Windows está apagado").waitFor();
      await problema.getByRole("button", { name: "Arreglar", exact: true }).click();
      await pagina.getByText("Listo. Si querés volver atrás, está en Restauración → Historial de cambios.").waitFor();
      await pagina.getByRole("list", { name: "En orden" }).getByText("Modo de juego activado").waitFor();
      assert.equal(valorReg(backend.estado(), "HKCU\\Software\\Microsoft\\GameBar", "AutoGameModeEnabled").valor, 1);
      assert.ok(JSON.parse(await pagina.evaluate(() => localStorage.getItem("revision-conocidos"))).every((id) => id !== "modo-juego"));
    } finally {
      await cerrar();
    }
  });

  it("ignorar todo deja la nota en 100, y un fallo de la revisión se muestra", async () => {
    const estado = reg({}, "HKCU\\Software\\Microsoft\\GameBar", "AutoGameModeEnabled", "DWord", 0);
    const { pagina, cerrar } = await abrirPaginaReal({ seccion: "revision", estado });
    try {
      await pagina.locator('[data-problema="modo-juego"]').waitFor();
      for (;;) {
        const primero = pagina.locator("[data-problema]").first();
        if ((await primero.count()) === 0) break;
        await primero.getByRole("button", { name: "No me aplica, ignorar" }).click();
      }
      await pagina.getByText("Tu PC está bien configurada").waitFor();
      await pagina.getByRole("img", { name: "Excelente" }).getByText("100", { exact: true }).waitFor();
    } finally {
      await cerrar();
    }
    const mal = await abrirPaginaReal({ seccion: "revision", respuestas: { revision_datos: { ok: false, valor: "No se pudo revisar la PC." } } });
    try {
      await mal.pagina.getByRole("alert").filter({ hasText: "No se pudo revisar la PC." }).waitFor();
    } finally {
      await mal.cerrar();
    }
  });
});
