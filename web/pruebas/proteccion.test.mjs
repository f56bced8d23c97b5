// The protection pages against the program's real commands over the
// simulated Windows: the guardian, the history with its undo, and the cloud
// backup with its restore (the hosted backend's table through a route).
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { CLAVE_SESION } from "./sesion.mjs";
import { abrirPaginaReal } from "./pagina.mjs";
import { SERVICIOS, conServicios, valorReg } from "./simulado.mjs";

const CORS = { "Access-Control-Allow-Origin": "*", "Access-Control-Allow-Headers": "*", "Access-Control-Allow-Methods": "*" };
const BACKEND = "http://127.0.0.1:47821";

const maquina = () => conServicios({}, { DiagTrack: { start: 2 }, MapsBroker: { start: 2, delayed: true }, WSearch: { start: 2 } });

// The hosted backend as the pages use it: the gate's profile read and the
// user's row of `respaldos` (`fila`), with every upsert recorded.
function nube(fila = null) {
  const estado = { fila, subidas: [] };
  estado.ruta = async (pagina) => {
    await pagina.route(`${BACKEND}/**`, (ruta) => {
      const pedido = ruta.request();
      const url = new URL(pedido.url());
      if (pedido.method() === "OPTIONS") return ruta.fulfill({ status: 204, headers: CORS });
      const json = (status, cuerpo) => ruta.fulfill({ status, headers: CORS, contentType: "application/json", body: cuerpo === undefined ? "" : JSON.stringify(cuerpo) });
      if (url.pathname === "/rest/v1/perfiles") return json(200, [{ usuario: "prueba" }]);
      if (url.pathname === "/rest/v1/respaldos" && pedido.method() === "GET") {
        const filas = estado.fila ? [estado.fila] : [];
        if ((pedido.headers().accept ?? "").includes("vnd.pgrst.object")) return filas.length ? json(200, filas[0]) : json(406, { message: "sin filas" });
        return json(200, filas);
      }
      if (url.pathname === "/rest/v1/respaldos" && pedido.method() === "POST") {
        const cuerpo = JSON.parse(pedido.postData() ?? "null");
        const filaNueva = Array.isArray(cuerpo) ? cuerpo[0] : cuerpo;
        estado.subidas.push(filaNueva);
        estado.fila = { datos: filaNueva.datos, pc: filaNueva.pc, actualizado: filaNueva.actualizado };
        return json(201);
      }
      return json(500, { message: "no previsto en la prueba" });
    });
  };
  return estado;
}

describe("Guardián", () => {
  it("muestra lo que vigila después de apagar un servicio, revisa y deja de vigilar", async () => {
    const { pagina, backend, errores, cerrar } = await abrirPaginaReal({ seccion: "guardian", estado: maquina() });
    try {
      const r = await backend.pedir("servicios_aplicar", { cambios: [{ nombre: "DiagTrack", start: 4, delayed: false }], descripcion: "Apagaste el servicio Telemetría de Windows" });
      assert.equal(r.ok, true, JSON.stringify(r));
      await pagina.reload();
      const vigilados = pagina.getByRole("list", { name: "Vigilados" });
      await vigilados.getByText("Telemetría de Windows").waitFor();
      assert.match(await vigilados.getByRole("listitem").first().innerText(), /En orden/);
      await pagina.getByRole("heading", { name: "Todo en orden" }).waitFor();
      await pagina.getByRole("button", { name: "Revisar ahora" }).click();
      await pagina.getByText("Todo sigue como lo dejaste.").waitFor();
      // Windows puts it back: the check finds it and re-applies it.
      const estado = backend.estado();
      estado.registro[Object.keys(estado.registro).find((k) => k.toLowerCase() === (SERVICIOS + "DiagTrack").toLowerCase())].Start.valor = 2;
      const { writeFileSync } = await import("node:fs");
      writeFileSync(backend.rutas.simulado, JSON.stringify(estado));
      await pagina.getByRole("button", { name: "Revisar ahora" }).click();
      await pagina.getByText("Se volvió a aplicar 1 ajuste.").waitFor();
      assert.equal(valorReg(backend.estado(), SERVICIOS + "DiagTrack", "Start").valor, 4);
      await pagina.getByRole("list", { name: "Actividad" }).getByText(/Windows lo cambió y se volvió a aplicar · recién/).waitFor();
      await vigilados.getByRole("button", { name: "Dejar de vigilar" }).click();
      await pagina.getByText("Sin nada para vigilar").waitFor();
      assert.deepEqual(errores, []);
    } finally {
      await cerrar();
    }
  });

  it("una lectura que falla muestra su texto", async () => {
    const { pagina, cerrar } = await abrirPaginaReal({ seccion: "guardian", respuestas: { guardian_estado: { ok: false, valor: "No se pudo leer el estado del Guardián." } } });
    try {
      await pagina.getByRole("alert").filter({ hasText: "No se pudo leer el estado del Guardián." }).waitFor();
      assert.equal(await pagina.getByRole("button", { name: "Revisar ahora" }).isDisabled(), true);
    } finally {
      await cerrar();
    }
  });
});

describe("Restauración", () => {
  it("muestra la protección del sistema y deshace un cambio del historial", async () => {
    const { pagina, backend, cerrar } = await abrirPaginaReal({ seccion: "restauracion", estado: maquina() });
    try {
      await pagina.getByRole("region", { name: "Protección" }).getByRole("heading", { name: /Protección (activada|desactivada)/ }).waitFor();
      await backend.pedir("servicios_aplicar", { cambios: [{ nombre: "DiagTrack", start: 4, delayed: false }], descripcion: "Apagaste el servicio Telemetría de Windows" });
      await pagina.reload();
      const cambios = pagina.getByRole("list", { name: "Cambios hechos con la app" });
      await cambios.getByText("Apagaste el servicio Telemetría de Windows").waitFor();
      await pagina.getByText("1 vigentes · 1 se pueden deshacer").waitFor();
      await cambios.getByRole("button", { name: "Deshacer" }).click();
      const dialogo = pagina.getByRole("dialog", { name: "Deshacer cambio" });
      await dialogo.getByText("Los servicios vuelven a arrancar como antes de este cambio.").waitFor();
      await dialogo.getByRole("button", { name: "Deshacer" }).click();
      await pagina.getByText("Cambio deshecho.").waitFor();
      await cambios.getByText("Deshecho").waitFor();
      assert.equal(valorReg(backend.estado(), SERVICIOS + "DiagTrack", "Start").valor, 2);
    } finally {
      await cerrar();
    }
  });

  it("«Deshacer todo» deshace del más nuevo al más viejo", async () => {
    const { pagina, backend, llamadas, cerrar } = await abrirPaginaReal({ seccion: "restauracion", estado: maquina() });
    try {
      for (const [nombre, d] of [["DiagTrack", "primero"], ["MapsBroker", "segundo"]]) {
        const r = await backend.pedir("servicios_aplicar", { cambios: [{ nombre, start: 4, delayed: false }], descripcion: d });
        assert.equal(r.ok, true);
      }
      await pagina.reload();
      await pagina.getByRole("button", { name: "Deshacer todo" }).click();
      const dialogo = pagina.getByRole("dialog", { name: "Deshacer todos los cambios" });
      await dialogo.getByText("Se van a deshacer 2 cambios, del más nuevo al más viejo.").waitFor();
      await dialogo.getByRole("button", { name: "Deshacer todo" }).click();
      await pagina.getByText("Todos los cambios se deshicieron.").waitFor();
      const lista = (await backend.pedir("historial_listar")).valor;
      const orden = (await llamadas("historial_deshacer")).map((l) => lista.find((c) => c.id === l.args.id).descripcion);
      assert.deepEqual(orden, ["segundo", "primero"]);
      assert.equal(valorReg(backend.estado(), SERVICIOS + "MapsBroker", "Start").valor, 2);
    } finally {
      await cerrar();
    }
  });
});

describe("Respaldo en la nube", () => {
  it("guarda a mano con el id de la PC, y una PC nueva ve el respaldo de otra como ajeno", async () => {
    const hosted = nube({ datos: { version: 1, pcId: "OTRA-PC", vigilados: { "servicio:DiagTrack": { nombre: "DiagTrack", datos: { start: 4 } } }, locales: {} }, pc: "OTRA", actualizado: new Date().toISOString() });
    const { pagina, cerrar } = await abrirPaginaReal({ seccion: "restauracion", estado: maquina(), rutaBackend: hosted.ruta });
    try {
      const tarjeta = pagina.getByRole("region", { name: "Respaldo en la nube" });
      await tarjeta.getByText("Respaldo de OTRA").waitFor();
      await tarjeta.getByText("1 optimizaciones · recién").waitFor();
      // Another PC's backup: restoring is the highlighted action.
      assert.match(await tarjeta.getByRole("button", { name: "Recuperar" }).getAttribute("class"), /primario/);
      await tarjeta.getByRole("button", { name: "Guardar ahora" }).click();
      await tarjeta.getByText("Guardado en tu cuenta.").waitFor();
      assert.equal(hosted.subidas.length, 1);
      const s = hosted.subidas[0];
      assert.equal(s.usuario_id, "00000000-0000-4000-8000-000000000001");
      assert.equal(typeof s.pc, "string");
      assert.deepEqual(Object.keys(s.datos).sort(), ["locales", "pcId", "superposicion", "version", "vigilados"]);
      assert.equal(await pagina.evaluate(() => localStorage.getItem("nube-subido")), JSON.stringify(s.datos));
    } finally {
      await cerrar();
    }
  });

  it("recuperar aplica solo lo del catálogo y avisa lo que descartó", async () => {
    const datos = {
      version: 1,
      pcId: "OTRA-PC",
      vigilados: {
        "servicio:DiagTrack": { nombre: "DiagTrack", datos: { nombre: "DiagTrack", start: 4, delayed: false } },
        "servicio:WinDefend": { nombre: "Defender", datos: { nombre: "WinDefend", start: 4, delayed: false } },
        "servicio:MapsBroker": { nombre: "MapsBroker", datos: { nombre: "MapsBroker", start: 0 } },
      },
      superposicion: null,
      locales: { "mi-dpi": "1600", [CLAVE_SESION]: "robada" },
    };
    const hosted = nube({ datos, pc: "OTRA", actualizado: new Date(Date.now() - 3 * 3600_000).toISOString() });
    const { pagina, backend, llamadas, cerrar } = await abrirPaginaReal({ seccion: "restauracion", estado: conServicios(maquina(), { WinDefend: { start: 2 } }), rutaBackend: hosted.ruta });
    try {
      const sesion = await pagina.evaluate((k) => localStorage.getItem(k), CLAVE_SESION);
      const tarjeta = pagina.getByRole("region", { name: "Respaldo en la nube" });
      await tarjeta.getByRole("button", { name: "Recuperar" }).click();
      const dialogo = pagina.getByRole("dialog", { name: "Recuperar desde la nube" });
      await dialogo.getByText(/Se van a volver a aplicar 3 optimizaciones guardadas en OTRA \(hace 3 h\)/).waitFor();
      await dialogo.getByRole("button", { name: "Recuperar" }).click();
      await tarjeta
        .getByText(
          "Se recuperó casi todo. No se pudo: servicio:WinDefend: no es un servicio de la app · Mapas descargados: el tipo de inicio guardado no es válido · " +
            `Preferencia «${CLAVE_SESION}»: no es una preferencia de la app`,
        )
        .waitFor({ timeout: 30_000 });
      const estado = backend.estado();
      assert.equal(valorReg(estado, SERVICIOS + "DiagTrack", "Start").valor, 4);
      assert.equal(valorReg(estado, SERVICIOS + "WinDefend", "Start").valor, 2);
      assert.equal(valorReg(estado, SERVICIOS + "MapsBroker", "Start").valor, 2);
      assert.deepEqual((await llamadas("servicios_aplicar")).map((l) => l.args.cambios), [[{ nombre: "DiagTrack", start: 4, delayed: false }]]);
      assert.equal(await pagina.evaluate(() => localStorage.getItem("mi-dpi")), "1600");
      assert.equal(await pagina.evaluate((k) => localStorage.getItem(k), CLAVE_SESION), sesion);
      // The restore is in the history, undoable.
      await pagina.getByRole("list", { name: "Cambios hechos con la app" }).getByText("Recuperaste 1 servicios desde la nube").waitFor();
    } finally {
      await cerrar();
    }
  });

  it("sin fila en la nube ofrece guardarla, y un error del servidor se muestra", async () => {
    const hosted = nube(null);
    const ruta = async (pagina) => {
      await hosted.ruta(pagina);
      await pagina.route(`${BACKEND}/rest/v1/respaldos*`, (r) =>
        r.request().method() === "POST"
          ? r.fulfill({ status: 403, headers: CORS, contentType: "application/json", body: JSON.stringify({ message: "permiso denegado para respaldos" }) })
          : r.fallback(),
      );
    };
    const { pagina, cerrar } = await abrirPaginaReal({ seccion: "restauracion", estado: maquina(), rutaBackend: ruta });
    try {
      const tarjeta = pagina.getByRole("region", { name: "Respaldo en la nube" });
      await tarjeta.getByText("Todavía no hay respaldo").waitFor();
      assert.equal(await tarjeta.getByRole("button", { name: "Recuperar" }).count(), 0);
      await tarjeta.getByRole("button", { name: "Guardar ahora" }).click();
      await tarjeta.getByRole("alert").filter({ hasText: "permiso denegado para respaldos" }).waitFor();
      assert.equal(await pagina.evaluate(() => localStorage.getItem("nube-subido")), null);
    } finally {
      await cerrar();
    }
  });
});
