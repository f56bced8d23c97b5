// Game profiles, player cards, FACEIT ranks and recommended configs on a real
// PostgreSQL: each row rule as two users, as an administrator and as nobody.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { baseDePrueba, como as comoEn, falla } from "./roles.mjs";

let ana;
let beto;
let admin;

const base = baseDePrueba({
  cuentas: { ana: { email: "ana@prueba.ar", usuario: "ana.gg" }, beto: { email: "beto@prueba.ar", usuario: "beto" }, admin: { email: "admin@prueba.ar" } },
  alEmpezar: async (ids) => {
    ({ ana, beto, admin } = ids);
    await base.pool.query("truncate public.configs_recomendadas");
    await base.pool.query("insert into public.administradores (usuario_id) values ($1)", [admin]);
  },
});

const como = (uid, f) => comoEn(base, uid, f);
const q = (uid, sql, valores) => como(uid, (c) => c.query(sql, valores));

// The page's upsert: {juego, config, equipo, pc} with the conflict key usuario_id,juego.
const subirPerfil = (uid, juego, config, extra = {}) =>
  q(
    uid,
    `insert into public.perfiles_juego (juego, config, equipo, pc${extra.usuario_id ? ", usuario_id" : ""})
     values ($1, $2, '{}', '{}'${extra.usuario_id ? ", $3" : ""})
     on conflict (usuario_id, juego) do update set config = excluded.config, equipo = excluded.equipo, pc = excluded.pc`,
    extra.usuario_id ? [juego, JSON.stringify(config), extra.usuario_id] : [juego, JSON.stringify(config)],
  );

describe("perfiles_juego", () => {
  it("el servidor pone el dueño y el usuario; el upsert cambia el propio y no duplica", async () => {
    await subirPerfil(ana, "cs2", { dpi: 800, sens: 1.2 });
    await subirPerfil(ana, "cs2", { dpi: 400, sens: 2.4 });
    await subirPerfil(beto, "cs2", { dpi: 1600 });
    const filas = (await q(ana, "select usuario_id, usuario, juego, config from public.perfiles_juego order by usuario")).rows;
    assert.deepEqual(filas, [
      { usuario_id: ana, usuario: "ana.gg", juego: "cs2", config: { dpi: 400, sens: 2.4 } },
      { usuario_id: beto, usuario: "beto", juego: "cs2", config: { dpi: 1600 } },
    ]);
  });

  it("nadie sube un perfil a nombre de otro ni cambia o borra el ajeno", async () => {
    await subirPerfil(beto, "valorant", { dpi: 800 });
    await falla(subirPerfil(ana, "valorant", { dpi: 1 }, { usuario_id: beto }), /row-level security/);
    const cambio = await q(ana, "update public.perfiles_juego set config = '{\"dpi\":1}' where usuario_id = $1", [beto]);
    assert.equal(cambio.rowCount, 0);
    const borrado = await q(ana, "delete from public.perfiles_juego where usuario_id = $1", [beto]);
    assert.equal(borrado.rowCount, 0);
    // Neither the owner column nor the copied name can be set by hand.
    await subirPerfil(ana, "valorant", { dpi: 800 });
    await falla(q(ana, "update public.perfiles_juego set usuario_id = $1 where usuario_id = $2", [beto, ana]), /permission denied/);
    await falla(q(ana, "update public.perfiles_juego set usuario = 'beto' where usuario_id = $1", [ana]), /permission denied/);
    const r = await base.pool.query("select usuario_id, config from public.perfiles_juego where usuario_id = $1", [beto]);
    assert.deepEqual(r.rows[0].config, { dpi: 800 });
  });

  it("un administrador borra el perfil de otro; el usuario el suyo", async () => {
    await subirPerfil(ana, "fortnite", { dpi: 800 });
    await subirPerfil(beto, "fortnite", { dpi: 800 });
    assert.equal((await q(ana, "delete from public.perfiles_juego where usuario_id = $1", [ana])).rowCount, 1);
    assert.equal((await q(admin, "delete from public.perfiles_juego where usuario_id = $1", [beto])).rowCount, 1);
    assert.equal((await base.pool.query("select count(*)::int as n from public.perfiles_juego")).rows[0].n, 0);
  });

  it("rechaza juegos desconocidos, mapas que no son planos y perfiles enormes", async () => {
    await falla(subirPerfil(ana, "tetris", {}), /check constraint/);
    await falla(subirPerfil(ana, "cs2", { anidado: { a: 1 } }), /check constraint/);
    await falla(subirPerfil(ana, "cs2", ["lista"]), /check constraint/);
    await falla(subirPerfil(ana, "cs2", { mira: "x".repeat(20000) }), /check constraint/);
  });

  it("el nombre nuevo del usuario llega a sus perfiles publicados", async () => {
    await subirPerfil(ana, "deadlock", { dpi: 800 });
    await base.pool.query("update public.perfiles set usuario = 'ana.nueva' where id = $1", [ana]);
    assert.equal((await base.pool.query("select usuario from public.perfiles_juego")).rows[0].usuario, "ana.nueva");
  });

  it("sin sesión no se lee ni se escribe", async () => {
    await subirPerfil(ana, "cs2", { dpi: 800 });
    await falla(q("anon", "select * from public.perfiles_juego"), /permission denied/);
    await falla(q("anon", "insert into public.perfiles_juego (juego, usuario_id) values ('cs2', $1)", [beto]), /permission denied/);
    // A session without a user id in its claims owns nothing.
    await falla(q(null, "insert into public.perfiles_juego (juego) values ('cs2')"), /null value|row-level security/);
  });
});

describe("jugadores", () => {
  const guardar = (uid, fila) =>
    q(
      uid,
      `insert into public.jugadores (usuario_id, nombre, pais, equipo, bio, redes, foto, banner)
       values ($1, $2, $3, $4, $5, $6, $7, $8)
       on conflict (usuario_id) do update set nombre = excluded.nombre, pais = excluded.pais, equipo = excluded.equipo,
         bio = excluded.bio, redes = excluded.redes, foto = excluded.foto, banner = excluded.banner`,
      [fila.usuario_id ?? uid, fila.nombre ?? null, fila.pais ?? null, fila.equipo ?? null, fila.bio ?? null, JSON.stringify(fila.redes ?? {}), fila.foto ?? null, fila.banner ?? null],
    );

  it("cada uno guarda su tarjeta y todos con sesión la leen", async () => {
    await guardar(ana, { nombre: "Ana", pais: "AR", redes: { steam: "76561197960287930", twitch: "ana_tv" }, foto: `${ana}/1700000000000.webp` });
    const vista = (await q(beto, "select usuario_id, nombre, pais, redes, foto from public.jugadores")).rows;
    assert.deepEqual(vista, [{ usuario_id: ana, nombre: "Ana", pais: "AR", redes: { steam: "76561197960287930", twitch: "ana_tv" }, foto: `${ana}/1700000000000.webp` }]);
  });

  it("nadie escribe la tarjeta de otro", async () => {
    await guardar(beto, { nombre: "Beto" });
    await falla(guardar(ana, { usuario_id: beto, nombre: "pisado" }), /row-level security/);
    assert.equal((await q(ana, "update public.jugadores set nombre = 'pisado' where usuario_id = $1", [beto])).rowCount, 0);
    await falla(q(ana, "delete from public.jugadores where usuario_id = $1", [beto]), /permission denied/);
    assert.equal((await base.pool.query("select nombre from public.jugadores where usuario_id = $1", [beto])).rows[0].nombre, "Beto");
  });

  it("la foto y el banner solo pueden estar en la carpeta del dueño", async () => {
    await falla(guardar(ana, { foto: `${beto}/1700000000000.webp` }), /check constraint/);
    await falla(guardar(ana, { foto: `${ana}/../x.webp` }), /check constraint/);
    await falla(guardar(ana, { banner: `${ana}/banner-nada.webp` }), /check constraint/);
    await guardar(ana, { banner: `${ana}/banner-0b6f3d6a-8a53-4b1e-9b57-4a4f4f2a1c11.webp` });
  });

  it("las redes solo guardan usuarios de redes conocidas", async () => {
    const malas = [
      { steam: "https://evil.example/x" },
      { steam: "a b" },
      { web: "ana" },
      { x: 5 },
      { twitch: "x".repeat(41) },
      ["ana"],
    ];
    for (const redes of malas) await falla(guardar(ana, { redes }), /check constraint/, JSON.stringify(redes));
    for (const [campo, valor] of [["pais", "ar"], ["pais", "ARG"], ["nombre", "n".repeat(41)], ["bio", "b".repeat(301)]]) {
      await falla(guardar(ana, { [campo]: valor }), /check constraint/);
    }
  });

  it("solo un administrador saca la foto de otro, y recibe la ruta para borrar el archivo", async () => {
    const foto = `${beto}/1700000000001.webp`;
    await guardar(beto, { foto });
    await falla(q(ana, "select public.quitar_foto_jugador($1)", [beto]), /Solo un administrador/);
    assert.equal((await base.pool.query("select foto from public.jugadores where usuario_id = $1", [beto])).rows[0].foto, foto);
    const r = await q(admin, "select public.quitar_foto_jugador($1) as vieja", [beto]);
    assert.equal(r.rows[0].vieja, foto);
    assert.equal((await base.pool.query("select foto from public.jugadores where usuario_id = $1", [beto])).rows[0].foto, null);
  });

  it("sin sesión no se lee, y la lista de administradores no la lee nadie", async () => {
    await falla(q("anon", "select * from public.jugadores"), /permission denied/);
    await falla(q(ana, "select * from public.administradores"), /permission denied/);
    await falla(q(ana, "insert into public.administradores values ($1)", [ana]), /permission denied/);
    assert.equal((await q(ana, "select public.es_admin() as a")).rows[0].a, false);
    assert.equal((await q(admin, "select public.es_admin() as a")).rows[0].a, true);
    await falla(q("anon", "select public.es_admin()"), /permission denied/);
  });
});

describe("rangos_faceit", () => {
  it("los leen todos con sesión y ningún cliente los escribe", async () => {
    await base.pool.query("insert into public.rangos_faceit (usuario_id, nickname, nivel, elo, cuenta) values ($1, 'anita', 7, 1500, 'steam:anita')", [ana]);
    assert.equal((await q(beto, "select nickname from public.rangos_faceit")).rows[0].nickname, "anita");
    await falla(q(ana, "insert into public.rangos_faceit (usuario_id, nickname, nivel, elo, cuenta) values ($1, 'yo', 10, 4000, 'steam:yo')", [beto]), /permission denied/);
    await falla(q(ana, "update public.rangos_faceit set nivel = 10"), /permission denied/);
    await falla(q("anon", "select * from public.rangos_faceit"), /permission denied/);
  });

  it("un rango fuera de 1-10 o con ELO negativo no entra", async () => {
    for (const [nivel, elo] of [[0, 100], [11, 100], [5, -1]]) {
      await falla(base.pool.query("insert into public.rangos_faceit (usuario_id, nickname, nivel, elo, cuenta) values ($1, 'x', $2, $3, 'c')", [ana, nivel, elo]), /check constraint/);
    }
  });
});

describe("configs_recomendadas", () => {
  const publicar = (uid, juego, config) =>
    q(
      uid,
      `insert into public.configs_recomendadas (juego, config, parche, notas) values ($1, $2, '1.40', 'notas')
       on conflict (juego) do update set config = excluded.config, parche = excluded.parche, notas = excluded.notas`,
      [juego, JSON.stringify(config)],
    );

  it("solo los administradores la publican y la cambian; todos con sesión la leen", async () => {
    await falla(publicar(ana, "cs2", { dpi: 400 }), /row-level security/);
    await publicar(admin, "cs2", { dpi: 400 });
    await publicar(admin, "cs2", { dpi: 800 });
    const leida = (await q(beto, "select juego, config, parche from public.configs_recomendadas")).rows;
    assert.deepEqual(leida, [{ juego: "cs2", config: { dpi: 800 }, parche: "1.40" }]);
    assert.equal((await q(ana, "update public.configs_recomendadas set parche = 'trucho'")).rowCount, 0);
    await falla(q(ana, "delete from public.configs_recomendadas"), /permission denied/);
    await falla(q("anon", "select * from public.configs_recomendadas"), /permission denied/);
  });
});
