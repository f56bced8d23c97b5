// "Programas al prender" in Chromium: over the real backend and the
// simulated Windows for the main path, and on the fake host with answers
// shaped as the backend's for what the simulation does not hold (Store
// entries, a failing change).
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { ARTEFACTOS, abrirPaginaReal } from "./pagina.mjs";
import { abrirEn, mal, ok } from "./ir-a.mjs";
import { reg } from "./simulado.mjs";

const ent = (o) => ({
  id: `${o.tipo ?? "reg"}:HKCU:${o.nombre}`,
  tipo: "reg",
  ambito: "HKCU",
  clave: o.nombre,
  exe: `C:\\Programas\\${o.nombre}\\${o.nombre}.exe`,
  fabricante: "",
  descripcion: "",
  comando: "",
  origen: "Registro (tu usuario)",
  activo: true,
  existe: true,
  microsoft: false,
  propio: false,
  icono: null,
  ...o,
});

const LISTA = [
  ent({ nombre: "Discord", fabricante: "Discord Inc." }),
  ent({ nombre: "Steam", fabricante: "Valve" }),
  ent({ nombre: "Spotify", tipo: "appx", ambito: "HKCU", clave: "SpotifyAB.SpotifyMusic_zpdnekdrzrea0\\Spotify", bloqueado: false }),
  ent({ nombre: "Ombrevale Lumo", propio: true }),
  ent({ nombre: "SteamVR", exe: "C:\\VR\\vrmonitor.exe" }),
  ent({ nombre: "Contoso Updater", activo: false }),
  ent({ nombre: "Scheduled Start", tipo: "tarea", ambito: "HKLM", clave: "\\Microsoft\\Windows\\WindowsUpdate\\Scheduled Start", descripcion: "Windows Update", microsoft: true, exe: "C:\\Windows\\System32\\sc.exe" }),
];

describe("programas al prender", () => {
  it("juzga cada entrada, esconde las de Windows y saca lo recomendado en una sola llamada", async () => {
    const { pagina, llamadas, errores, cerrar } = await abrirEn("inicioWindows", {
      respuestas: {
        inicio_listar: ok(LISTA),
        inicio_aplicar: ok({ previos: [{ tipo: "reg", ambito: "HKCU", clave: "Discord", activar: true }, { tipo: "reg", ambito: "HKCU", clave: "Steam", activar: true }, { tipo: "appx", ambito: "HKCU", clave: "x", activar: true }], errores: [] }),
      },
    });
    await pagina.getByRole("heading", { name: "Programas al prender", level: 1 }).waitFor();
    const fila = (nombre) => pagina.locator(".entrada-inicio", { has: pagina.getByText(nombre, { exact: true }) });
    await fila("Discord").getByText("Se puede sacar").waitFor();
    assert.equal(await fila("Discord").getByText("Impacto alto").count(), 1);
    assert.equal(await fila("Ombrevale Lumo").getByText("Dejalo").count(), 1);
    // SteamVR is not Steam and matches nothing else.
    assert.equal(await fila("SteamVR").locator(".veredicto").count(), 0);
    // Windows' own task is hidden until asked for.
    assert.equal(await fila("Scheduled Start").count(), 0);
    await pagina.getByText("Mostrar también las tareas de Windows (1). Mejor no tocarlas.").waitFor();
    await pagina.getByText("3 se pueden sacar").waitFor();
    mkdirSync(ARTEFACTOS, { recursive: true });
    await pagina.screenshot({ path: join(ARTEFACTOS, "inicio-windows.png"), fullPage: true });

    // Shown, Windows' task stays "Dejalo" although its text says update.
    await pagina.getByRole("checkbox", { name: "Mostrar también las tareas de Windows" }).click();
    await fila("Scheduled Start").getByText("Dejalo").waitFor();
    await pagina.getByRole("region", { name: "Tareas al iniciar sesión" }).getByText("1/1").waitFor();
    await pagina.getByText("3 se pueden sacar").waitFor();

    // The filter of removable ones.
    await pagina.getByRole("radio", { name: "Se pueden sacar" }).click();
    assert.deepEqual(await pagina.locator(".entrada-nombre").evaluateAll((els) => els.map((e) => e.querySelector(".nombre").textContent)), ["Discord", "Steam", "Spotify"]);
    await pagina.getByRole("searchbox", { name: "Buscar" }).fill("zzz");
    await pagina.getByText("No hay nada con ese nombre.").waitFor();
    await pagina.getByRole("searchbox", { name: "Buscar" }).fill("");

    await pagina.getByRole("button", { name: "Sacar lo recomendado" }).click();
    const dialogo = pagina.getByRole("dialog", { name: "Sacar lo recomendado" });
    await dialogo.getByText("Van a dejar de arrancar con Windows 3 programas: Discord, Steam, Spotify. No se desinstala nada: los abrís cuando los necesites. Se puede deshacer desde Restauración.").waitFor();
    await dialogo.getByRole("button", { name: "Sacar" }).click();
    await pagina.getByText("Listo: 3 programas ya no arrancan con Windows. Lo vas a notar la próxima vez que prendas la PC.").waitFor();
    const aplicar = await llamadas("inicio_aplicar");
    assert.equal(aplicar.length, 1);
    assert.deepEqual(aplicar[0].args, {
      cambios: [
        { tipo: "reg", ambito: "HKCU", clave: "Discord", activar: false },
        { tipo: "reg", ambito: "HKCU", clave: "Steam", activar: false },
        { tipo: "appx", ambito: "HKCU", clave: "SpotifyAB.SpotifyMusic_zpdnekdrzrea0\\Spotify", activar: false },
      ],
      descripcion: "Sacaste 3 programas del inicio de Windows",
    });
    // The list is read again after the change.
    assert.ok((await llamadas("inicio_listar")).length >= 2);
    assert.deepEqual(errores, []);
    await cerrar();
  });

  it("sacar la propia app pregunta antes; un switch manda un cambio con su descripción y muestra los errores", async () => {
    const { pagina, llamadas, cerrar } = await abrirEn("inicioWindows", {
      respuestas: {
        inicio_listar: ok(LISTA),
        inicio_aplicar: ok({ previos: [], errores: ["Contoso Updater: Acceso denegado."] }),
      },
    });
    const fila = (nombre) => pagina.locator(".entrada-inicio", { has: pagina.getByText(nombre, { exact: true }) });
    await fila("Ombrevale Lumo").waitFor();
    await fila("Ombrevale Lumo").getByRole("switch").click();
    const dialogo = pagina.getByRole("dialog", { name: "Sacar Ombrevale Lumo del inicio" });
    await dialogo.waitFor();
    await dialogo.getByRole("button", { name: "Cancelar" }).click();
    await dialogo.waitFor({ state: "detached" });
    assert.equal((await llamadas("inicio_aplicar")).length, 0);
    assert.equal(await fila("Ombrevale Lumo").getByRole("switch").getAttribute("aria-checked"), "true");

    await fila("Contoso Updater").getByRole("switch").click();
    await pagina.getByText("No se pudieron cambiar: Contoso Updater: Acceso denegado.").waitFor();
    assert.deepEqual((await llamadas("inicio_aplicar"))[0].args, {
      cambios: [{ tipo: "reg", ambito: "HKCU", clave: "Contoso Updater", activar: true }],
      descripcion: "Prendiste Contoso Updater en inicio de Windows",
    });
    // A failed change shows no success text.
    assert.equal(await pagina.getByText(/^Listo:/).count(), 0);
    await cerrar();
  });

  it("si la lista no se puede leer muestra el texto de la falla", async () => {
    const { pagina, cerrar } = await abrirEn("inicioWindows", { respuestas: { inicio_listar: mal("Esta función todavía no está disponible en esta versión.") } });
    await pagina.getByRole("alert").getByText("Esta función todavía no está disponible en esta versión.").waitFor();
    assert.equal(await pagina.locator(".entrada-inicio").count(), 0);
    await cerrar();
  });
});

describe("programas al prender sobre el backend real", () => {
  it("lee las entradas del registro, saca lo recomendado en una sola llamada y Windows queda con ellas apagadas", async () => {
    const RUN = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    const estado = {};
    reg(estado, RUN, "Discord", "String", '"C:\\Programas\\Discord\\Discord.exe" --start-minimized');
    reg(estado, RUN, "Steam", "String", '"C:\\Programas\\Steam\\steam.exe" -silent');
    reg(estado, RUN, "SteamVR", "String", "C:\\VR\\vrmonitor.exe");
    // The programs are installed, with their version information.
    estado.archivos = ["C:\\Programas\\Discord\\Discord.exe", "C:\\Programas\\Steam\\steam.exe", "C:\\VR\\vrmonitor.exe"];
    estado.versiones = {
      "C:\\Programas\\Discord\\Discord.exe": { CompanyName: "Discord Inc.", FileDescription: "Discord" },
      "C:\\Programas\\Steam\\steam.exe": { CompanyName: "Valve Corporation", FileDescription: "Steam" },
      "C:\\VR\\vrmonitor.exe": { CompanyName: "Valve Corporation", FileDescription: "vrmonitor" },
    };
    const { pagina, backend, llamadas, errores, cerrar } = await abrirPaginaReal({ seccion: "inicioWindows", estado });
    try {
      const fila = (nombre) => pagina.locator(".entrada-inicio", { has: pagina.getByText(nombre, { exact: true }) });
      await fila("Discord").getByText("Se puede sacar").waitFor();
      await fila("Steam").getByText("Se puede sacar").waitFor();
      // SteamVR is not Steam and matches nothing else.
      assert.equal(await fila("SteamVR").locator(".veredicto").count(), 0);
      await pagina.getByText("2 se pueden sacar").waitFor();
      await pagina.getByRole("button", { name: "Sacar lo recomendado" }).click();
      const dialogo = pagina.getByRole("dialog", { name: "Sacar lo recomendado" });
      await dialogo.getByText(/^Van a dejar de arrancar con Windows 2 programas: Discord, Steam\./).waitFor();
      await dialogo.getByRole("button", { name: "Sacar" }).click();
      await pagina.getByText("Listo: 2 programas ya no arrancan con Windows. Lo vas a notar la próxima vez que prendas la PC.").waitFor();
      assert.equal((await llamadas("inicio_aplicar")).length, 1);
      // Windows' own list says so, and the page shows it read again.
      const lista = (await backend.pedir("inicio_listar")).valor;
      const activo = Object.fromEntries(lista.map((x) => [x.clave, x.activo]));
      assert.deepEqual(activo, { Discord: false, Steam: false, SteamVR: true });
      await pagina.waitForFunction(() => document.querySelectorAll('.entrada-inicio [role="switch"][aria-checked="false"]').length === 2);
      // One history entry that undoes both.
      const historial = (await backend.pedir("historial_listar")).valor;
      assert.equal(historial.filter((c) => c.tipo === "inicio").length, 1);
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });
});
