// "Desinstalador" in Chromium on the fake host, answers shaped as the
// backend's uninstall and leftover commands answer.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { ARTEFACTOS } from "./pagina.mjs";
import { abrirEn, mal, ok } from "./ir-a.mjs";

const PISTA = { nombre: "Contoso Editor", editor: "Contoso", carpetas: ["C:\\Program Files\\Contoso"], claveDesinstalar: "x", nombreClave: "Contoso" };
const APPS = [
  { id: "win32:HKLM\\Contoso", nombre: "Contoso Editor", editor: "Contoso", version: "2.1", tipo: "programa", ruta: "C:\\Program Files\\Contoso", tamano: 50 * 1024 * 1024, fecha: "2024-03-05", sugerida: false },
  { id: "appx:King.CandyCrush", nombre: "Candy Crush", editor: "King", version: "1.0", tipo: "store", ruta: "", tamano: null, fecha: null, sugerida: true },
  { id: "win32:HKLM\\Terco", nombre: "Terco", editor: "Terco SA", version: "1", tipo: "programa", ruta: "C:\\Terco", tamano: null, fecha: null, sugerida: false },
];
const RESTOS = [
  { tipo: "carpeta", ruta: "C:\\Users\\ana\\AppData\\Roaming\\Contoso", seguro: true },
  { tipo: "registro", ruta: "HKEY_CURRENT_USER\\Software\\Contoso", seguro: true },
  { tipo: "inicio", ruta: "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run|Contoso", detalle: "Arranque", seguro: false },
];
const fila = (pagina, nombre) => pagina.locator(`tr[data-app="${nombre}"]`);

describe("desinstalador", () => {
  it("lista, completa detalles por lotes, desinstala con restos automáticos y deja los dudosos", async () => {
    const { pagina, llamadas, errores, cerrar } = await abrirEn("desinstalador", {
      respuestas: {
        apps_listar: ok(APPS),
        apps_detalles: ok({ "appx:King.CandyCrush": { tamano: 200 * 1024 * 1024 }, "win32:HKLM\\Terco": { tamano: 1024 * 1024, fecha: "2023-01-09" } }),
        app_desinstalar: ok({ ok: true, sigue: false, pista: PISTA }),
        restos_buscar: ok(RESTOS),
        restos_borrar: ok({ resultados: [{ ruta: RESTOS[0].ruta, ok: true, error: null }, { ruta: RESTOS[1].ruta, ok: true, error: null }] }),
      },
    });
    await pagina.getByText("Hay 1 app que sobran").waitFor();
    await fila(pagina, "Terco").getByText("9/1/2023").waitFor();
    await pagina.getByText("3 apps instaladas · 251 MB.").waitFor();
    const det = await llamadas("apps_detalles");
    assert.equal(det[0].args.que, "iconos");
    assert.equal(det[0].args.items.length, 3);
    assert.deepEqual(det[1].args, { items: [{ id: "appx:King.CandyCrush", ruta: "", sinTamano: true, sinFecha: true }, { id: "win32:HKLM\\Terco", ruta: "C:\\Terco", sinTamano: true, sinFecha: true }].filter((x) => x.ruta), que: "tamanos" });
    // Sorting by size: descending first; missing values last.
    await pagina.getByRole("button", { name: "Tamaño" }).click();
    assert.deepEqual(await pagina.locator("tbody .nombre").allTextContents(), ["Candy Crush", "Contoso Editor", "Terco"]);
    mkdirSync(ARTEFACTOS, { recursive: true });
    await pagina.screenshot({ path: join(ARTEFACTOS, "desinstalador.png") });

    await fila(pagina, "Contoso Editor").getByRole("button", { name: "Desinstalar Contoso Editor" }).click();
    const conf = pagina.getByRole("dialog", { name: "Confirmar desinstalación" });
    await conf.getByText("¿Seguro que querés desinstalar esta app?").waitFor();
    await conf.getByText("Se borran solo los restos seguros; los dudosos no se tocan. Los programas abren su propio desinstalador.").waitFor();
    await conf.getByRole("button", { name: "Desinstalar" }).click();
    const res = pagina.getByRole("dialog", { name: "Resultado de la desinstalación" });
    await res.getByText("Desinstalada").waitFor({ timeout: 15000 });
    await res.getByText("Se borraron 2 restos").waitFor();
    await res.getByText("1 dudoso quedó sin tocar").waitFor();
    assert.deepEqual((await llamadas("app_desinstalar"))[0].args, { id: "win32:HKLM\\Contoso", nombre: "Contoso Editor" });
    assert.deepEqual((await llamadas("restos_buscar"))[0].args, { pista: PISTA, forzado: false });
    const borrar = (await llamadas("restos_borrar"))[0].args;
    assert.equal(borrar.forzado, false);
    assert.deepEqual(borrar.items.map((r) => r.ruta), [RESTOS[0].ruta, RESTOS[1].ruta]);
    await res.getByRole("button", { name: "Listo" }).click();
    assert.ok((await llamadas("apps_listar")).length >= 2);
    assert.deepEqual(errores, []);
    await cerrar();
  });

  it("un desinstalador cancelado ofrece forzar; la revisión borra lo tildado con forzado", async () => {
    const { pagina, llamadas, cerrar } = await abrirEn("desinstalador", {
      respuestas: {
        apps_listar: ok(APPS),
        apps_detalles: ok({}),
        app_desinstalar: ok({ ok: true, sigue: true, pista: null }),
        app_pista: ok(PISTA),
        restos_buscar: ok(RESTOS),
        restos_borrar: ok({ resultados: [{ ruta: RESTOS[0].ruta, ok: true, error: null }, { ruta: RESTOS[1].ruta, ok: false, error: "Acceso denegado." }] }),
      },
    });
    await fila(pagina, "Terco").getByRole("button", { name: "Desinstalar Terco" }).click();
    const conf = pagina.getByRole("dialog", { name: "Confirmar desinstalación" });
    await conf.getByRole("switch", { name: "Borrar los restos automáticamente" }).click();
    await conf.getByText("Al terminar vas a ver la lista de restos para elegir qué borrar. Los programas abren su propio desinstalador.").waitFor();
    await conf.getByRole("button", { name: "Desinstalar" }).click();
    const res = pagina.getByRole("dialog", { name: "Resultado de la desinstalación" });
    await res.getByText("No se terminó de desinstalar").waitFor({ timeout: 15000 });
    await res.getByText("Se canceló o falta completar la ventana de su desinstalador.").waitFor();
    assert.equal((await llamadas("restos_buscar")).length, 0);
    await res.getByRole("button", { name: "Forzar desinstalación" }).click();
    await pagina.getByRole("dialog", { name: "Forzar desinstalación de Terco" }).getByRole("button", { name: "Buscar" }).click();
    const rev = pagina.getByRole("dialog", { name: "Restos" });
    await rev.getByText('Encontramos 3 cosas que quedaron. Las marcadas son seguras; las que dicen "Revisar" se parecen al nombre del programa, pero miralas antes de borrarlas.').waitFor();
    await rev.getByText("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run → Contoso").waitFor();
    assert.equal(await rev.getByText("Revisar", { exact: true }).count(), 1);
    assert.deepEqual((await llamadas("app_pista"))[0].args, { id: "win32:HKLM\\Terco" });
    assert.deepEqual((await llamadas("restos_buscar"))[0].args, { pista: PISTA, forzado: true });
    await rev.getByRole("button", { name: "Borrar 2 elegidos" }).click();
    await res.getByText("Desinstalación forzada: 1 cosa borrada").waitFor();
    await res.getByText("1 no se pudo borrar: HKEY_CURRENT_USER\\Software\\Contoso: Acceso denegado.").waitFor();
    // Something was deleted: the app counts as removed.
    await res.getByText("Desinstalada").waitFor();
    assert.equal((await llamadas("restos_borrar"))[0].args.forzado, true);
    await cerrar();
  });

  it("si la lista no se puede leer muestra la falla; una desinstalación fallida da su texto", async () => {
    const NO = "Esta función todavía no está disponible en esta versión.";
    let r = await abrirEn("desinstalador", { respuestas: { apps_listar: mal(NO) } });
    await r.pagina.getByRole("alert").getByText(NO).waitFor();
    await r.cerrar();
    r = await abrirEn("desinstalador", { respuestas: { apps_listar: ok(APPS), apps_detalles: mal(NO), app_desinstalar: mal("Windows no dejó.") } });
    await fila(r.pagina, "Candy Crush").getByRole("button", { name: "Desinstalar Candy Crush" }).click();
    await r.pagina.getByRole("dialog", { name: "Confirmar desinstalación" }).getByRole("button", { name: "Desinstalar" }).click();
    const res = r.pagina.getByRole("dialog", { name: "Resultado de la desinstalación" });
    await res.getByText("No se pudo desinstalar").waitFor({ timeout: 15000 });
    await res.getByText("Windows no dejó.").waitFor();
    // A Store app cannot be forced.
    assert.equal(await res.getByRole("button", { name: "Forzar desinstalación" }).count(), 0);
    await r.cerrar();
  });
});
