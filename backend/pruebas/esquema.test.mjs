// The schema on a real PostgreSQL: the procedures and the row rules, each
// checked as two different signed-in users (and as nobody).
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { migrar } from "../doble/postgres.mjs";
import { baseDePrueba, como as comoEn, falla } from "./roles.mjs";

let ana;
let beto;

const base = baseDePrueba({
  cuentas: { ana: { email: "ana@prueba.ar" }, beto: { email: "beto@prueba.ar" } },
  alEmpezar: (ids) => ({ ana, beto } = ids),
});
const como = (uid, f) => comoEn(base, uid, f);

const elegir = (uid, nombre) => como(uid, (c) => c.query("select public.elegir_usuario($1)", [nombre]));
const disponible = async (uid, nombre) => (await como(uid, (c) => c.query("select public.usuario_disponible($1) as r", [nombre]))).rows[0].r;
const nombreDe = async (uid) => (await base.pool.query("select usuario from public.perfiles where id = $1", [uid])).rows[0].usuario;

describe("perfiles", () => {
  it("cada cuenta nueva tiene su perfil sin nombre", async () => {
    const r = await base.pool.query("select id, usuario from public.perfiles order by id");
    assert.deepEqual(r.rows.map((f) => f.id).sort(), [ana, beto].sort());
    assert.ok(r.rows.every((f) => f.usuario === null));
  });

  it("cada usuario lee solo su fila, también sin filtro", async () => {
    const deAna = await como(ana, (c) => c.query("select id from public.perfiles"));
    const deBeto = await como(beto, (c) => c.query("select id from public.perfiles"));
    assert.deepEqual(deAna.rows, [{ id: ana }]);
    assert.deepEqual(deBeto.rows, [{ id: beto }]);
    const ajena = await como(ana, (c) => c.query("select id from public.perfiles where id = $1", [beto]));
    assert.equal(ajena.rowCount, 0);
  });

  it("nadie cambia el nombre a mano ni crea o borra perfiles: solo por elegir_usuario", async () => {
    await falla(como(ana, (c) => c.query("update public.perfiles set usuario = 'trucho' where id = $1", [ana])), /permission denied/);
    await falla(como(ana, (c) => c.query("insert into public.perfiles (id) values ($1)", [randomUUID()])), /permission denied/);
    await falla(como(ana, (c) => c.query("delete from public.perfiles where id = $1", [beto])), /permission denied/);
    await falla(como(ana, (c) => c.query("select usuario_elegido from public.perfiles")), /permission denied/);
    assert.equal((await base.pool.query("select count(*)::int as n from public.perfiles")).rows[0].n, 2);
  });

  it("sin sesión no se lee ningún perfil ni se llaman los procedimientos de nombre", async () => {
    await falla(como("anon", (c) => c.query("select * from public.perfiles")), /permission denied/);
    await falla(como("anon", (c) => c.query("select public.usuario_disponible('libre')")), /permission denied/);
    await falla(como("anon", (c) => c.query("select public.elegir_usuario('libre')")), /permission denied/);
  });
});

describe("usuario_disponible", () => {
  it("responde por la regla, por el nombre tomado sin importar mayúsculas y por el propio", async () => {
    await elegir(beto, "Beto.gg");
    const regla = { ok: false, motivo: "Usá de 3 a 16 caracteres: letras, números, _ o punto." };
    const casos = [
      ["ab", regla],
      ["a".repeat(17), regla],
      ["con espacio", regla],
      ["ñandu", regla],
      ["guion-medio", regla],
      ["", regla],
      ["abc", { ok: true }],
      ["a".repeat(16), { ok: true }],
      ["ana_1.x", { ok: true }],
      ["beto.gg", { ok: false, motivo: "Ya está en uso." }],
      ["BETO.GG", { ok: false, motivo: "Ya está en uso." }],
    ];
    for (const [nombre, esperado] of casos) assert.deepEqual(await disponible(ana, nombre), esperado, nombre);
    assert.deepEqual(await disponible(beto, "beto.GG"), { ok: true }, "el nombre propio no cuenta como tomado");
  });

  it("con una sesión sin usuario en los reclamos pide iniciar sesión", async () => {
    await falla(disponible(null, "libre"), /Tenés que iniciar sesión/);
  });
});

describe("elegir_usuario", () => {
  it("guarda el nombre del que llama y de nadie más", async () => {
    await elegir(ana, "ana.gg");
    assert.equal(await nombreDe(ana), "ana.gg");
    assert.equal(await nombreDe(beto), null);
  });

  it("vuelve a revisar la regla en el servidor", async () => {
    for (const malo of ["ab", "a".repeat(17), "dos palabras", "emoji😀", "a;drop", null]) {
      await falla(elegir(ana, malo), /Usá de 3 a 16 caracteres/);
    }
    assert.equal(await nombreDe(ana), null);
  });

  it("un nombre tomado por otro, con otras mayúsculas, se rechaza", async () => {
    await elegir(beto, "Pepe");
    await falla(elegir(ana, "pepe"), /Ya está en uso\./);
    assert.equal(await nombreDe(ana), null);
  });

  it("cambiarlo espera 30 días desde la última vez; repetir el mismo no cuenta", async () => {
    await elegir(ana, "primero");
    await elegir(ana, "primero");
    await falla(elegir(ana, "segundo"), /Ya cambiaste tu nombre hace poco: lo vas a poder cambiar de nuevo el \d{1,2}\/\d{1,2}\/\d{4}\./);
    assert.equal(await nombreDe(ana), "primero");
    await base.pool.query("update public.perfiles set usuario_elegido = now() - interval '29 days' where id = $1", [ana]);
    await falla(elegir(ana, "segundo"), /hace poco/);
    await base.pool.query("update public.perfiles set usuario_elegido = now() - interval '30 days 1 minute' where id = $1", [ana]);
    await elegir(ana, "segundo");
    assert.equal(await nombreDe(ana), "segundo");
    // The old name is free again.
    await elegir(beto, "primero");
    assert.equal(await nombreDe(beto), "primero");
  });

  it("dos usuarios que piden el mismo nombre a la vez: uno lo consigue y el otro recibe «Ya está en uso.»", async () => {
    const resultados = await Promise.allSettled([elegir(ana, "Codiciado"), elegir(beto, "codiciado")]);
    const bien = resultados.filter((r) => r.status === "fulfilled");
    const mal = resultados.filter((r) => r.status === "rejected");
    assert.equal(bien.length, 1);
    assert.equal(mal.length, 1);
    assert.match(mal[0].reason.message, /^Ya está en uso\.$/);
    const nombres = [await nombreDe(ana), await nombreDe(beto)];
    assert.equal(nombres.filter((n) => n !== null).length, 1);
  });

  it("sin usuario en los reclamos no cambia nada", async () => {
    await falla(elegir(null, "fantasma"), /Tenés que iniciar sesión/);
    assert.equal((await base.pool.query("select count(*)::int as n from public.perfiles where usuario is not null")).rows[0].n, 0);
  });
});

describe("respaldos", () => {
  const guardar = (uid, fila) =>
    como(uid, (c) =>
      c.query(
        "insert into public.respaldos (usuario_id, datos, pc) values ($1, $2, $3) on conflict (usuario_id) do update set datos = excluded.datos, pc = excluded.pc, actualizado = now()",
        [fila.usuario_id, fila.datos, fila.pc],
      ),
    );

  it("cada uno guarda, actualiza y lee solo su fila", async () => {
    await guardar(ana, { usuario_id: ana, datos: { a: 1 }, pc: "PC de Ana" });
    await guardar(beto, { usuario_id: beto, datos: { b: 2 }, pc: "PC de Beto" });
    await guardar(ana, { usuario_id: ana, datos: { a: 3 }, pc: "PC de Ana" });
    const deAna = await como(ana, (c) => c.query("select usuario_id, datos from public.respaldos"));
    assert.deepEqual(deAna.rows, [{ usuario_id: ana, datos: { a: 3 } }]);
    const deBeto = await como(beto, (c) => c.query("select usuario_id, datos from public.respaldos"));
    assert.deepEqual(deBeto.rows, [{ usuario_id: beto, datos: { b: 2 } }]);
  });

  it("sin usuario_id toma el del que llama", async () => {
    await como(ana, (c) => c.query("insert into public.respaldos (datos) values ('{}')"));
    assert.deepEqual((await base.pool.query("select usuario_id from public.respaldos")).rows, [{ usuario_id: ana }]);
  });

  it("nadie escribe, cambia ni borra la fila de otro", async () => {
    await guardar(beto, { usuario_id: beto, datos: { b: 2 }, pc: "PC de Beto" });
    await falla(guardar(ana, { usuario_id: beto, datos: { pisado: true }, pc: "x" }), /row-level security/);
    const cambio = await como(ana, (c) => c.query("update public.respaldos set datos = '{\"pisado\":true}' where usuario_id = $1", [beto]));
    assert.equal(cambio.rowCount, 0);
    const borrado = await como(ana, (c) => c.query("delete from public.respaldos where usuario_id = $1", [beto]));
    assert.equal(borrado.rowCount, 0);
    // Moving the own row onto another user is refused too.
    await guardar(ana, { usuario_id: ana, datos: {}, pc: null });
    await falla(como(ana, (c) => c.query("update public.respaldos set usuario_id = $1 where usuario_id = $2", [beto, ana])), /row-level security|duplicate key/);
    const r = await base.pool.query("select usuario_id, datos from public.respaldos order by pc nulls first");
    assert.deepEqual(r.rows.find((f) => f.usuario_id === beto).datos, { b: 2 });
  });

  it("sin sesión no se lee ni se escribe", async () => {
    await falla(como("anon", (c) => c.query("select * from public.respaldos")), /permission denied/);
    await falla(como("anon", (c) => c.query("insert into public.respaldos (usuario_id, datos) values ($1, '{}')", [ana])), /permission denied/);
  });

  it("un respaldo de más de 1 MiB se rechaza", async () => {
    await falla(guardar(ana, { usuario_id: ana, datos: { x: "a".repeat(1024 * 1024) }, pc: null }), /check constraint/);
  });
});

describe("estadisticas_comunidad", () => {
  it("cuenta cuentas, nuevas del mes, PCs y usuarios con nombre, también sin sesión", async () => {
    await elegir(ana, "ana.gg");
    await base.pool.query("update public.perfiles set creado = date_trunc('month', now()) - interval '1 day' where id = $1", [beto]);
    await como(ana, (c) => c.query("insert into public.respaldos (datos, pc) values ('{}', 'PC')"));
    const r = (await como("anon", (c) => c.query("select public.estadisticas_comunidad() as r"))).rows[0].r;
    assert.deepEqual(r, { usuarios: 2, nuevos_mes: 1, pcs: 1, jugadores: 1 });
  });
});

describe("migraciones", () => {
  it("aplicarlas de nuevo no cambia nada ni falla", async () => {
    await elegir(ana, "queda");
    await migrar(base.conexion);
    assert.equal(await nombreDe(ana), "queda");
  });
});
