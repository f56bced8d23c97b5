// The built interface in Debian's Chromium: the shell (navigation, search,
// shortcuts, the administrator warning, pages not built yet), the update
// dialog and the guide.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { ARTEFACTOS, BASE, abrirPagina } from "./pagina.mjs";

const ADMIN = "La app está abierta sin permisos de administrador: crear puntos de restauración y algunas desinstalaciones no van a funcionar.";
const SHELL = { ...BASE, es_admin: { ok: true, valor: true }, usuario: { ok: true, valor: { nombre: "ana", foto: null } } };

// Without a known account name, so the account box shows the Windows user.
const abrirShell = (o = {}) => abrirPagina({ seccion: null, nombreCuenta: null, ...o, respuestas: { ...SHELL, ...(o.respuestas ?? {}) } });
const titulo = (pagina) => pagina.getByRole("heading", { level: 1 }).textContent();

describe("shell", () => {
  it("abre en Inicio; un menú lleva a su primera página con sus pestañas, y las flechas pasan de pestaña", async () => {
    const { pagina, errores, cerrar } = await abrirShell();
    await pagina.getByRole("region", { name: "Tu equipo" }).waitFor();
    // Inicio has no header of its own.
    assert.equal(await pagina.getByRole("heading", { level: 1 }).count(), 0);
    await pagina.getByRole("button", { name: "Optimizar" }).click();
    await pagina.getByRole("heading", { name: "Revisar la PC", level: 1 }).waitFor();
    const pestanas = pagina.getByRole("tablist", { name: "Optimizar" });
    assert.deepEqual(await pestanas.getByRole("tab").allTextContents(), ["Revisar la PC", "Ajustes", "Servicios", "Internet", "Energía", "Programas al prender"].map((t) => " " + t));
    await pestanas.getByRole("tab", { name: "Revisar la PC" }).focus();
    await pagina.keyboard.press("ArrowLeft");
    await pagina.getByRole("heading", { name: "Programas al prender", level: 1 }).waitFor();
    await pagina.keyboard.press("Home");
    await pagina.getByRole("heading", { name: "Revisar la PC", level: 1 }).waitFor();
    await pagina.keyboard.press("ArrowRight");
    await pagina.getByRole("heading", { name: "Ajustes", level: 1 }).waitFor();
    assert.equal(await pagina.evaluate(() => localStorage.getItem("ultima-seccion")), "ajustes");
    // Back to Inicio and into the menu again: it remembers Ajustes.
    await pagina.getByRole("button", { name: "Inicio" }).click();
    await pagina.getByRole("button", { name: "Optimizar" }).click();
    await pagina.getByRole("heading", { name: "Ajustes", level: 1 }).waitFor();
    mkdirSync(ARTEFACTOS, { recursive: true });
    await pagina.screenshot({ path: join(ARTEFACTOS, "shell.png") });
    assert.deepEqual(errores, []);
    await cerrar();
  });

  it("con «La última que usé» abre la última página, y una que ya no existe abre Inicio", async () => {
    const prefs = JSON.stringify({ abrirEn: "ultima" });
    for (const [ultima, esperado] of [
      ["red", "Internet"],
      ["paginaQueNoExiste", null],
    ]) {
      const { pagina, cerrar } = await abrirShell({ almacen: { preferencias: prefs, "ultima-seccion": ultima } });
      if (esperado) await pagina.getByRole("heading", { name: esperado, level: 1 }).waitFor();
      else await pagina.getByRole("region", { name: "Tu equipo" }).waitFor();
      await cerrar();
    }
  });

  it("Ctrl+K busca: «nagle» y «RED» encuentran Internet, Enter la abre, Escape cierra", async () => {
    const { pagina, cerrar } = await abrirShell();
    await pagina.getByRole("region", { name: "Tu equipo" }).waitFor();
    await pagina.keyboard.press("Control+k");
    const buscador = pagina.getByRole("dialog", { name: "Buscar en la app" });
    await buscador.waitFor();
    assert.deepEqual(await buscador.getByRole("option").locator(".resultado-titulo").allTextContents(), [
      "Revisar la PC",
      "Modo Competitivo",
      "Medir FPS",
      "Limpieza y tests",
      "Superposición",
      "Restauración",
    ]);
    const entrada = buscador.getByRole("searchbox", { name: "Buscar en la app" });
    await entrada.fill("RED");
    await buscador.getByRole("option", { name: /^\s*Internet/ }).waitFor();
    await entrada.fill("zzzz");
    await buscador.getByText("No encontramos nada con «zzzz». Probá con otra palabra.").waitFor();
    await entrada.fill("nagle");
    await buscador.getByRole("option", { name: /^\s*Internet/ }).waitFor();
    // The network tweak's own name is found too, after its page.
    await buscador.getByRole("option", { name: /Algoritmo de Nagle/ }).waitFor();
    await pagina.keyboard.press("Enter");
    await pagina.getByRole("heading", { name: "Internet", level: 1 }).waitFor();
    await buscador.waitFor({ state: "detached" });
    await pagina.getByRole("button", { name: /Buscar en la app/ }).click();
    await buscador.waitFor();
    await pagina.keyboard.press("Escape");
    await buscador.waitFor({ state: "detached" });
    await cerrar();
  });

  it("Ctrl+K con el diálogo de confirmación abierto no hace nada", async () => {
    const { pagina, cerrar } = await abrirPagina({ respuestas: SHELL });
    await pagina.getByRole("button", { name: "Restablecer" }).click();
    const confirmar = pagina.getByRole("dialog", { name: "Restablecer opciones" });
    await confirmar.waitFor();
    // The accept button is focused first, and focus stays inside the dialog.
    assert.equal(await pagina.evaluate(() => document.activeElement?.textContent), "Restablecer");
    await pagina.keyboard.press("Tab");
    await pagina.keyboard.press("Tab");
    assert.ok(await pagina.evaluate(() => !!document.activeElement?.closest('[role="dialog"]')));
    await pagina.keyboard.press("Control+k");
    await pagina.waitForTimeout(150);
    assert.equal(await pagina.getByRole("dialog", { name: "Buscar en la app" }).count(), 0);
    await pagina.keyboard.press("Escape");
    await confirmar.waitFor({ state: "detached" });
    await cerrar();
  });

  it("Ctrl+B contrae el menú y sigue contraído al volver a abrir la app", async () => {
    const { pagina, cerrar } = await abrirShell();
    await pagina.getByRole("button", { name: "Contraer menú" }).waitFor();
    await pagina.keyboard.press("Control+b");
    await pagina.getByRole("button", { name: "Expandir menú" }).waitFor();
    assert.equal(await pagina.evaluate(() => localStorage.getItem("menu-contraido")), "1");
    await pagina.reload();
    await pagina.getByRole("button", { name: "Expandir menú" }).waitFor();
    // Collapsed, hovering a menu shows its title and its pages beside it.
    await pagina.getByRole("button", { name: "Limpieza y programas" }).hover();
    await pagina.locator(".flotante").getByRole("button", { name: "Desinstalador" }).click();
    await pagina.getByRole("heading", { name: "Desinstalador", level: 1 }).waitFor();
    await pagina.getByRole("button", { name: "Expandir menú" }).click();
    await pagina.getByRole("button", { name: "Contraer menú" }).waitFor();
    assert.equal(await pagina.evaluate(() => localStorage.getItem("menu-contraido")), "0");
    await cerrar();
  });

  it("sin permisos de administrador (o si no se sabe) cada página avisa; con permisos, ninguna", async () => {
    for (const [es_admin, avisa] of [
      [{ ok: true, valor: false }, true],
      [{ ok: false, valor: "roto" }, true],
      [{ ok: true, valor: true }, false],
    ]) {
      const { pagina, llamadas, cerrar } = await abrirShell({ respuestas: { es_admin } });
      await pagina.getByRole("region", { name: "Tu equipo" }).waitFor();
      await pagina.waitForFunction(() => window.__falso.llamadas.some((l) => l.comando === "es_admin"));
      await pagina.waitForTimeout(50);
      assert.equal(await pagina.getByText(ADMIN).count(), avisa ? 1 : 0, JSON.stringify(es_admin));
      await pagina.getByRole("button", { name: "Copias y deshacer" }).click();
      await pagina.getByRole("heading", { name: "Guardián", level: 1 }).waitFor();
      assert.equal(await pagina.getByText(ADMIN).count(), avisa ? 1 : 0);
      assert.equal((await llamadas("es_admin")).length, 1);
      await cerrar();
    }
  });

  it("la cuenta muestra el usuario de Windows, o «Invitado» si no se pudo leer; su menú abre sus páginas", async () => {
    const { pagina, cerrar } = await abrirShell();
    const caja = pagina.locator(".cuenta-boton");
    await caja.getByText("ana").waitFor();
    assert.equal(await caja.locator(".avatar").textContent(), "A");
    await caja.click();
    assert.deepEqual(await pagina.getByRole("menuitem").allTextContents(), ["Cuenta", "Mi perfil", "Configuración"]);
    await pagina.keyboard.press("Escape");
    assert.equal(await pagina.getByRole("menu").count(), 0);
    await caja.click();
    await pagina.getByRole("menuitem", { name: "Mi perfil" }).click();
    await pagina.getByRole("heading", { name: "Mi perfil", level: 1 }).waitFor();
    assert.equal(await pagina.getByRole("menu").count(), 0);
    await cerrar();
    const otra = await abrirShell({ respuestas: { usuario: { ok: false, valor: "roto" } } });
    await otra.pagina.locator(".cuenta-boton").getByText("Invitado").waitFor();
    assert.equal(await otra.pagina.locator(".cuenta-boton .avatar").textContent(), "?");
    await otra.cerrar();
  });
});

const ACTUALIZACION = {
  ok: true,
  valor: { currentVersion: "0.1.0", version: "0.2.0", date: "2026-12-19", body: "- Red: menos ping en las partidas\n\n* Arreglos varios" },
};
const progreso = (pagina, e) => pagina.evaluate((e) => window.__lumoPuente.evento("actualizacion-progreso", e), e);

describe("actualización", () => {
  it("cubre todo y no se cierra; descarga con la barra sin porcentaje, suelta los medidores, instala y reinicia", async () => {
    const { pagina, llamadas, cerrar } = await abrirShell({
      respuestas: { actualizacion_buscar: ACTUALIZACION, actualizacion_descargar: { ok: true, valor: null, demorar: true } },
    });
    const dialogo = pagina.getByRole("alertdialog", { name: "Actualización obligatoria" });
    await dialogo.waitFor();
    await dialogo.getByText("Hay una versión nueva").waitFor();
    assert.equal(await dialogo.getByLabel("De la versión 0.1.0 a la 0.2.0").count(), 1);
    assert.deepEqual(await dialogo.getByRole("listitem").allTextContents(), ["Red menos ping en las partidas", " Arreglos varios"]);
    await pagina.keyboard.press("Escape");
    await pagina.mouse.click(5, 5);
    assert.equal(await dialogo.count(), 1);
    await dialogo.getByRole("button", { name: "Actualizar ahora" }).click();
    await dialogo.getByText("Descargando…").waitFor();
    await pagina.waitForFunction(() => window.__falso.llamadas.some((l) => l.comando === "actualizacion_descargar"));
    await progreso(pagina, { evento: "Started", contentLength: null });
    await progreso(pagina, { evento: "Progress", chunkLength: 500 });
    assert.equal(await dialogo.locator(".barra.indeterminada").count(), 1);
    assert.equal(await dialogo.getByText("%").count(), 0);
    await progreso(pagina, { evento: "Finished" });
    await dialogo.getByText("Instalando… la app se reinicia sola.").waitFor();
    await pagina.evaluate(() => window.__falso.soltar("actualizacion_descargar"));
    await pagina.waitForFunction(() => window.__falso.mensajes.some((m) => m.tipo === "reiniciar"));
    const orden = (await llamadas()).map((l) => l.comando).filter((c) => c.startsWith("actualizacion_") || c === "soltar_medidores");
    assert.deepEqual(orden.slice(-3), ["actualizacion_descargar", "soltar_medidores", "actualizacion_instalar"]);
    await cerrar();
  });

  it("con el largo conocido muestra el porcentaje redondeado", async () => {
    const { pagina, cerrar } = await abrirShell({
      respuestas: { actualizacion_buscar: ACTUALIZACION, actualizacion_descargar: { ok: true, valor: null, demorar: true } },
    });
    const dialogo = pagina.getByRole("alertdialog", { name: "Actualización obligatoria" });
    await dialogo.getByRole("button", { name: "Actualizar ahora" }).click();
    await pagina.waitForFunction(() => window.__falso.llamadas.some((l) => l.comando === "actualizacion_descargar"));
    await progreso(pagina, { evento: "Started", contentLength: 3 });
    await progreso(pagina, { evento: "Progress", chunkLength: 2 });
    await dialogo.getByText("67%").waitFor();
    await cerrar();
  });

  it("si la instalación falla muestra el motivo, «Reintentar» y «Más tarde», que deja usar la app", async () => {
    const motivo = "La firma de la actualización no es válida: no se instaló nada. Probá de nuevo más tarde.";
    const { pagina, llamadas, cerrar } = await abrirShell({
      respuestas: { actualizacion_buscar: ACTUALIZACION, actualizacion_descargar: { ok: false, valor: motivo } },
    });
    const dialogo = pagina.getByRole("alertdialog", { name: "Actualización obligatoria" });
    await dialogo.getByRole("button", { name: "Actualizar ahora" }).click();
    await dialogo.getByRole("alert").waitFor();
    assert.equal(await dialogo.getByRole("alert").textContent(), "No se pudo actualizar: " + motivo);
    assert.equal((await llamadas("actualizacion_instalar")).length, 0);
    await dialogo.getByRole("button", { name: "Reintentar" }).waitFor();
    await dialogo.getByRole("button", { name: "Más tarde" }).click();
    await dialogo.waitFor({ state: "detached" });
    // The program is usable again, undo page included.
    await pagina.getByRole("button", { name: "Copias y deshacer" }).click();
    await pagina.getByRole("tab", { name: "Restauración" }).click();
    await pagina.getByRole("heading", { name: "Restauración", level: 1 }).waitFor();
    // A check by hand from the settings brings the update back.
    await pagina.locator(".cuenta-boton").click();
    await pagina.getByRole("menuitem", { name: "Configuración" }).click();
    await pagina.getByRole("button", { name: "Buscar actualizaciones" }).click();
    await dialogo.waitFor();
    await pagina.getByText("Hay una versión nueva: 0.2.0.").waitFor();
    await cerrar();
  });

  it("buscar a mano desde Configuración dice si está al día o si no se pudo", async () => {
    for (const [respuesta, texto] of [
      [{ ok: true, valor: null }, "Ya tenés la última versión."],
      [{ ok: false, valor: "sin red" }, "No se pudo buscar. Revisá tu internet."],
    ]) {
      const { pagina, cerrar } = await abrirPagina({ respuestas: { ...SHELL, actualizacion_buscar: respuesta } });
      await pagina.getByText("La app avisa sola cuando sale una versión nueva.").waitFor();
      await pagina.getByRole("button", { name: "Buscar actualizaciones" }).click();
      await pagina.getByText(texto).waitFor();
      await cerrar();
    }
  });
});

describe("guía y novedades", () => {
  it("el punto rojo se va para siempre al abrir la guía, que abre en «Por versión»; Escape la cierra", async () => {
    const { pagina, cerrar } = await abrirShell();
    const boton = pagina.getByRole("button", { name: "Guía y novedades" });
    await boton.waitFor();
    assert.equal(await boton.locator("[data-punto]").count(), 1);
    await boton.click();
    const guia = pagina.getByRole("dialog", { name: "Guía y novedades" });
    await guia.waitFor();
    assert.equal(await guia.getByRole("tab", { name: "Por versión" }).getAttribute("aria-selected"), "true");
    await guia.getByText("Tu versión").waitFor();
    await pagina.keyboard.press("Escape");
    await guia.waitFor({ state: "detached" });
    assert.equal(await boton.locator("[data-punto]").count(), 0);
    await pagina.reload();
    await boton.waitFor();
    assert.equal(await boton.locator("[data-punto]").count(), 0);
    // Without the dot it opens section by section; "Ir a" shows the page.
    await boton.click();
    assert.equal(await guia.getByRole("tab", { name: "Sección por sección" }).getAttribute("aria-selected"), "true");
    await guia.getByRole("button", { name: "Siguiente" }).click();
    await guia.getByText("Menú › Inicio").waitFor();
    await guia.getByRole("button", { name: "Siguiente" }).click();
    await guia.getByRole("button", { name: "Ir a Revisar la PC" }).click();
    await guia.waitFor({ state: "detached" });
    await pagina.getByRole("heading", { name: "Revisar la PC", level: 1 }).waitFor();
    await cerrar();
  });
});
