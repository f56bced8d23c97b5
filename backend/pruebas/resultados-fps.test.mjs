// The community table of frame-rate results on a real PostgreSQL: everyone
// signed in reads it, each user writes only the own rows, and the alias is
// the owner's user name whatever the page sends.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { baseDePrueba, como as comoEn, falla } from "./roles.mjs";

let ana;
let beto;

const base = baseDePrueba({
  cuentas: { ana: { email: "ana@prueba.ar", usuario: "ana" }, beto: { email: "beto@prueba.ar" } },
  alEmpezar: (ids) => ({ ana, beto } = ids),
});
const como = (uid, f) => comoEn(base, uid, f);

const VALORES = "fps_antes, low1_antes, low01_antes, fps_despues, low1_despues, low01_despues";
const publicar = (uid, juego, alias, fps = 100, usuario = null) =>
  como(uid, (c) =>
    c.query(
      `insert into public.resultados_fps (${usuario ? "usuario_id, " : ""}alias, juego, gpu, ${VALORES}) values (${usuario ? "$4, " : ""}$1, $2, 'RTX', $3, 1, 1, $3, 1, 1)
       on conflict (usuario_id, juego) do update set alias = excluded.alias, fps_despues = excluded.fps_despues`,
      usuario ? [alias, juego, fps, usuario] : [alias, juego, fps],
    ),
  );

describe("resultados_fps", () => {
  it("el alias es siempre el nombre de usuario del dueño, mande lo que mande la página", async () => {
    await publicar(ana, "CS2", "otro_nombre");
    await publicar(beto, "CS2", "ana");
    const r = await como(ana, (c) => c.query("select usuario_id, alias from public.resultados_fps order by alias nulls last"));
    assert.deepEqual(r.rows, [{ usuario_id: ana, alias: "ana" }, { usuario_id: beto, alias: null }]);
  });

  it("una fila por usuario y juego: publicar de nuevo la actualiza", async () => {
    await publicar(ana, "CS2", "ana", 100);
    await publicar(ana, "CS2", "ana", 140);
    await publicar(ana, "Deadlock", "ana", 90);
    const r = await base.pool.query("select juego, fps_despues from public.resultados_fps order by juego");
    assert.deepEqual(r.rows, [{ juego: "CS2", fps_despues: 140 }, { juego: "Deadlock", fps_despues: 90 }]);
  });

  it("nadie publica, cambia ni borra a nombre de otro", async () => {
    await falla(publicar(beto, "CS2", "x", 100, ana), /row-level security/);
    await publicar(ana, "CS2", "ana");
    const cambio = await como(beto, (c) => c.query("update public.resultados_fps set fps_despues = 1"));
    const borrado = await como(beto, (c) => c.query("delete from public.resultados_fps"));
    assert.equal(cambio.rowCount, 0);
    assert.equal(borrado.rowCount, 0);
    const propio = await como(ana, (c) => c.query("delete from public.resultados_fps where usuario_id = $1", [ana]));
    assert.equal(propio.rowCount, 1);
  });

  it("sin sesión no se lee ni se escribe; los valores fuera de rango se rechazan", async () => {
    await publicar(ana, "CS2", "ana");
    await falla(como("anon", (c) => c.query("select * from public.resultados_fps")), /permission denied/);
    await falla(publicar(ana, "", "ana"), /check constraint/);
    await falla(publicar(ana, "CS2", "ana", -1), /check constraint/);
  });
});
