// "Descargas" and "Desinstalador" over the program's real commands and the
// simulated Windows: programs installed through winget and undone from
// Restauración; a desktop program and a Store app uninstalled with the
// program's leftovers, the leftovers brought back from Restauración; a
// cancelled uninstaller forced. What the real backend cannot produce stays
// on the fake host (descargas.test.mjs, desinstalador.test.mjs).
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { abrirPaginaReal } from "./pagina.mjs";
import { deshacerEnRestauracion, irA } from "./buscar-pagina.mjs";
import { reg } from "./simulado.mjs";

const UNINSTALL = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const RUN = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const SERVICIOS = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\";
const tarjeta = (pagina, nombre) => pagina.locator(`.tarjeta[data-programa="${nombre}"]`);
const fila = (pagina, nombre) => pagina.locator(`tr[data-app="${nombre}"]`);
const claveExiste = (estado, clave) => Object.keys(estado.registro ?? {}).some((k) => k.toLowerCase() === clave.toLowerCase() || k.toLowerCase().startsWith(clave.toLowerCase() + "\\"));
const valorExiste = (estado, clave, nombre) =>
  Object.entries(estado.registro ?? {}).some(([k, v]) => k.toLowerCase() === clave.toLowerCase() && Object.keys(v).some((n) => n.toLowerCase() === nombre.toLowerCase()));
const ordenados = (l) => [...l].sort();

describe("Descargas sobre el backend real", () => {
  it("marca lo que ya está, instala dos programas con winget, muestra el que falla y Restauración desinstala uno", async () => {
    const estado = { winget: { instalados: ["Google.Chrome"], codigos: { "OBSProject.OBSStudio": 1603 } } };
    reg(estado, UNINSTALL + "Mozilla Firefox 128.0 (x64 es-AR)", "DisplayName", "String", "Mozilla Firefox (x64 es-AR)");
    const { pagina, backend, llamadas, errores, cerrar } = await abrirPaginaReal({ seccion: "descargas", estado });
    try {
      // The winget id, and the uninstall name for a program winget did not install.
      await tarjeta(pagina, "Google Chrome").getByText("Instalado").waitFor();
      await tarjeta(pagina, "Firefox").getByText("Instalado").waitFor();
      assert.equal(await tarjeta(pagina, "Google Chrome").getByRole("checkbox").count(), 0);
      await pagina.getByText("0 programas elegidos").waitFor();

      for (const p of ["Brave", "Discord", "OBS Studio"]) await tarjeta(pagina, p).click();
      await pagina.getByText("3 programas elegidos").waitFor();
      await pagina.getByRole("button", { name: "Instalar elegidos" }).click();
      const dialogo = pagina.getByRole("dialog", { name: "Instalar 3 programas" });
      await dialogo.getByText("Brave, Discord, OBS Studio. Se bajan de la fuente oficial de cada uno y se instalan solos.").waitFor();
      await dialogo.getByRole("button", { name: "Instalar" }).click();
      await pagina.getByRole("alert").filter({ hasText: "OBS Studio: No se pudo instalar (código 1603)." }).waitFor();
      await tarjeta(pagina, "Brave").getByText("Instalado").waitFor();
      await tarjeta(pagina, "Discord").getByText("Instalado").waitFor();
      await tarjeta(pagina, "OBS Studio").getByText("Error").waitFor();
      await pagina.getByText("0 programas elegidos").waitFor();
      assert.deepEqual(
        (await llamadas("descargas_instalar")).map((l) => l.args),
        [
          { id: "Brave.Brave", nombre: "Brave" },
          { id: "Discord.Discord", nombre: "Discord" },
          { id: "OBSProject.OBSStudio", nombre: "OBS Studio" },
        ],
      );

      // Windows has the two, and winget ran silently for each of them.
      const despues = backend.estado();
      assert.deepEqual(despues.winget.instalados, ["Google.Chrome", "Brave.Brave", "Discord.Discord"]);
      const winget = despues.lanzados.filter((l) => l.programa === "winget" && ["Brave.Brave", "Discord.Discord"].includes(l.argumentos[2]));
      assert.deepEqual(winget.map((l) => l.argumentos.slice(0, 3)), [["install", "--id", "Brave.Brave"], ["install", "--id", "Discord.Discord"]]);
      for (const l of winget) for (const a of ["--silent", "--source", "--accept-package-agreements"]) assert.ok(l.argumentos.includes(a), JSON.stringify(l));
      const historial = (await backend.pedir("historial_listar")).valor;
      assert.deepEqual(
        historial.map((c) => [c.descripcion, c.deshacer]),
        [
          ["Instalaste Discord", { tipo: "winget_desinstalar", id: "Discord.Discord" }],
          ["Instalaste Brave", { tipo: "winget_desinstalar", id: "Brave.Brave" }],
        ],
      );

      // Opened again, the page reads what is installed from Windows.
      await pagina.reload();
      await tarjeta(pagina, "Brave").getByText("Instalado").waitFor();
      await tarjeta(pagina, "Discord").getByText("Instalado").waitFor();
      assert.equal(await tarjeta(pagina, "OBS Studio").getByRole("checkbox").count(), 1);

      await irA(pagina, "Restauración");
      await deshacerEnRestauracion(pagina, "Instalaste Brave", "Se va a desinstalar lo que instalaste: Brave.");
      assert.deepEqual(backend.estado().winget.instalados, ["Google.Chrome", "Discord.Discord"]);
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });
});

// Foo Editor by Foo Soft with its files, keys, start-up value, task and
// service; a second program uses a folder named like it; a Store app few
// people use; things of Windows and of other programs that must stay.
const PROGRAMA = "C:\\Program Files\\FooSoft\\FooEditor";
const ROAMING = "C:\\Users\\Usuario\\AppData\\Roaming";
const MENU = ROAMING + "\\Microsoft\\Windows\\Start Menu\\Programs";
const FOO = "Foo Editor (x64) 2.3.1";
// Icons as Windows draws them: the entry's own icon file, the biggest
// program of the folder, the Store package's logo.
const PNG = "data:image/png;base64,";
const ICONO_PROPIO = PNG + "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==";
const ICONO_EXE = PNG + "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYPj/HwADAgH/5ncLrgAAAABJRU5ErkJggg==";
const ICONO_STORE = PNG + "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNg+M/wHwAEAQH/cetH5QAAAABJRU5ErkJggg==";
const NOTICIAS = "C:\\Program Files\\WindowsApps\\Microsoft.BingNews_4.1.0_x64__8wekyb3d8bbwe";
const ARCHIVOS = [
  PROGRAMA + "\\foo.exe",
  PROGRAMA + "\\foo.ico",
  PROGRAMA + "\\unins000.exe",
  "C:\\Program Files\\Common Files\\FooEditor\\foo.dll",
  "C:\\ProgramData\\FooSoftFooEditor\\datos.bin",
  ROAMING + "\\FooEditor\\config.ini",
  "C:\\Users\\Usuario\\AppData\\Local\\FooEditorCache\\cache.bin",
  "C:\\Users\\Usuario\\AppData\\Local\\Otro\\otro.bin",
  MENU + "\\Foo Editor\\Foo Editor.lnk",
  MENU + "\\Otro.lnk",
  "C:\\Users\\Usuario\\Desktop\\Foo Editor.lnk",
  "C:\\Program Files\\Terco\\terco.exe",
];
function maquinaFoo() {
  const e = {};
  const k = UNINSTALL + "FooEditor_is1";
  reg(e, k, "DisplayName", "String", FOO);
  reg(e, k, "Publisher", "String", "Foo Soft, Inc.");
  reg(e, k, "DisplayVersion", "String", "2.3.1");
  reg(e, k, "InstallLocation", "String", PROGRAMA + "\\");
  reg(e, k, "DisplayIcon", "String", `"${PROGRAMA}\\foo.ico",0`);
  reg(e, k, "UninstallString", "String", `"${PROGRAMA}\\unins000.exe" /SILENT`);
  reg(e, UNINSTALL + "Compartido", "DisplayName", "String", "Compartido");
  reg(e, UNINSTALL + "Compartido", "UninstallString", "String", "C:\\ProgramData\\FooSoftFooEditor\\helper.exe /x");
  // An uninstaller the user cancels.
  reg(e, UNINSTALL + "Terco", "DisplayName", "String", "Terco");
  reg(e, UNINSTALL + "Terco", "InstallLocation", "String", "C:\\Program Files\\Terco");
  reg(e, UNINSTALL + "Terco", "UninstallString", "String", "C:\\Program Files\\Terco\\desinstalar.exe");
  e.desinstalar_cancela = ["Terco"];
  e.archivos = [...ARCHIVOS];
  e.iconos = { [PROGRAMA + "\\foo.ico"]: ICONO_PROPIO, [PROGRAMA + "\\foo.exe"]: ICONO_EXE, [NOTICIAS]: ICONO_STORE };
  e.tamanos = { [PROGRAMA + "\\foo.exe"]: 2097152, [ROAMING + "\\FooEditor\\config.ini"]: 1536, "C:\\Program Files\\Terco\\terco.exe": 5.5 * 1024 * 1024 };
  // Terco's entry has no size or date: they come from its folder.
  e.fechas = { "C:\\Program Files\\Terco": "2023-01-09" };
  reg(e, "HKCU\\Software\\FooSoft\\FooEditor", "Tema", "String", "oscuro");
  reg(e, "HKLM\\SOFTWARE\\FooEditor", "Version", "String", "2.3.1");
  reg(e, RUN, "FooEditorTray", "String", `"${PROGRAMA}\\tray.exe" -min`);
  reg(e, RUN, "Otro", "String", "C:\\otro.exe");
  e.tareas = { "\\FooEditor Update": { acciones: [{ Execute: PROGRAMA + "\\upd.exe", Arguments: "/q" }], habilitada: true } };
  reg(e, SERVICIOS + "FooSvc", "ImagePath", "ExpandString", `"${PROGRAMA}\\svc.exe"`);
  reg(e, SERVICIOS + "FooSvc", "DisplayName", "String", "Foo Editor Service");
  reg(e, SERVICIOS + "FooSvc", "Start", "DWord", 2);
  e.servicios = { FooSvc: { corriendo: true } };
  e.paquetes_appx = [
    {
      Name: "Microsoft.BingNews",
      PackageFamilyName: "Microsoft.BingNews_8wekyb3d8bbwe",
      PackageFullName: "Microsoft.BingNews_4.1.0_x64__8wekyb3d8bbwe",
      Publisher: "CN=Microsoft Corporation, O=Microsoft Corporation, L=Redmond, S=Washington, C=US",
      Version: "4.1.0",
      InstallLocation: NOTICIAS,
    },
  ];
  e.menu_inicio = [{ Name: "Noticias", AppID: "Microsoft.BingNews_8wekyb3d8bbwe!AppexNews" }];
  return e;
}

describe("Desinstalador sobre el backend real", () => {
  it("desinstala un programa y una app de la Store, borra solo los restos seguros y Restauración los devuelve", async () => {
    const { pagina, backend, llamadas, errores, cerrar } = await abrirPaginaReal({ seccion: "desinstalador", estado: maquinaFoo() });
    try {
      await pagina.getByText("Hay 1 app que sobran").waitFor();
      await pagina.getByText(/^4 apps instaladas/).waitFor();
      await fila(pagina, "Noticias").getByText("Sugerida").waitFor();
      // The icon file the uninstall entry names wins over the folder's
      // biggest program; a Store app shows its package logo.
      await fila(pagina, FOO).locator(`img[src="${ICONO_PROPIO}"]`).waitFor();
      await fila(pagina, "Noticias").locator(`img[src="${ICONO_STORE}"]`).waitFor();
      assert.equal(await fila(pagina, "Terco").locator("img").count(), 0);
      await fila(pagina, FOO).getByRole("checkbox", { name: `Elegir ${FOO}` }).click();
      await pagina.getByRole("button", { name: "Elegir las sugeridas" }).click();
      await pagina.getByRole("button", { name: "Desinstalar elegidas (2)" }).click();
      const conf = pagina.getByRole("dialog", { name: "Confirmar desinstalación" });
      await conf.getByText("¿Seguro que querés desinstalar estas apps?").waitFor();
      await conf.getByText("Se borran solo los restos seguros; los dudosos no se tocan. Los programas abren su propio desinstalador.").waitFor();
      await conf.getByRole("button", { name: "Desinstalar" }).click();

      const res = pagina.getByRole("dialog", { name: "Resultado de la desinstalación" });
      await res.getByText("2 apps desinstaladas").waitFor({ timeout: 30000 });
      // The search ran with the hint the uninstall answered, not forced.
      const buscar = await llamadas("restos_buscar");
      assert.equal(buscar.length, 1);
      assert.equal(buscar[0].args.forzado, false);
      assert.equal(buscar[0].args.pista.nombre, FOO);
      const borrados = (await llamadas("restos_borrar"))[0].args;
      assert.equal(borrados.forzado, false);
      assert.ok(borrados.items.every((r) => r.seguro === true), JSON.stringify(borrados.items));
      const n = borrados.items.length;
      await res.getByText(`Se borraron ${n} restos`).waitFor();
      await res.getByText("2 dudosos quedaron sin tocar").waitFor();
      await res.getByRole("button", { name: "Listo" }).click();
      await fila(pagina, FOO).waitFor({ state: "detached" });
      await fila(pagina, "Noticias").waitFor({ state: "detached" });
      await pagina.getByText("No quedan apps de más").waitFor();

      // Windows: the program's own uninstaller ran, its entry and the Store
      // package are gone, so are its files, keys, start-up value, task and
      // service; what only looks like it and what is another program's stays.
      const e = backend.estado();
      assert.ok(e.lanzados.some((l) => l.programa === PROGRAMA + "\\unins000.exe" && l.argumentos === "/SILENT"), JSON.stringify(e.lanzados));
      assert.equal(claveExiste(e, UNINSTALL + "FooEditor_is1"), false);
      assert.equal(claveExiste(e, UNINSTALL + "Compartido"), true);
      assert.deepEqual(e.paquetes_appx, []);
      assert.deepEqual(ordenados(e.archivos), ordenados([
        "C:\\Program Files\\Common Files\\FooEditor\\foo.dll",
        "C:\\ProgramData\\FooSoftFooEditor\\datos.bin",
        "C:\\Users\\Usuario\\AppData\\Local\\FooEditorCache\\cache.bin",
        "C:\\Users\\Usuario\\AppData\\Local\\Otro\\otro.bin",
        MENU + "\\Otro.lnk",
        "C:\\Program Files\\Terco\\terco.exe",
      ]));
      assert.equal(e.papelera.length, 4);
      assert.equal(claveExiste(e, "HKCU\\Software\\FooSoft\\FooEditor"), false);
      assert.equal(claveExiste(e, "HKLM\\SOFTWARE\\FooEditor"), false);
      assert.equal(valorExiste(e, RUN, "FooEditorTray"), false);
      assert.equal(valorExiste(e, RUN, "Otro"), true);
      assert.equal("\\FooEditor Update" in e.tareas, false);
      assert.equal(claveExiste(e, SERVICIOS + "FooSvc"), false);

      const historial = (await backend.pedir("historial_listar")).valor;
      assert.deepEqual(ordenados(historial.map((c) => c.descripcion)), ordenados([`Desinstalaste ${FOO}`, "Desinstalaste Noticias", `Limpiaste ${n} restos de ${FOO}`]));

      await irA(pagina, "Restauración");
      await deshacerEnRestauracion(
        pagina,
        `Limpiaste ${n} restos de ${FOO}`,
        "Se recuperan de la papelera los archivos borrados y se restauran las claves del registro, tareas y servicios. El programa en sí no vuelve: para usarlo, instalalo de nuevo.",
      );
      const d = backend.estado();
      assert.deepEqual(ordenados(d.archivos), ordenados(ARCHIVOS));
      assert.deepEqual(d.papelera, []);
      assert.equal(claveExiste(d, "HKCU\\Software\\FooSoft\\FooEditor"), true);
      assert.equal(claveExiste(d, "HKLM\\SOFTWARE\\FooEditor"), true);
      assert.equal(valorExiste(d, RUN, "FooEditorTray"), true);
      assert.equal("\\FooEditor Update" in d.tareas, true);
      assert.equal(claveExiste(d, SERVICIOS + "FooSvc"), true);
      // The program itself does not come back.
      assert.equal(claveExiste(d, UNINSTALL + "FooEditor_is1"), false);
      // The uninstalls cannot be undone: the page says how to get them back.
      const cambios = pagina.getByRole("list", { name: "Cambios hechos con la app" });
      assert.equal(await cambios.getByRole("listitem").filter({ hasText: "Desinstalaste" }).getByText("Reinstalar a mano").count(), 2);
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });

  it("un desinstalador cancelado queda sin terminar; forzar busca con la pista del programa y borra lo elegido", async () => {
    const { pagina, backend, llamadas, errores, cerrar } = await abrirPaginaReal({ seccion: "desinstalador", estado: maquinaFoo() });
    try {
      await fila(pagina, "Terco").getByText("9/1/2023").waitFor();
      await fila(pagina, "Terco").getByText("5,5 MB").waitFor();
      assert.ok((await llamadas("apps_detalles")).some((l) => l.args.que === "tamanos" && l.args.items.some((x) => x.ruta === "C:\\Program Files\\Terco" && x.sinTamano && x.sinFecha)));
      await fila(pagina, "Terco").getByRole("button", { name: "Desinstalar Terco" }).click();
      await pagina.getByRole("dialog", { name: "Confirmar desinstalación" }).getByRole("button", { name: "Desinstalar" }).click();
      const res = pagina.getByRole("dialog", { name: "Resultado de la desinstalación" });
      await res.getByText("No se terminó de desinstalar").waitFor({ timeout: 30000 });
      await res.getByText("Se canceló o falta completar la ventana de su desinstalador.").waitFor();
      assert.equal((await llamadas("restos_buscar")).length, 0);
      // Still installed: no history entry for it.
      assert.equal(claveExiste(backend.estado(), UNINSTALL + "Terco"), true);
      assert.deepEqual((await backend.pedir("historial_listar")).valor, []);

      await res.getByRole("button", { name: "Forzar desinstalación" }).click();
      await pagina.getByRole("dialog", { name: "Forzar desinstalación de Terco" }).getByRole("button", { name: "Buscar" }).click();
      const rev = pagina.getByRole("dialog", { name: "Restos" });
      await rev.getByText("Encontramos 2 cosas que quedaron.", { exact: false }).waitFor();
      await rev.getByText("C:\\Program Files\\Terco", { exact: true }).waitFor();
      await rev.getByText("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Terco", { exact: true }).waitFor();
      assert.equal((await llamadas("app_pista")).length, 1);
      assert.equal((await llamadas("restos_buscar"))[0].args.forzado, true);
      await rev.getByRole("button", { name: "Borrar 2 elegidos" }).click();
      await res.getByText("Desinstalación forzada: 2 cosas borradas").waitFor();
      await res.getByText("Desinstalada").waitFor();
      const e = backend.estado();
      assert.equal(claveExiste(e, UNINSTALL + "Terco"), false);
      assert.equal(e.archivos.includes("C:\\Program Files\\Terco\\terco.exe"), false);
      await res.getByRole("button", { name: "Listo" }).click();
      await fila(pagina, "Terco").waitFor({ state: "detached" });
      const historial = (await backend.pedir("historial_listar")).valor;
      assert.deepEqual(historial.map((c) => [c.tipo, c.descripcion]), [["restos", "Forzaste la desinstalación de Terco"]]);
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });
});
