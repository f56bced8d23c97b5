// A private PostgreSQL cluster for the local backend and its tests: its data
// in a folder of our own, no TCP at all (only a Unix socket in a 0700 folder),
// run by an unprivileged user (when we are root: the "postgres" account, else
// "nobody"), then the base of the hosted service and the migrations applied.
import { execFile } from "node:child_process";
import { chownSync, chmodSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import pg from "pg";

const correr = promisify(execFile);
const RAIZ = join(dirname(fileURLToPath(import.meta.url)), "..");
export const MIGRACIONES = join(RAIZ, "migraciones");
const BASE = join(RAIZ, "base-local.sql");
export const SUPERUSUARIO = "lumo";
export const BASE_DATOS = "lumo";

export function binariosPostgres() {
  if (process.env.LUMO_PG_BIN) return process.env.LUMO_PG_BIN;
  const raiz = "/usr/lib/postgresql";
  const versiones = existsSync(raiz) ? readdirSync(raiz).filter((v) => /^\d+$/.test(v)).sort((a, b) => Number(b) - Number(a)) : [];
  for (const v of versiones) if (existsSync(join(raiz, v, "bin", "initdb"))) return join(raiz, v, "bin");
  throw new Error('No se encontró PostgreSQL (paquete de Debian "postgresql").');
}

async function idDe(nombre) {
  try {
    const { stdout: u } = await correr("id", ["-u", nombre]);
    const { stdout: g } = await correr("id", ["-g", nombre]);
    return { nombre, uid: Number(u), gid: Number(g) };
  } catch {
    return null;
  }
}

// Who runs the server: ourselves, unless we are root.
async function dueno() {
  if (process.getuid?.() !== 0) return null;
  const cuenta = (await idDe("postgres")) ?? (await idDe("nobody"));
  if (!cuenta) throw new Error("Como root hace falta una cuenta sin privilegios (postgres o nobody) para correr PostgreSQL.");
  return cuenta;
}

function comoDueno(cuenta, programa, args) {
  return cuenta ? correr("runuser", ["-u", cuenta.nombre, "--", programa, ...args]) : correr(programa, args);
}

function entregar(cuenta, ruta) {
  if (cuenta) chownSync(ruta, cuenta.uid, cuenta.gid);
}

// Whether `cuenta` can reach `ruta` (every parent folder searchable).
export async function alcanzable(ruta, cuenta) {
  if (!cuenta) return true;
  try {
    await comoDueno(cuenta, "test", ["-x", ruta]);
    return true;
  } catch {
    return false;
  }
}

export async function cuentaServidor() {
  return dueno();
}

// Starts (creating it when missing) the cluster in `carpeta`. Answers the
// connection settings and `detener`. `rapido` trades durability for speed
// (the tests' throwaway clusters).
export async function arrancarPostgres({ carpeta, rapido = false }) {
  const bin = binariosPostgres();
  const cuenta = await dueno();
  if (!(await alcanzable(dirname(carpeta), cuenta))) {
    throw new Error(`La cuenta ${cuenta.nombre}, que corre PostgreSQL, no llega a ${dirname(carpeta)}.`);
  }
  mkdirSync(carpeta, { recursive: true, mode: 0o700 });
  entregar(cuenta, carpeta);
  const datos = join(carpeta, "datos");
  if (!existsSync(join(datos, "PG_VERSION"))) {
    rmSync(datos, { recursive: true, force: true });
    await comoDueno(cuenta, join(bin, "initdb"), ["-D", datos, "-U", SUPERUSUARIO, "--auth=trust", "-E", "UTF8", "--no-locale", "--no-instructions"]);
  }
  // The socket's folder is short and private: a socket path has a length limit.
  const enchufe = mkdtempSync(join(tmpdir(), "lumo-pg-"));
  chmodSync(enchufe, 0o700);
  entregar(cuenta, enchufe);
  const opciones = [`-c listen_addresses=''`, `-c unix_socket_directories='${enchufe}'`, "-c max_connections=40"];
  if (rapido) opciones.push("-c fsync=off", "-c synchronous_commit=off", "-c full_page_writes=off");
  const registro = join(carpeta, "postgres.log");
  try {
    await comoDueno(cuenta, join(bin, "pg_ctl"), ["-D", datos, "-l", registro, "-w", "-t", "60", "-o", opciones.join(" "), "start"]);
  } catch (e) {
    const cola = existsSync(registro) ? readFileSync(registro, "utf8").split("\n").slice(-15).join("\n") : "";
    rmSync(enchufe, { recursive: true, force: true });
    throw new Error(`PostgreSQL no arrancó: ${e.message}\n${cola}`);
  }
  const conexion = { host: enchufe, port: 5432, user: SUPERUSUARIO };
  const detener = async () => {
    try {
      // A pool's end() answers before its sockets close, so a fast stop can
      // cut a session that is already leaving and its client reports the cut
      // as an error. A smart stop waits for those; only a session that never
      // leaves is cut after the wait.
      try {
        await comoDueno(cuenta, join(bin, "pg_ctl"), ["-D", datos, "-w", "-t", "10", "-m", "smart", "stop"]);
      } catch {
        await comoDueno(cuenta, join(bin, "pg_ctl"), ["-D", datos, "-w", "-m", "fast", "stop"]);
      }
    } finally {
      rmSync(enchufe, { recursive: true, force: true });
    }
  };
  try {
    await crearBase(conexion);
    await migrar({ ...conexion, database: BASE_DATOS });
  } catch (e) {
    await detener().catch(() => {});
    throw e;
  }
  return { conexion: { ...conexion, database: BASE_DATOS }, detener };
}

async function crearBase(conexion) {
  const c = new pg.Client({ ...conexion, database: "postgres" });
  await c.connect();
  try {
    const r = await c.query("select 1 from pg_database where datname = $1", [BASE_DATOS]);
    if (r.rowCount === 0) await c.query(`create database ${BASE_DATOS}`);
  } finally {
    await c.end();
  }
}

// The base of the hosted service, then every migration not applied yet, in
// name order, each in its own transaction.
export async function migrar(conexion, carpeta = MIGRACIONES) {
  const c = new pg.Client(conexion);
  await c.connect();
  try {
    await c.query(readFileSync(BASE, "utf8"));
    await c.query(readFileSync(join(RAIZ, "doble", "cuentas.sql"), "utf8"));
    await c.query(readFileSync(join(RAIZ, "doble", "almacen.sql"), "utf8"));
    await c.query("create table if not exists doble.migraciones (nombre text primary key, aplicada timestamptz not null default now())");
    const hechas = new Set((await c.query("select nombre from doble.migraciones")).rows.map((f) => f.nombre));
    for (const nombre of readdirSync(carpeta).filter((n) => n.endsWith(".sql")).sort()) {
      if (hechas.has(nombre)) continue;
      await c.query("begin");
      try {
        await c.query(readFileSync(join(carpeta, nombre), "utf8"));
        await c.query("insert into doble.migraciones (nombre) values ($1)", [nombre]);
        await c.query("commit");
      } catch (e) {
        await c.query("rollback");
        throw new Error(`La migración ${nombre} falló: ${e.message}`);
      }
    }
  } finally {
    await c.end();
  }
}

// One query on its own connection (tests and tools).
export async function consultar(conexion, sql, valores = []) {
  const c = new pg.Client(conexion);
  await c.connect();
  try {
    return await c.query(sql, valores);
  } finally {
    await c.end();
  }
}
