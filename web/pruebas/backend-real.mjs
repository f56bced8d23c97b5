// The program's real command table over the simulated Windows, for the
// browser tests: starts the test program of tests/puente (LUMO_PUENTE) in a
// temporary folder of its own (data folders and the simulated Windows' state
// file), with the simulator in place of PowerShell (LUMO_SIMULADOR), and talks
// to it in JSON lines.
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";

const TOPE_MS = 60_000;

function programa(variable, que) {
  const p = process.env[variable];
  if (!p || !existsSync(p)) throw new Error(`Falta ${que} en ${variable} (${p ?? "sin definir"}): corré las pruebas con ctest.`);
  return p;
}

// `estado`: the simulated Windows (missing areas get their defaults);
// `datos` / `local`: files to put in the roaming / local data folders
// before start (name → object or text).
export async function arrancarBackendReal({ estado, datos = {}, local = {} } = {}) {
  const puente = programa("LUMO_PUENTE", "el programa de prueba del backend");
  const simulador = programa("LUMO_SIMULADOR", "el simulador de Windows");
  const carpeta = mkdtempSync(join(tmpdir(), "lumo-real-"));
  const rutas = { datos: join(carpeta, "datos"), local: join(carpeta, "local"), simulado: join(carpeta, "windows-simulado.json") };
  const poner = (dir, archivos) => {
    for (const [nombre, v] of Object.entries(archivos)) {
      mkdirSync(dir, { recursive: true });
      writeFileSync(join(dir, nombre), typeof v === "string" ? v : JSON.stringify(v, null, 2));
    }
  };
  poner(rutas.datos, datos);
  poner(rutas.local, local);
  if (estado !== undefined) writeFileSync(rutas.simulado, JSON.stringify(estado, null, 2));

  const hijo = spawn(puente, [], {
    env: {
      ...process.env,
      LUMO_DIR_DATOS: rutas.datos,
      LUMO_DIR_LOCAL: rutas.local,
      LUMO_WINDOWS_SIMULADO: rutas.simulado,
      LUMO_POWERSHELL: simulador,
    },
    stdio: ["pipe", "pipe", "pipe"],
  });
  let errorSalida = "";
  hijo.stderr.on("data", (d) => {
    errorSalida = (errorSalida + d).slice(-4000);
  });
  const pendientes = new Map();
  const escuchas = new Set();
  const host = [];
  const llamadas = [];
  let proximo = 1;
  let listo;
  const arrancado = new Promise((ok) => (listo = ok));
  let terminado = false;
  const fin = new Promise((ok) => hijo.on("exit", (codigo) => ok(codigo)));
  fin.then((codigo) => {
    terminado = true;
    for (const p of pendientes.values()) p({ ok: false, valor: `El backend de prueba terminó (${codigo}) sin contestar: ${errorSalida}` });
    pendientes.clear();
    listo();
  });

  createInterface({ input: hijo.stdout }).on("line", (linea) => {
    let m;
    try {
      m = JSON.parse(linea);
    } catch {
      host.push({ host: "salida", datos: linea });
      return;
    }
    if ("id" in m && "ok" in m) {
      const p = pendientes.get(m.id);
      pendientes.delete(m.id);
      p?.({ ok: m.ok, valor: m.valor });
    } else if ("evento" in m) {
      for (const f of escuchas) f(m.evento, m.payload, m.ventana);
    } else if (m.host === "listo") {
      listo();
    } else {
      host.push(m);
    }
  });

  await arrancado;
  if (terminado) throw new Error(`El backend de prueba no arrancó: ${errorSalida}`);

  // Answers {ok, valor} as the window host hands it to the page.
  function pedir(comando, args = {}) {
    llamadas.push({ comando, args });
    if (terminado) return Promise.resolve({ ok: false, valor: "El backend de prueba ya terminó." });
    const id = proximo++;
    return new Promise((ok) => {
      const tope = setTimeout(() => {
        pendientes.delete(id);
        ok({ ok: false, valor: `El backend de prueba no contestó ${comando} en ${TOPE_MS / 1000} s.` });
      }, TOPE_MS);
      pendientes.set(id, (r) => {
        clearTimeout(tope);
        ok(r);
      });
      hijo.stdin.write(JSON.stringify({ id, comando, args }) + "\n");
    });
  }

  return {
    carpeta,
    rutas,
    host,
    llamadas,
    pedir,
    // Queues what the next file dialog answers: a path, or null (cancelled).
    responderDialogo: (ruta) => {
      if (!terminado) hijo.stdin.write(JSON.stringify({ dialogo: ruta }) + "\n");
    },
    alEvento: (f) => escuchas.add(f),
    // The simulated Windows as it stands now (null before anything wrote it).
    estado: () => (existsSync(rutas.simulado) ? JSON.parse(readFileSync(rutas.simulado, "utf8")) : null),
    // A file of the roaming data folder, parsed (null when missing).
    archivo: (nombre) => {
      const p = join(rutas.datos, nombre);
      return existsSync(p) ? JSON.parse(readFileSync(p, "utf8")) : null;
    },
    async cerrar() {
      if (!terminado) hijo.stdin.end();
      const codigo = await Promise.race([fin, new Promise((ok) => setTimeout(() => ok("tope"), 40_000))]);
      if (codigo === "tope") hijo.kill("SIGKILL");
      rmSync(carpeta, { recursive: true, force: true });
      return codigo;
    },
  };
}
