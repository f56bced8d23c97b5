// "Limpieza y tests" over the program's real commands and the simulated
// Windows: the DNS switch on every connected adapter and its undo from
// Restauración, the network repair and the Windows repair with what they
// leave in the history. The failures the real backend cannot produce stay
// on the fake host (herramientas.test.mjs).
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { abrirPaginaReal } from "./pagina.mjs";
import { deshacerEnRestauracion, irA } from "./buscar-pagina.mjs";
import { reg, valorReg } from "./simulado.mjs";

const INTERFACES = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";
const herramienta = (pagina, nombre) => pagina.getByRole("region", { name: nombre });
const elegir = (pagina, nombre) => pagina.getByRole("navigation", { name: "Herramientas" }).getByRole("button", { name: nombre }).click();
const fila = (h, nombre) => h.locator(".entrada-inicio").filter({ has: h.page().locator(".nombre", { hasText: new RegExp(`^${nombre}$`) }) });
const ocho = (ms) => Array(8).fill(ms);

// Ethernet takes its servers from the router; Wi-Fi has Quad9 written by
// hand. A third adapter is down and must not be touched.
function dosPlacas() {
  const placa = (nombre, indice, guid, extra = {}) => ({ nombre, indice, guid, fisico: true, rutaPorDefecto: true, dnsAutomaticos: ["192.168.0.1"], ...extra });
  const estado = {
    adaptadores: [placa("Ethernet", 4, "{A}"), placa("Wi-Fi", 7, "{B}"), placa("Bluetooth", 9, "{C}", { estado: "Disconnected" })],
    dnsTiempos: { "192.168.0.1": ocho(12), "1.1.1.1": ocho(5), "8.8.8.8": ocho(20), "9.9.9.9": ocho(30), "208.67.222.222": ocho(40) },
  };
  reg(estado, INTERFACES + "{B}", "NameServer", "String", "9.9.9.9");
  return estado;
}
const servidores = (estado, guid) => valorReg(estado, INTERFACES + guid, "NameServer")?.valor ?? null;

describe("Limpieza y tests sobre el backend real", () => {
  it("DNS: prueba los servidores, cambia todas las placas al más rápido y Restauración las deja como estaban", async () => {
    const { pagina, backend, llamadas, errores, cerrar } = await abrirPaginaReal({ seccion: "herramientas", estado: dosPlacas() });
    try {
      await elegir(pagina, "DNS más rápido");
      const h = herramienta(pagina, "DNS más rápido");
      await h.getByRole("button", { name: "Probar los DNS" }).click();
      // The server in use is the first connected adapter's, from the router.
      await fila(h, "Tu DNS actual").getByText("12 ms").waitFor();
      await fila(h, "Quad9").getByText("En uso").waitFor();
      await fila(h, "AdGuard").getByText("No responde").waitFor();
      assert.equal(await fila(h, "AdGuard").getByRole("button").count(), 0);
      assert.equal(await fila(h, "Tu DNS actual").getByRole("button").count(), 0);
      await fila(h, "Google").getByRole("button", { name: "Usar", exact: true }).waitFor();
      await h.getByRole("button", { name: "Volver al del router" }).waitFor();

      await fila(h, "Cloudflare").getByRole("button", { name: "Usar (el más rápido)" }).click();
      await h.getByText("Listo: ahora usás el DNS de Cloudflare. Se puede deshacer desde Restauración.").waitFor();
      assert.deepEqual((await llamadas("dns_usar")).map((l) => l.args), [{ servidores: ["1.1.1.1", "1.0.0.1"], nombre: "Cloudflare" }]);
      // Windows keeps them where it keeps hand-written servers, on both
      // connected adapters; the one that is down stays as it was.
      let estado = backend.estado();
      assert.equal(servidores(estado, "{A}"), "1.1.1.1,1.0.0.1");
      assert.equal(servidores(estado, "{B}"), "1.1.1.1,1.0.0.1");
      assert.equal(servidores(estado, "{C}"), null);
      // The page probed again and shows the new server in use.
      await fila(h, "Cloudflare").getByText("En uso").waitFor();
      await fila(h, "Tu DNS actual").getByText("5 ms").waitFor();
      assert.equal(await fila(h, "Quad9").getByText("En uso").count(), 0);

      const historial = (await backend.pedir("historial_listar")).valor;
      const cambio = historial.find((c) => c.descripcion === "Cambiaste el DNS a Cloudflare");
      assert.ok(cambio, JSON.stringify(historial));
      assert.equal(cambio.deshacer.tipo, "dns");

      await irA(pagina, "Restauración");
      await deshacerEnRestauracion(pagina, "Cambiaste el DNS a Cloudflare", "Cada placa de red vuelve al DNS que tenía antes.");
      estado = backend.estado();
      // Ethernet back to the router's servers (nothing by hand), Wi-Fi back to Quad9.
      assert.equal(servidores(estado, "{A}"), "");
      assert.equal(servidores(estado, "{B}"), "9.9.9.9");
      assert.equal(servidores(estado, "{C}"), null);
      assert.equal((await backend.pedir("historial_listar")).valor.find((c) => c.id === cambio.id).deshecho, true);
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });

  it("DNS: volver al del router deja las placas en automático y queda en el historial", async () => {
    const { pagina, backend, errores, cerrar } = await abrirPaginaReal({ seccion: "herramientas", estado: dosPlacas() });
    try {
      await elegir(pagina, "DNS más rápido");
      const h = herramienta(pagina, "DNS más rápido");
      await h.getByRole("button", { name: "Probar los DNS" }).click();
      await h.getByRole("button", { name: "Volver al del router" }).click();
      await h.getByText("Listo: volviste al DNS del router.").waitFor();
      const estado = backend.estado();
      assert.equal(servidores(estado, "{A}"), "");
      assert.equal(servidores(estado, "{B}"), "");
      // Nothing written by hand any more: the button is gone after the new probe.
      await fila(h, "Quad9").locator(".estado").filter({ hasText: "30 ms" }).waitFor();
      assert.equal(await fila(h, "Quad9").getByText("En uso").count(), 0);
      await h.getByRole("button", { name: "Volver al del router" }).waitFor({ state: "detached" });
      const historial = (await backend.pedir("historial_listar")).valor;
      assert.deepEqual(historial.map((c) => [c.descripcion, c.deshacer?.tipo]), [["Volviste al DNS del router", "dns"]]);
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });

  it("Reparar internet: la caché de DNS sola, y el reinicio completo después de confirmar, con su entrada en el historial", async () => {
    const { pagina, backend, errores, cerrar } = await abrirPaginaReal({ seccion: "herramientas", estado: { reparacion: { tcpip: 1 } } });
    try {
      await elegir(pagina, "Reparar internet");
      const h = herramienta(pagina, "Reparar internet");
      await h.getByRole("button", { name: "Limpiar la caché de DNS" }).click();
      await h.getByText("Caché de DNS limpia.", { exact: true }).waitFor();
      assert.equal(backend.estado().dnsCacheLimpiezas, 1);
      // Flushing the cache is no change to undo: nothing in the history.
      assert.deepEqual((await backend.pedir("historial_listar")).valor, []);

      // Cancelled: nothing runs.
      await h.getByRole("button", { name: "Reiniciar la configuración de red" }).click();
      let dialogo = pagina.getByRole("dialog", { name: "Reiniciar la configuración de red" });
      await dialogo.getByRole("button", { name: "Cancelar" }).click();
      await dialogo.waitFor({ state: "detached" });
      assert.equal(backend.estado().dnsCacheLimpiezas, 1);

      await h.getByRole("button", { name: "Reiniciar la configuración de red" }).click();
      dialogo = pagina.getByRole("dialog", { name: "Reiniciar la configuración de red" });
      await dialogo.getByRole("button", { name: "Reiniciar la red" }).click();
      // TCP/IP's reset fails on this PC: only the steps that worked are listed.
      await h.getByText("Caché de DNS limpia · Winsock reiniciado. Reiniciá la PC para terminar.").waitFor();
      const estado = backend.estado();
      assert.equal(estado.dnsCacheLimpiezas, 2);
      assert.deepEqual(
        estado.lanzados.map((l) => [l.programa, l.argumentos]),
        [
          ["netsh", ["winsock", "reset"]],
          ["netsh", ["int", "ip", "reset"]],
          ["ipconfig", ["/registerdns"]],
        ],
      );
      await irA(pagina, "Restauración");
      const cambios = pagina.getByRole("list", { name: "Cambios hechos con la app" });
      await cambios.getByText("Reiniciaste la configuración de red").waitFor();
      // No undo for a reset.
      assert.equal(await cambios.getByRole("button", { name: "Deshacer" }).count(), 0);
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });

  it("Reparar Windows: DISM y SFC en orden, cada uno con su resultado, y los dos en el historial", async () => {
    const estado = {
      reparacion: {
        dism: { codigo: 0, salida: "Herramienta Administración y mantenimiento de imágenes de implementación\r\n[==========================100.0%==========================]\r\nLa operación de restauración se completó correctamente.\r\nLa operación se completó correctamente.\r\n" },
        sfc: { codigo: 1, salida: "Iniciando el examen del sistema.\r\n\r\nProtección de recursos de Windows encontró archivos dañados\r\ny no pudo reparar algunos de ellos.\r\nLos detalles se encuentran en CBS.Log.\r\n" },
      },
    };
    const { pagina, backend, llamadas, errores, cerrar } = await abrirPaginaReal({ seccion: "herramientas", estado });
    try {
      await elegir(pagina, "Reparar Windows");
      const h = herramienta(pagina, "Reparar Windows");
      await h.getByRole("button", { name: "Reparar Windows" }).click();
      const dism = h.locator('[data-paso="dism"]');
      const sfc = h.locator('[data-paso="sfc"]');
      await sfc.getByText("Error", { exact: true }).waitFor();
      await dism.getByText("Listo", { exact: true }).waitFor();
      // The tool's last three meaningful lines, progress bars left out.
      await dism.getByText("Herramienta Administración y mantenimiento de imágenes de implementación La operación de restauración se completó correctamente. La operación se completó correctamente.").waitFor();
      await sfc.getByText("Protección de recursos de Windows encontró archivos dañados y no pudo reparar algunos de ellos. Los detalles se encuentran en CBS.Log.").waitFor();
      assert.deepEqual((await llamadas("reparar_windows")).map((l) => l.args.paso), ["dism", "sfc"]);
      assert.deepEqual(
        backend.estado().lanzados.map((l) => [l.programa, l.argumentos]),
        [
          ["DISM.exe", ["/Online", "/Cleanup-Image", "/RestoreHealth"]],
          ["sfc.exe", ["/scannow"]],
        ],
      );
      await h.getByRole("button", { name: "Reparar Windows" }).waitFor();
      await irA(pagina, "Restauración");
      const cambios = pagina.getByRole("list", { name: "Cambios hechos con la app" });
      // Newest first; a step that failed is still recorded.
      assert.deepEqual(await cambios.getByRole("listitem").locator(".texto > span").allTextContents(), ["Corriste SFC (archivos del sistema)", "Corriste DISM (imagen de Windows)"]);
      assert.equal(await cambios.getByRole("button", { name: "Deshacer" }).count(), 0);
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });
});
