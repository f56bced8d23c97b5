// The built interface in Debian's Chromium: start-up and the settings page.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { ARTEFACTOS, BASE, abrirPagina, pngTransparente } from "./pagina.mjs";

describe("arranque", () => {
  it("la ventana principal carga la interfaz principal y nunca la superposición", async () => {
    const { pagina, pedidos, errores, cerrar } = await abrirPagina({ respuestas: BASE });
    await pagina.getByRole("heading", { name: "Configuración", level: 1 }).waitFor();
    await pagina.waitForLoadState("networkidle");
    const de = (re) => pedidos.filter((p) => re.test(p));
    assert.equal(de(/^\/assets\/index-[\w-]+\.js$/).length, 1);
    assert.equal(de(/^\/assets\/principal-[\w-]+\.js$/).length, 1);
    assert.equal(de(/^\/assets\/principal-[\w-]+\.css$/).length, 1);
    assert.equal(de(/^\/assets\/confianza-[\w-]+\.js$/).length, 1);
    assert.equal(de(/^\/assets\/confianza-[\w-]+\.css$/).length, 1);
    assert.deepEqual(de(/superposicion/), []);
    assert.equal(await pagina.title(), "Ombrevale Lumo");
    assert.equal(await pagina.evaluate(() => document.documentElement.lang), "es");
    // Theme from the shared style sheet.
    assert.equal(await pagina.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue("--red").trim()), "#e10600");
    await pagina.evaluate(() => document.fonts.ready);
    assert.ok(await pagina.evaluate(() => document.fonts.check('16px "Barlow"')), "la fuente Barlow no cargó");
    mkdirSync(ARTEFACTOS, { recursive: true });
    await pagina.screenshot({ path: join(ARTEFACTOS, "configuracion.png"), fullPage: true });
    assert.deepEqual(errores, []);
    await cerrar();
  });

  it("la superposición carga solo su script y no pide la interfaz principal", async () => {
    const { pagina, pedidos, errores, llamadas, cerrar } = await abrirPagina({ ventana: "superposicion" });
    await pagina.waitForLoadState("networkidle");
    await pagina.waitForFunction(() => document.body.style.background === "transparent");
    assert.equal(pedidos.filter((p) => /^\/assets\/superposicion-[\w-]+\.js$/.test(p)).length, 1);
    assert.deepEqual(pedidos.filter((p) => /principal/.test(p)), []);
    // The shared script and style sheet are preloaded for it.
    assert.equal(pedidos.filter((p) => /^\/assets\/confianza-[\w-]+\.(js|css)$/.test(p)).length, 2);
    assert.equal(await pagina.evaluate(() => document.getElementById("root").childElementCount), 0);
    assert.ok(pngTransparente(await pagina.screenshot({ omitBackground: true })), "la superposición pintó algo");
    assert.deepEqual(await llamadas(), []);
    assert.deepEqual(errores, []);
    await cerrar();
  });

  it("sin precarga de módulos en el motor, el arranque trae él mismo cada precarga, también las que se agregan después", async () => {
    const { pagina, tipos, errores, cerrar } = await abrirPagina({ respuestas: BASE, sinModulePreload: true });
    await pagina.getByRole("heading", { name: "Configuración", level: 1 }).waitFor();
    await pagina.evaluate(() => {
      const l = document.createElement("link");
      l.rel = "modulepreload";
      l.href = "/assets/agregada-despues.js";
      document.head.appendChild(l);
    });
    await pagina.waitForFunction(() => performance.getEntriesByName(new URL("/assets/agregada-despues.js", location.href).href).length > 0);
    assert.ok(tipos.some(([p, t]) => p === "/assets/agregada-despues.js" && t === "fetch"), JSON.stringify(tipos));
    assert.deepEqual(errores, []);
    await cerrar();
  });

  it("lee las preferencias al empezar: sin animaciones pone la clase en la raíz", async () => {
    const { pagina, cerrar } = await abrirPagina({ respuestas: BASE, almacen: { preferencias: JSON.stringify({ sinAnimaciones: true }) } });
    await pagina.getByRole("switch", { name: "Reducir animaciones" }).waitFor();
    assert.equal(await pagina.evaluate(() => document.documentElement.classList.contains("sin-animaciones")), true);
    assert.equal(await pagina.getByRole("switch", { name: "Reducir animaciones" }).getAttribute("aria-checked"), "true");
    await pagina.getByRole("switch", { name: "Reducir animaciones" }).click();
    assert.equal(await pagina.evaluate(() => document.documentElement.classList.contains("sin-animaciones")), false);
    assert.deepEqual(JSON.parse(await pagina.evaluate(() => localStorage.getItem("preferencias"))), { sinAnimaciones: false, abrirEn: "inicio", abrirReporte: true });
    await cerrar();
  });

  it("el registro de errores queda instalado: diez veces el mismo error, una línea", async () => {
    const { pagina, llamadas, cerrar } = await abrirPagina({ respuestas: BASE });
    await pagina.getByRole("heading", { name: "Configuración", level: 1 }).waitFor();
    await pagina.evaluate(() => {
      for (let i = 0; i < 10; i++) setTimeout(() => { throw new Error("se rompió algo"); }, 0);
      setTimeout(() => Promise.reject(new Error("promesa rota")), 0);
    });
    await pagina.waitForFunction(() => window.__falso.llamadas.filter((l) => l.comando === "registro_anotar").length >= 2);
    await pagina.waitForTimeout(100);
    const anotadas = (await llamadas("registro_anotar")).map((l) => [l.args.nivel, l.args.origen, l.args.mensaje.split(" ⏎ ")[0]]);
    assert.deepEqual(anotadas, [
      ["error", "interfaz", "se rompió algo"],
      ["error", "promesa", "promesa rota"],
    ]);
    await cerrar();
  });
});

describe("página de configuración", () => {
  it("«Al tocar la X» guarda la configuración entera con cerrarABandeja", async () => {
    const { pagina, llamadas, cerrar } = await abrirPagina({ respuestas: { ...BASE, config_leer: { ok: true, valor: { cerrarABandeja: false, otro: 5 } } } });
    const bandeja = pagina.getByRole("radio", { name: "Seguir en la bandeja" });
    const cerrarApp = pagina.getByRole("radio", { name: "Cerrar la app" });
    await pagina.waitForFunction(() => document.querySelector('[role="radio"][aria-checked="true"]')?.textContent === "Cerrar la app");
    await bandeja.click();
    assert.equal(await bandeja.getAttribute("aria-checked"), "true");
    await cerrarApp.click();
    await pagina.waitForFunction(() => window.__falso.llamadas.filter((l) => l.comando === "config_guardar").length === 2);
    assert.deepEqual(
      (await llamadas("config_guardar")).map((l) => l.args),
      [{ config: { cerrarABandeja: true, otro: 5 } }, { config: { cerrarABandeja: false, otro: 5 } }],
    );
    assert.equal(await cerrarApp.getAttribute("aria-checked"), "true");
    await cerrar();
  });

  it("una falla al guardar muestra su texto y deja el valor elegido, aunque la lectura llegue después", async () => {
    const texto = "No se pudo guardar la configuración: disco lleno";
    const { pagina, cerrar } = await abrirPagina({
      respuestas: { ...BASE, config_leer: { ok: true, valor: { cerrarABandeja: true }, demorar: true }, config_guardar: { ok: false, valor: texto } },
    });
    await pagina.waitForFunction(() => window.__falso.llamadas.some((l) => l.comando === "config_leer"));
    await pagina.getByRole("radio", { name: "Cerrar la app" }).click();
    await pagina.getByRole("alert").waitFor();
    assert.equal(await pagina.getByRole("alert").textContent(), texto);
    await pagina.evaluate(() => window.__falso.soltar("config_leer"));
    await pagina.evaluate(() => new Promise((r) => setTimeout(r, 20)));
    assert.equal(await pagina.getByRole("radio", { name: "Cerrar la app" }).getAttribute("aria-checked"), "true");
    await cerrar();
  });

  it("abrir con Windows prende también abrir escondida, y abrir escondida manda activo true", async () => {
    const { pagina, llamadas, cerrar } = await abrirPagina({ respuestas: BASE });
    const conWindows = pagina.getByRole("switch", { name: "Abrir con Windows" });
    const escondida = pagina.getByRole("switch", { name: "Abrir escondida" });
    await pagina.waitForFunction(() => document.querySelector('[aria-label="Abrir con Windows"]')?.disabled === false);
    assert.equal(await escondida.isDisabled(), true);
    await conWindows.click();
    await pagina.waitForFunction(() => document.querySelector('[aria-label="Abrir escondida"]')?.getAttribute("aria-checked") === "true");
    assert.equal(await conWindows.getAttribute("aria-checked"), "true");
    assert.equal(await escondida.isDisabled(), false);
    await escondida.click();
    await pagina.waitForFunction(() => document.querySelector('[aria-label="Abrir escondida"]')?.getAttribute("aria-checked") === "false");
    await conWindows.click();
    await pagina.waitForFunction(() => document.querySelector('[aria-label="Abrir con Windows"]')?.getAttribute("aria-checked") === "false");
    assert.deepEqual(
      (await llamadas("inicio_windows_configurar")).map((l) => l.args),
      [
        { activo: true, minimizada: true },
        { activo: true, minimizada: false },
        { activo: false, minimizada: false },
      ],
    );
    await cerrar();
  });

  it("mientras cambia el inicio con Windows el interruptor espera, y una falla muestra el texto del comando", async () => {
    const motivo = "Abrí la aplicación como administrador.";
    const { pagina, cerrar } = await abrirPagina({ respuestas: { ...BASE, inicio_windows_configurar: { ok: false, valor: motivo, demorar: true } } });
    const conWindows = pagina.getByRole("switch", { name: "Abrir con Windows" });
    await pagina.waitForFunction(() => document.querySelector('[aria-label="Abrir con Windows"]')?.disabled === false);
    await conWindows.click();
    await pagina.waitForFunction(() => document.querySelector('[aria-label="Abrir con Windows"]')?.disabled === true);
    assert.equal(await pagina.getByRole("button", { name: "Restablecer" }).isDisabled(), true);
    await pagina.evaluate(() => window.__falso.soltar("inicio_windows_configurar"));
    await pagina.getByRole("alert").waitFor();
    assert.equal(await pagina.getByRole("alert").textContent(), "No se pudo cambiar el inicio con Windows: " + motivo);
    assert.equal(await conWindows.getAttribute("aria-checked"), "false");
    assert.equal(await conWindows.isDisabled(), false);
    await cerrar();
  });

  it("si no se puede leer el estado, quedan los valores por defecto", async () => {
    const { pagina, cerrar } = await abrirPagina({
      respuestas: { config_leer: { ok: false, valor: "roto" }, inicio_windows_estado: { ok: false, valor: "roto" } },
    });
    await pagina.waitForFunction(() => document.querySelector('[aria-label="Abrir con Windows"]')?.disabled === false);
    assert.equal(await pagina.getByRole("switch", { name: "Abrir con Windows" }).getAttribute("aria-checked"), "false");
    assert.equal(await pagina.getByRole("radio", { name: "Seguir en la bandeja" }).getAttribute("aria-checked"), "true");
    assert.equal(await pagina.getByRole("alert").count(), 0);
    await cerrar();
  });

  it("abrir los registros muestra «Abriendo…» y su falla tal cual", async () => {
    const texto = "No se pudo abrir la carpeta de registros: Acceso denegado.";
    const { pagina, cerrar } = await abrirPagina({ respuestas: { ...BASE, registro_abrir_carpeta: { ok: false, valor: texto, demorar: true } } });
    const fila = pagina.locator(".fila", { hasText: "Registros de errores" });
    await fila.getByRole("button", { name: "Abrir" }).click();
    await fila.getByRole("button", { name: "Abriendo…" }).waitFor();
    await pagina.evaluate(() => window.__falso.soltar("registro_abrir_carpeta"));
    await pagina.getByRole("alert").waitFor();
    assert.equal(await pagina.getByRole("alert").textContent(), texto);
    await fila.getByRole("button", { name: "Abrir" }).waitFor();
    await cerrar();
  });

  it("restablecer pregunta, y con el inicio con Windows apagado no toca la tarea", async () => {
    const { pagina, llamadas, cerrar } = await abrirPagina({
      respuestas: { ...BASE, config_leer: { ok: true, valor: { cerrarABandeja: false } } },
      almacen: { preferencias: JSON.stringify({ sinAnimaciones: true, abrirEn: "ultima" }), "ultima-seccion": "red" },
    });
    await pagina.waitForFunction(() => document.querySelector('[role="radio"][aria-checked="true"]')?.textContent === "Cerrar la app");
    await pagina.getByRole("button", { name: "Restablecer" }).click();
    const dialogo = pagina.getByRole("dialog", { name: "Restablecer opciones" });
    await dialogo.waitFor();
    // Cancel first: nothing changes.
    await pagina.keyboard.press("Escape");
    await dialogo.waitFor({ state: "detached" });
    assert.deepEqual(await llamadas("config_guardar"), []);
    await pagina.getByRole("button", { name: "Restablecer" }).click();
    await dialogo.getByRole("button", { name: "Restablecer" }).click();
    await pagina.getByRole("status").waitFor();
    assert.equal(await pagina.getByRole("status").textContent(), "Listo, las opciones volvieron a como venían.");
    assert.deepEqual((await llamadas("config_guardar")).map((l) => l.args), [{ config: { cerrarABandeja: true } }]);
    assert.deepEqual(await llamadas("inicio_windows_configurar"), []);
    assert.deepEqual(await pagina.evaluate(() => [localStorage.getItem("preferencias"), localStorage.getItem("ultima-seccion")]), [null, null]);
    assert.equal(await pagina.evaluate(() => document.documentElement.classList.contains("sin-animaciones")), false);
    assert.equal(await pagina.getByRole("radio", { name: "Seguir en la bandeja" }).getAttribute("aria-checked"), "true");
    assert.equal(await pagina.getByRole("radio", { name: "Inicio" }).getAttribute("aria-checked"), "true");
    await cerrar();
  });

  it("restablecer sigue aunque no se pueda guardar la configuración, apaga el inicio y dice qué falló", async () => {
    const motivo = "Acceso denegado.";
    const { pagina, llamadas, cerrar } = await abrirPagina({
      respuestas: {
        ...BASE,
        inicio_windows_estado: { ok: true, valor: { activo: true, minimizada: false, exe: "C:\\Lumo\\lumo.exe" } },
        config_guardar: { ok: false, valor: motivo },
      },
    });
    await pagina.waitForFunction(() => document.querySelector('[aria-label="Abrir con Windows"]')?.getAttribute("aria-checked") === "true");
    await pagina.getByRole("button", { name: "Restablecer" }).click();
    await pagina.getByRole("dialog").getByRole("button", { name: "Restablecer" }).click();
    await pagina.getByRole("alert").waitFor();
    assert.equal(await pagina.getByRole("alert").textContent(), "No se pudo guardar la configuración: " + motivo);
    assert.deepEqual((await llamadas("inicio_windows_configurar")).map((l) => l.args), [{ activo: false, minimizada: false }]);
    assert.equal(await pagina.getByRole("switch", { name: "Abrir con Windows" }).getAttribute("aria-checked"), "false");
    await cerrar();
  });

  it("restablecer con las dos cosas fallando las nombra a las dos", async () => {
    const { pagina, cerrar } = await abrirPagina({
      respuestas: {
        ...BASE,
        inicio_windows_estado: { ok: true, valor: { activo: true, minimizada: true, exe: "C:\\Lumo\\lumo.exe" } },
        config_guardar: { ok: false, valor: "Disco lleno." },
        inicio_windows_configurar: { ok: false, valor: "Sin permiso." },
      },
    });
    await pagina.waitForFunction(() => document.querySelector('[aria-label="Abrir con Windows"]')?.getAttribute("aria-checked") === "true");
    await pagina.getByRole("button", { name: "Restablecer" }).click();
    await pagina.getByRole("dialog").getByRole("button", { name: "Restablecer" }).click();
    await pagina.getByRole("alert").waitFor();
    assert.equal(
      await pagina.getByRole("alert").textContent(),
      "No se pudo guardar la configuración: Disco lleno. No se pudo cambiar el inicio con Windows: Sin permiso.",
    );
    assert.equal(await pagina.getByRole("switch", { name: "Abrir con Windows" }).getAttribute("aria-checked"), "true");
    await cerrar();
  });

  it("abrir la carpeta de datos espera al host y muestra su falla", async () => {
    const texto = "No existe /home/ana/.config/com.ombrevale.lumo.";
    const { pagina, cerrar } = await abrirPagina({
      respuestas: { ...BASE, abrir: { ok: false, valor: texto } },
      dirDatos: "/home/ana/.config/com.ombrevale.lumo",
    });
    const fila = pagina.locator(".fila", { hasText: "Carpeta de datos" });
    await fila.getByRole("button", { name: "Abrir" }).click();
    await pagina.getByRole("alert").waitFor();
    assert.equal(await pagina.getByRole("alert").textContent(), texto);
    const abiertos = await pagina.evaluate(() => window.__falso.mensajes.filter((m) => m.tipo === "abrir"));
    assert.deepEqual(abiertos.map((m) => m.destino), ["/home/ana/.config/com.ombrevale.lumo"]);
    assert.equal(typeof abiertos[0].id, "number");
    await fila.getByRole("button", { name: "Abrir" }).waitFor();
    await cerrar();
  });

  it("restablecer con el inicio con Windows prendido lo apaga", async () => {
    const { pagina, llamadas, cerrar } = await abrirPagina({ respuestas: { ...BASE, inicio_windows_estado: { ok: true, valor: { activo: true, minimizada: true, exe: "C:\\Lumo\\lumo.exe" } } } });
    await pagina.waitForFunction(() => document.querySelector('[aria-label="Abrir con Windows"]')?.getAttribute("aria-checked") === "true");
    await pagina.getByRole("button", { name: "Restablecer" }).click();
    await pagina.getByRole("dialog").getByRole("button", { name: "Restablecer" }).click();
    await pagina.getByRole("status").waitFor();
    assert.deepEqual((await llamadas("inicio_windows_configurar")).map((l) => l.args), [{ activo: false, minimizada: false }]);
    assert.equal(await pagina.getByRole("switch", { name: "Abrir con Windows" }).getAttribute("aria-checked"), "false");
    await cerrar();
  });

  it("los enlaces y la carpeta de datos se abren por el puente", async () => {
    const { pagina, cerrar } = await abrirPagina({ respuestas: BASE });
    await pagina.getByRole("button", { name: "Sitio web" }).click();
    await pagina.getByRole("button", { name: /Discord/ }).click();
    const abiertos = await pagina.evaluate(() => window.__falso.mensajes.filter((m) => m.tipo === "abrir").map((m) => m.destino));
    assert.equal(abiertos.length, 2);
    assert.ok(abiertos.every((d) => d.startsWith("https://")));
    // Without the data folder's path from the host, its button stays off.
    assert.equal(await pagina.locator(".fila", { hasText: "Carpeta de datos" }).getByRole("button", { name: "Abrir" }).isDisabled(), true);
    assert.equal(await pagina.getByText("0.1.0").count(), 1);
    await cerrar();
  });
});
