// "Descargas" in Chromium on the fake host, answers shaped as the backend's.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { ARTEFACTOS } from "./pagina.mjs";
import { abrirEn, mal, ok } from "./ir-a.mjs";

const ESTADO = ok({ ids: ["Google.Chrome"], nombres: ["Mozilla Firefox (x64 es-AR)", "7-Zip 24.08 (x64)"] });
const tarjeta = (pagina, nombre) => pagina.locator(`.tarjeta[data-programa="${nombre}"]`);

describe("descargas", () => {
  it("marca lo instalado, instala lo elegido uno por uno y muestra cada falla", async () => {
    const { pagina, llamadas, errores, cerrar } = await abrirEn("descargas", {
      respuestas: {
        descargas_estado: ESTADO,
        descargas_instalar: ok({ ok: true }),
      },
    });
    await tarjeta(pagina, "Google Chrome").getByText("Instalado").waitFor();
    await tarjeta(pagina, "Firefox").getByText("Instalado").waitFor();
    await tarjeta(pagina, "7-Zip").getByText("Instalado").waitFor();
    // Installed programs cannot be ticked.
    assert.equal(await tarjeta(pagina, "Google Chrome").getByRole("checkbox").count(), 0);
    await pagina.getByText("0 programas elegidos").waitFor();
    mkdirSync(ARTEFACTOS, { recursive: true });
    await pagina.screenshot({ path: join(ARTEFACTOS, "descargas.png") });

    await tarjeta(pagina, "Brave").click();
    await tarjeta(pagina, "Discord").getByRole("checkbox").click();
    await pagina.getByText("2 programas elegidos").waitFor();
    await tarjeta(pagina, "Brave").click();
    await pagina.getByText("1 programa elegido").waitFor();
    await tarjeta(pagina, "Brave").click();
    // Installing: the answer for Discord fails.
    await pagina.evaluate(() => {
      window.__falso.respuestas.descargas_instalar = { ok: true, valor: { ok: true } };
    });
    await pagina.getByRole("button", { name: "Instalar elegidos" }).click();
    const dialogo = pagina.getByRole("dialog", { name: "Instalar 2 programas" });
    await dialogo.getByText("Discord, Brave. Se bajan de la fuente oficial de cada uno y se instalan solos.").waitFor();
    await pagina.evaluate(() => {
      const f = window.__falso;
      const orig = f.respuestas;
      f.respuestas = new Proxy(orig, {
        get(o, k) {
          if (k !== "descargas_instalar") return o[k];
          const ultima = f.llamadas.filter((l) => l.comando === "descargas_instalar").at(-1);
          return ultima?.args.id === "Discord.Discord" ? { ok: false, valor: "winget terminó con el código 1603." } : { ok: true, valor: { ok: true } };
        },
      });
    });
    await dialogo.getByRole("button", { name: "Instalar" }).click();
    await pagina.getByText("Discord: winget terminó con el código 1603.").waitFor();
    await tarjeta(pagina, "Brave").getByText("Instalado").waitFor();
    await tarjeta(pagina, "Discord").getByText("Error").waitFor();
    assert.deepEqual(
      (await llamadas("descargas_instalar")).map((l) => l.args),
      [
        { id: "Discord.Discord", nombre: "Discord" },
        { id: "Brave.Brave", nombre: "Brave" },
      ],
    );
    await pagina.getByText("0 programas elegidos").waitFor();
    assert.deepEqual(errores, []);
    await cerrar();
  });

  it("filtra por nombre o texto, y un programa de página abre solo su dirección https", async () => {
    const { pagina, cerrar } = await abrirEn("descargas", { respuestas: { descargas_estado: ESTADO } });
    const buscar = pagina.getByRole("searchbox", { name: "Buscar un programa" });
    await buscar.fill("nvidia");
    await tarjeta(pagina, "NVIDIA App").waitFor();
    assert.equal(await pagina.getByRole("navigation", { name: "Categorías" }).getByRole("button").count(), 2);
    await tarjeta(pagina, "NVIDIA App").getByRole("button", { name: "Abrir la página de NVIDIA App" }).click();
    await pagina.waitForFunction(() => window.__falso.mensajes.some((m) => m.tipo === "abrir"));
    const abiertos = await pagina.evaluate(() => window.__falso.mensajes.filter((m) => m.tipo === "abrir").map((m) => m.destino));
    assert.deepEqual(abiertos, ["https://www.nvidia.com/es-la/software/nvidia-app/"]);
    await buscar.fill("zzzz");
    await pagina.getByText("Sin coincidencias").waitFor();
    await pagina.getByText("No hay programas que coincidan con «zzzz».").waitFor();
    await cerrar();
  });

  it("si no se puede leer lo instalado muestra la falla y nada cuenta como instalado", async () => {
    const { pagina, cerrar } = await abrirEn("descargas", { respuestas: { descargas_estado: mal("Esta función todavía no está disponible en esta versión.") } });
    await pagina.getByRole("alert").getByText("Esta función todavía no está disponible en esta versión.").waitFor();
    assert.equal(await pagina.getByText("Instalado", { exact: true }).count(), 0);
    assert.equal(await tarjeta(pagina, "Google Chrome").getByRole("checkbox").count(), 1);
    await cerrar();
  });
});
