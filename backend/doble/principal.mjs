#!/usr/bin/env node
// Starts the local backend: its PostgreSQL in <datos>/postgres, the HTTP
// interface on 127.0.0.1, and the mail sink printing each code here. Stops
// everything on SIGINT/SIGTERM or when the process that started it ends.
//   node principal.mjs --datos CARPETA [--puerto N] [--origen O ...] [--espera-correo S] [--rapido]
import { randomBytes } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { alcanzable, arrancarPostgres, cuentaServidor } from "./postgres.mjs";
import { crearDoble } from "./servidor.mjs";

const LOCAL = JSON.parse(readFileSync(join(dirname(fileURLToPath(import.meta.url)), "..", "local.json"), "utf8"));

const { values: op } = parseArgs({
  options: {
    datos: { type: "string" },
    puerto: { type: "string", default: new URL(LOCAL.url).port },
    origen: { type: "string", multiple: true, default: ["lumo://app"] },
    "espera-correo": { type: "string", default: "60" },
    rapido: { type: "boolean", default: false },
  },
  strict: true,
});
if (!op.datos) {
  console.error("Uso: principal.mjs --datos CARPETA [--puerto N] [--origen O] [--espera-correo S] [--rapido]");
  process.exit(2);
}

// Addresses and keys of the outside player-data services, from the
// environment (LUMO_<SERVICIO>_URL, LUMO_<SERVICIO>_CLAVE); unset ones stay off.
function serviciosDeEntorno(entorno) {
  const servicios = {};
  for (const s of ["steam", "faceit", "leetify"]) {
    const url = entorno[`LUMO_${s.toUpperCase()}_URL`];
    if (url) servicios[s] = { url, clave: entorno[`LUMO_${s.toUpperCase()}_CLAVE`] ?? "" };
  }
  return servicios;
}

// The signing secret stays with the data, so sessions survive a restart.
function secreto(carpeta) {
  const ruta = join(carpeta, "secreto-firma");
  if (!existsSync(ruta)) writeFileSync(ruta, randomBytes(48).toString("hex"), { mode: 0o600, flag: "wx" });
  return readFileSync(ruta, "utf8").trim();
}

// Searchable by the account that runs PostgreSQL; the secret inside is 0600.
mkdirSync(op.datos, { recursive: true, mode: 0o711 });
let postgres;
let doble;
let saliendo = false;
async function salir(codigo) {
  if (saliendo) return;
  saliendo = true;
  try {
    await doble?.cerrar();
  } catch (e) {
    console.error(`[backend local] ${e.message}`);
  }
  try {
    await postgres?.detener();
  } catch (e) {
    console.error(`[backend local] PostgreSQL no se detuvo: ${e.message}`);
  }
  process.exit(codigo);
}
for (const s of ["SIGINT", "SIGTERM", "SIGHUP"]) process.on(s, () => salir(0));

// As root the database runs under an unprivileged account; when that account
// cannot reach the data folder (root's home is closed), it lives in /var/lib.
async function carpetaPostgres() {
  const cuenta = await cuentaServidor();
  if (await alcanzable(op.datos, cuenta)) return join(op.datos, "postgres");
  const otra = "/var/lib/ombrevale-lumo/backend-local/postgres";
  mkdirSync(dirname(otra), { recursive: true, mode: 0o755 });
  console.log(`[backend local] ${cuenta.nombre} no llega a ${op.datos}: la base queda en ${otra}`);
  return otra;
}

try {
  postgres = await arrancarPostgres({ carpeta: await carpetaPostgres(), rapido: op.rapido });
  doble = await crearDoble({
    conexion: postgres.conexion,
    puerto: Number(op.puerto),
    clave: LOCAL.clave,
    secreto: secreto(op.datos),
    origenes: op.origen,
    esperaCorreo: Number(op["espera-correo"]),
    servicios: serviciosDeEntorno(process.env),
    alCorreo: ({ email, asunto, codigo }) => console.log(`[backend local] Código de ${asunto} para ${email}: ${codigo}`),
  });
} catch (e) {
  console.error(`[backend local] no arrancó: ${e.message}`);
  await salir(1);
}
console.log(`[backend local] listo en ${doble.url}`);

// Ends with the process that started it, even when that one was killed.
const padre = process.ppid;
setInterval(() => {
  if (process.ppid !== padre) salir(0);
}, 1000).unref();
