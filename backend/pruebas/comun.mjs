// A throwaway cluster (and, when asked, the local backend over it) for the tests.
import { chmodSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import pg from "pg";
import { arrancarPostgres } from "../doble/postgres.mjs";
import { crearDoble } from "../doble/servidor.mjs";

export const CLAVE = "sb_publishable_clave-de-las-pruebas-000000000";

export async function arrancarBase() {
  const carpeta = mkdtempSync(join(tmpdir(), "lumo-base-"));
  chmodSync(carpeta, 0o755);
  const pgsql = await arrancarPostgres({ carpeta: join(carpeta, "pg"), rapido: true });
  const pool = new pg.Pool({ ...pgsql.conexion, max: 8 });
  let deteniendo = false;
  pool.on("error", (e) => {
    if (!deteniendo) console.error(`conexión de la prueba perdida: ${e.message}`);
  });
  return {
    conexion: pgsql.conexion,
    pool,
    detener: async () => {
      deteniendo = true;
      await pool.end();
      await pgsql.detener();
      rmSync(carpeta, { recursive: true, force: true });
    },
  };
}

export async function arrancarDoble(base, opciones = {}) {
  const correos = [];
  const doble = await crearDoble({
    conexion: base.conexion,
    clave: CLAVE,
    secreto: "s".repeat(48),
    origenes: ["http://pagina.permitida"],
    esperaCorreo: 0,
    alCorreo: (c) => correos.push(c),
    ...opciones,
  });
  return { ...doble, correos, ultimoCodigo: (email) => correos.filter((c) => c.email === email).at(-1)?.codigo };
}
