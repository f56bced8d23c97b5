// The players' photo bucket through the local backend's storage: each user
// writes and removes only in their own folder, with the card editor's file
// names, WebP only and within the size cap; anyone reads the public files.
import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { request } from "node:http";
import { arrancarBase, arrancarDoble, CLAVE, cuentaConSesion } from "./comun.mjs";

let base;
let doble;
let ana;
let beto;
let admin;

before(async () => {
  base = await arrancarBase();
  doble = await arrancarDoble(base);
});
after(async () => {
  await doble?.cerrar();
  await base?.detener();
});

const conSesion = (email) => cuentaConSesion((sql, valores) => base.pool.query(sql, valores), "s".repeat(48), { email, segundos: 600 });

beforeEach(async () => {
  await base.pool.query("delete from storage.objects");
  await base.pool.query("truncate auth.users cascade");
  ana = await conSesion("ana@prueba.ar");
  beto = await conSesion("beto@prueba.ar");
  admin = await conSesion("admin@prueba.ar");
  await base.pool.query("insert into public.administradores values ($1)", [admin.id]);
});

// `sinLargo`: the body goes in chunks, with no Content-Length to check first.
function pedir(metodo, ruta, { cuerpo, tipo = "image/webp", token, clave = CLAVE, cabeceras = {}, sinLargo = false } = {}) {
  return new Promise((resolver, rechazar) => {
    const h = { host: `127.0.0.1:${doble.puerto}`, ...cabeceras };
    if (clave) h.apikey = clave;
    if (token) h.authorization = `Bearer ${token}`;
    if (cuerpo !== undefined) {
      h["content-type"] = tipo;
      if (!sinLargo) h["content-length"] = cuerpo.length;
    }
    const p = request({ host: "127.0.0.1", port: doble.puerto, method: metodo, path: ruta, headers: h, setHost: false }, (r) => {
      const partes = [];
      r.on("data", (x) => partes.push(x));
      r.on("end", () => resolver({ estado: r.statusCode, tipo: r.headers["content-type"], cuerpo: Buffer.concat(partes) }));
    });
    p.on("error", rechazar);
    if (cuerpo !== undefined) p.write(cuerpo);
    p.end();
  });
}

const WEBP = Buffer.from("RIFF\x10\x00\x00\x00WEBPVP8 ", "latin1");
const subir = (quien, ruta, extra = {}) => pedir("POST", `/storage/v1/object/fotos-jugadores/${ruta}`, { cuerpo: WEBP, token: quien?.token, ...extra });
const quitar = (quien, rutas) => pedir("DELETE", "/storage/v1/object/fotos-jugadores", { cuerpo: Buffer.from(JSON.stringify({ prefixes: rutas })), tipo: "application/json", token: quien.token });
const cuantos = async () => (await base.pool.query("select count(*)::int as n from storage.objects")).rows[0].n;

describe("fotos-jugadores", () => {
  it("cada uno sube a su carpeta y cualquiera lee la foto por su dirección pública, sin clave", async () => {
    const ruta = `${ana.id}/1700000000000.webp`;
    assert.equal((await subir(ana, ruta)).estado, 200);
    assert.equal((await subir(ana, `${ana.id}/banner-${randomUUID()}.webp`)).estado, 200);
    const leida = await pedir("GET", `/storage/v1/object/public/fotos-jugadores/${ruta}`, { clave: null });
    assert.equal(leida.estado, 200);
    assert.equal(leida.tipo, "image/webp");
    assert.deepEqual(leida.cuerpo, WEBP);
    assert.equal((await pedir("GET", `/storage/v1/object/public/fotos-jugadores/${ana.id}/1.webp`, { clave: null })).estado, 404);
  });

  it("nadie sube a la carpeta de otro, ni otros nombres, ni otros tipos, ni archivos grandes, ni sin sesión", async () => {
    const casos = [
      [ana, `${beto.id}/1700000000000.webp`, {}, 403],
      [ana, `${ana.id}/foto.webp`, {}, 403],
      [ana, `${ana.id}/1700000000000.png`, {}, 403],
      [ana, `${ana.id}/sub/1700000000000.webp`, {}, 403],
      [ana, `${ana.id}/1700000000000.webp`, { tipo: "text/html" }, 415],
      [ana, `${ana.id}/1700000000000.webp`, { cuerpo: Buffer.alloc(1024 * 1024 + 1) }, 413],
      [null, `${ana.id}/1700000000000.webp`, {}, 403],
      [ana, `${ana.id}/..%2F${beto.id}%2F1.webp`, {}, 400],
    ];
    for (const [quien, ruta, extra, estado] of casos) assert.equal((await subir(quien, ruta, extra)).estado, estado, `${ruta} ${JSON.stringify(Object.keys(extra))}`);
    assert.equal(await cuantos(), 0);
  });

  it("un archivo mandado en partes, sin largo declarado, se corta al pasar el tope del bucket", async () => {
    const grande = await subir(ana, `${ana.id}/1700000000000.webp`, { cuerpo: Buffer.alloc(1024 * 1024 + 1), sinLargo: true });
    assert.equal(grande.estado, 413);
    assert.equal(JSON.parse(grande.cuerpo.toString("utf8")).message, "The object exceeded the maximum allowed size");
    assert.equal(await cuantos(), 0);
    assert.equal((await subir(ana, `${ana.id}/1700000000000.webp`, { sinLargo: true })).estado, 200);
    assert.equal(await cuantos(), 1);
  });

  it("solo el dueño borra sus archivos; un administrador borra una foto ajena", async () => {
    const foto = `${beto.id}/1700000000001.webp`;
    await subir(beto, foto);
    const intento = await quitar(ana, [foto]);
    assert.equal(intento.estado, 200);
    assert.deepEqual(JSON.parse(intento.cuerpo), []);
    assert.equal(await cuantos(), 1);
    const delAdmin = await quitar(admin, [foto]);
    assert.deepEqual(JSON.parse(delAdmin.cuerpo).map((o) => o.name), [foto]);
    await subir(ana, `${ana.id}/1700000000002.webp`);
    assert.deepEqual(JSON.parse((await quitar(ana, [`${ana.id}/1700000000002.webp`])).cuerpo).map((o) => o.name), [`${ana.id}/1700000000002.webp`]);
    assert.equal(await cuantos(), 0);
  });

  it("la misma ruta dos veces sin reemplazar choca; con x-upsert reemplaza el archivo propio", async () => {
    const ruta = `${ana.id}/1700000000003.webp`;
    await subir(ana, ruta);
    assert.equal((await subir(ana, ruta)).estado, 409);
    const otro = Buffer.concat([WEBP, Buffer.from("x")]);
    assert.equal((await subir(ana, ruta, { cuerpo: otro, cabeceras: { "x-upsert": "true" } })).estado, 200);
    assert.deepEqual((await base.pool.query("select contenido from storage.objects")).rows[0].contenido, otro);
    // Beto cannot replace Ana's file through x-upsert either.
    assert.equal((await subir(beto, ruta, { cabeceras: { "x-upsert": "true" } })).estado, 403);
  });
});
