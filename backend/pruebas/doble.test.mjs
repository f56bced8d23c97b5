// The local backend over HTTP: how strictly it reads requests, the sign-in
// flow with the mailed codes, sessions, and the row rules seen through it.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { arrancarBase, arrancarDoble, cuentaActiva as cuentaActivaEn, pedirDoble } from "./comun.mjs";

let base;
let doble;

before(async () => {
  base = await arrancarBase();
  doble = await arrancarDoble(base);
});
after(async () => {
  await doble?.cerrar();
  await base?.detener();
});

const pedir = (metodo, ruta, { puerto = doble.puerto, ...opciones } = {}) => pedirDoble(puerto, metodo, ruta, opciones);
const cuentaActiva = (email, clave) => cuentaActivaEn(doble, email, clave);

describe("lectura estricta de los pedidos", () => {
  it("rechaza cada pedido mal formado con el estado y el texto del servicio, y no crea nada", async () => {
    const grande = JSON.stringify({ email: "x@y.com", password: "a".repeat(20000) });
    const casos = [
      ["sin clave", { cabeceras: { apikey: null }, cuerpo: { email: "a@b.com", password: "123456" } }, 401, /Invalid API key/],
      ["clave equivocada", { cabeceras: { apikey: "sb_publishable_otra" }, cuerpo: { email: "a@b.com", password: "123456" } }, 401, /Invalid API key/],
      ["otro Host", { cabeceras: { host: "malo.ejemplo:80" }, cuerpo: { email: "a@b.com", password: "123456" } }, 421, /Misdirected/],
      ["origen no permitido", { cabeceras: { origin: "http://otro.sitio" }, cuerpo: { email: "a@b.com", password: "123456" } }, 403, /Origin not allowed/],
      ["cuerpo demasiado grande", { cuerpo: grande }, 413, /too large/],
      ["no es JSON", { cuerpo: "{email:" }, 400, /not valid JSON/],
      ["UTF-8 roto", { cuerpo: Buffer.from([0x7b, 0x22, 0x65, 0xff, 0x22, 0x3a, 0x31, 0x7d]) }, 400, /UTF-8/],
      ["otro tipo de contenido", { cuerpo: "email=a", cabeceras: { "content-type": "text/plain" } }, 415, /application\/json/],
      ["una lista en vez de un objeto", { cuerpo: [] }, 400, /JSON object/],
      ["un campo de más", { cuerpo: { email: "a@b.com", password: "123456", rol: "admin" } }, 400, /Unexpected field: rol/],
      ["un número en vez del mail", { cuerpo: { email: 5, password: "123456" } }, 400, /email must be a string/],
      ["mail sin forma de mail", { cuerpo: { email: "no-es-mail", password: "123456" } }, 400, /Unable to validate email address: invalid format/],
      ["contraseña corta", { cuerpo: { email: "corta@b.com", password: "12345" } }, 422, /Password should be at least 6 characters/],
    ];
    for (const [nombre, opciones, estado, texto] of casos) {
      const r = await pedir("POST", "/auth/v1/signup", opciones);
      assert.equal(r.estado, estado, `${nombre}: ${JSON.stringify(r.cuerpo)}`);
      assert.match(r.cuerpo.msg ?? r.cuerpo.message, texto, nombre);
    }
    const cuentas = await base.pool.query("select count(*)::int as n from auth.users");
    assert.equal(cuentas.rows[0].n, 0);
    assert.equal(doble.correos.length, 0);
  });

  it("nombres de tabla, columna u orden fuera de la forma se rechazan sin llegar a SQL; los valores viajan como valores", async () => {
    const { access_token: t } = await cuentaActiva("sql@prueba.ar");
    for (const ruta of [
      '/rest/v1/perfiles?select=usuario;drop%20table%20perfiles',
      '/rest/v1/perfiles?select=usuario&order=creado;select%201',
      '/rest/v1/perfiles%22x?select=usuario',
      "/rest/v1/perfiles?usuario%22=eq.x",
      "/rest/v1/perfiles?limit=1;",
    ]) {
      const r = await pedir("GET", ruta, { token: t });
      assert.equal(r.estado, 400, `${ruta}: ${JSON.stringify(r.cuerpo)}`);
    }
    const r = await pedir("GET", `/rest/v1/perfiles?select=usuario&usuario=eq.${encodeURIComponent("x' or '1'='1")}`, { token: t });
    assert.deepEqual([r.estado, r.cuerpo], [200, []]);
    assert.equal((await base.pool.query("select count(*)::int as n from public.perfiles")).rows[0].n, 1);
  });

  it("una página permitida recibe sus cabeceras de CORS, también en la consulta previa", async () => {
    const previa = await pedir("OPTIONS", "/rest/v1/perfiles", { cabeceras: { origin: "http://pagina.permitida", "access-control-request-method": "GET", apikey: null } });
    assert.equal(previa.estado, 204);
    assert.equal(previa.cabeceras["access-control-allow-origin"], "http://pagina.permitida");
    assert.match(previa.cabeceras["access-control-allow-headers"], /apikey/);
  });
});

describe("cuentas y códigos", () => {
  it("alta, activación con el código del correo, entrada y nombre", async () => {
    const email = "nueva@prueba.ar";
    const alta = await pedir("POST", "/auth/v1/signup", { cuerpo: { email, password: "secreto1", data: {}, gotrue_meta_security: {} } });
    assert.equal(alta.estado, 200);
    assert.equal(alta.cuerpo.access_token, undefined, "sin activar no hay sesión");
    const correo = doble.correos.at(-1);
    assert.equal(correo.email, email);
    assert.match(correo.codigo, /^\d{6}$/);
    const antes = await pedir("POST", "/auth/v1/token?grant_type=password", { cuerpo: { email, password: "secreto1" } });
    assert.deepEqual([antes.estado, antes.cuerpo.error_code, antes.cuerpo.msg], [400, "email_not_confirmed", "Email not confirmed"]);
    const v = await pedir("POST", "/auth/v1/verify", { cuerpo: { email, token: correo.codigo, type: "signup" } });
    assert.equal(v.estado, 200);
    assert.ok(v.cuerpo.access_token && v.cuerpo.refresh_token);
    const otra = await pedir("POST", "/auth/v1/verify", { cuerpo: { email, token: correo.codigo, type: "signup" } });
    assert.deepEqual([otra.estado, otra.cuerpo.msg], [403, "Token has expired or is invalid"], "un código sirve una sola vez");
    const mala = await pedir("POST", "/auth/v1/token?grant_type=password", { cuerpo: { email, password: "otra-clave" } });
    assert.deepEqual([mala.estado, mala.cuerpo.msg], [400, "Invalid login credentials"]);
    const entrada = await pedir("POST", "/auth/v1/token?grant_type=password", { cuerpo: { email: "NUEVA@prueba.ar", password: "secreto1" } });
    assert.equal(entrada.estado, 200);
    const eleccion = await pedir("POST", "/rest/v1/rpc/elegir_usuario", { cuerpo: { p_usuario: "nueva.gg" }, token: entrada.cuerpo.access_token });
    assert.equal(eleccion.estado, 204);
    const fila = await pedir("GET", "/rest/v1/perfiles?select=usuario", { token: entrada.cuerpo.access_token, cabeceras: { accept: "application/vnd.pgrst.object+json" } });
    assert.deepEqual(fila.cuerpo, { usuario: "nueva.gg" });
    const repetida = await pedir("POST", "/auth/v1/signup", { cuerpo: { email, password: "secreto1" } });
    assert.deepEqual([repetida.estado, repetida.cuerpo.msg], [422, "User already registered"]);
  });

  it("cinco códigos equivocados gastan el código, aunque después llegue el bueno", async () => {
    const email = "intentos@prueba.ar";
    await pedir("POST", "/auth/v1/signup", { cuerpo: { email, password: "secreto1" } });
    const bueno = doble.ultimoCodigo(email);
    const malo = bueno === "000000" ? "111111" : "000000";
    for (let i = 0; i < 5; i++) assert.equal((await pedir("POST", "/auth/v1/verify", { cuerpo: { email, token: malo, type: "signup" } })).estado, 403);
    const tarde = await pedir("POST", "/auth/v1/verify", { cuerpo: { email, token: bueno, type: "signup" } });
    assert.equal(tarde.estado, 403);
    const reenvio = await pedir("POST", "/auth/v1/resend", { cuerpo: { email, type: "signup" } });
    assert.equal(reenvio.estado, 200);
    const nuevo = doble.ultimoCodigo(email);
    assert.equal((await pedir("POST", "/auth/v1/verify", { cuerpo: { email, token: nuevo, type: "signup" } })).estado, 200);
  });

  it("recuperar la contraseña con el código; la nueva no puede ser igual a la anterior", async () => {
    const email = "olvido@prueba.ar";
    await cuentaActiva(email, "vieja123");
    const ajena = await pedir("POST", "/auth/v1/recover", { cuerpo: { email: "nadie@prueba.ar" } });
    assert.equal(ajena.estado, 200, "la misma respuesta para un mail sin cuenta");
    const correosAntes = doble.correos.length;
    assert.equal((await pedir("POST", "/auth/v1/recover", { cuerpo: { email } })).estado, 200);
    assert.equal(doble.correos.length, correosAntes + 1);
    const v = await pedir("POST", "/auth/v1/verify", { cuerpo: { email, token: doble.ultimoCodigo(email), type: "recovery" } });
    assert.equal(v.estado, 200);
    const igual = await pedir("PUT", "/auth/v1/user", { cuerpo: { password: "vieja123" }, token: v.cuerpo.access_token });
    assert.deepEqual([igual.estado, igual.cuerpo.msg], [422, "New password should be different from the old password."]);
    assert.equal((await pedir("PUT", "/auth/v1/user", { cuerpo: { password: "nueva123" }, token: v.cuerpo.access_token })).estado, 200);
    assert.equal((await pedir("POST", "/auth/v1/token?grant_type=password", { cuerpo: { email, password: "vieja123" } })).estado, 400);
    assert.equal((await pedir("POST", "/auth/v1/token?grant_type=password", { cuerpo: { email, password: "nueva123" } })).estado, 200);
  });

  it("pedir códigos seguidos respeta la espera entre correos", async () => {
    const lento = await arrancarDoble(base, { esperaCorreo: 60 });
    try {
      const email = "apurado@prueba.ar";
      const alta = await pedir("POST", "/auth/v1/signup", { cuerpo: { email, password: "secreto1" }, puerto: lento.puerto });
      assert.equal(alta.estado, 200);
      const otra = await pedir("POST", "/auth/v1/resend", { cuerpo: { email, type: "signup" }, puerto: lento.puerto });
      assert.deepEqual([otra.estado, otra.cuerpo.error_code], [429, "over_email_send_rate_limit"]);
      assert.match(otra.cuerpo.msg, /For security purposes/);
      assert.equal(lento.correos.length, 1);
      // Signing up again too soon is refused and leaves the password as it was.
      const otraAlta = await pedir("POST", "/auth/v1/signup", { cuerpo: { email, password: "cambiada1" }, puerto: lento.puerto });
      assert.equal(otraAlta.estado, 429);
      await base.pool.query("update doble.codigos set enviado = now() - interval '2 minutes' where email = $1", [email]);
      await base.pool.query("update doble.cuentas set confirmada = now() where id = (select id from auth.users where email = $1)", [email]);
      const entrada = await pedir("POST", "/auth/v1/token?grant_type=password", { cuerpo: { email, password: "secreto1" }, puerto: lento.puerto });
      assert.equal(entrada.estado, 200, "la contraseña sigue siendo la primera");
    } finally {
      await lento.cerrar();
    }
  });
});

describe("sesiones", () => {
  it("cerrar las otras sesiones deja viva la propia; cerrar todas apaga también los pedidos a las tablas", async () => {
    const email = "sesiones@prueba.ar";
    await cuentaActiva(email);
    const entrar = async () => (await pedir("POST", "/auth/v1/token?grant_type=password", { cuerpo: { email, password: "secreto1" } })).cuerpo;
    const a = await entrar();
    const b = await entrar();
    assert.equal((await pedir("POST", "/auth/v1/logout?scope=others", { token: a.access_token })).estado, 204);
    assert.equal((await pedir("GET", "/auth/v1/user", { token: a.access_token })).estado, 200);
    const muerta = await pedir("GET", "/auth/v1/user", { token: b.access_token });
    assert.deepEqual([muerta.estado, muerta.cuerpo.error_code], [403, "session_not_found"]);
    assert.equal((await pedir("POST", "/auth/v1/token?grant_type=refresh_token", { cuerpo: { refresh_token: b.refresh_token } })).estado, 400);
    const renovada = await pedir("POST", "/auth/v1/token?grant_type=refresh_token", { cuerpo: { refresh_token: a.refresh_token } });
    assert.equal(renovada.estado, 200);
    assert.equal((await pedir("POST", "/auth/v1/token?grant_type=refresh_token", { cuerpo: { refresh_token: a.refresh_token } })).estado, 400, "un token de renovación sirve una vez");
    const t = renovada.cuerpo.access_token;
    assert.equal((await pedir("GET", "/rest/v1/perfiles?select=usuario", { token: t })).estado, 200);
    assert.equal((await pedir("POST", "/auth/v1/logout?scope=global", { token: t })).estado, 204);
    const despues = await pedir("GET", "/rest/v1/perfiles?select=usuario", { token: t });
    assert.equal(despues.estado, 401);
  });

  it("un token con la firma cambiada no vale", async () => {
    const s = await cuentaActiva("firma@prueba.ar");
    const [c, carga] = s.access_token.split(".");
    const trucho = `${c}.${carga}.${Buffer.from("firma falsa").toString("base64url")}`;
    assert.equal((await pedir("GET", "/auth/v1/user", { token: trucho })).estado, 403);
    assert.equal((await pedir("GET", "/rest/v1/perfiles?select=usuario", { token: trucho })).estado, 401);
  });
});

describe("reglas de filas a través del servicio", () => {
  it("dos usuarios: cada uno ve y cambia solo su respaldo; sin sesión, nada", async () => {
    const ana = await cuentaActiva("ana.http@prueba.ar");
    const beto = await cuentaActiva("beto.http@prueba.ar");
    const subir = (s, datos) =>
      pedir("POST", "/rest/v1/respaldos?on_conflict=usuario_id", {
        token: s.access_token,
        cuerpo: { usuario_id: s.user.id, datos, pc: "PC" },
        cabeceras: { prefer: "resolution=merge-duplicates,return=representation" },
      });
    assert.equal((await subir(ana, { de: "ana" })).estado, 201);
    assert.equal((await subir(ana, { de: "ana", version: 2 })).estado, 201);
    assert.equal((await subir(beto, { de: "beto" })).estado, 201);
    const deAna = await pedir("GET", "/rest/v1/respaldos?select=usuario_id,datos", { token: ana.access_token });
    assert.deepEqual(deAna.cuerpo, [{ usuario_id: ana.user.id, datos: { de: "ana", version: 2 } }]);
    const pisar = await pedir("POST", "/rest/v1/respaldos", { token: ana.access_token, cuerpo: { usuario_id: beto.user.id, datos: {} } });
    assert.equal(pisar.estado, 403, JSON.stringify(pisar.cuerpo));
    const cambiar = await pedir("PATCH", `/rest/v1/respaldos?usuario_id=eq.${beto.user.id}`, { token: ana.access_token, cuerpo: { datos: { pisado: true } }, cabeceras: { prefer: "return=representation" } });
    assert.deepEqual([cambiar.estado, cambiar.cuerpo], [200, []]);
    const borrar = await pedir("DELETE", `/rest/v1/respaldos?usuario_id=eq.${beto.user.id}`, { token: ana.access_token, cabeceras: { prefer: "return=representation" } });
    assert.deepEqual([borrar.estado, borrar.cuerpo], [200, []]);
    const deBeto = await pedir("GET", "/rest/v1/respaldos?select=datos", { token: beto.access_token });
    assert.deepEqual(deBeto.cuerpo, [{ datos: { de: "beto" } }]);
    assert.equal((await pedir("GET", "/rest/v1/respaldos?select=datos")).estado, 401);
    const una = await pedir("GET", "/rest/v1/respaldos?select=datos", { token: ana.access_token, cabeceras: { accept: "application/vnd.pgrst.object+json" } });
    assert.deepEqual(una.cuerpo, { datos: { de: "ana", version: 2 } });
  });

  it("los procedimientos contestan como el cliente espera", async () => {
    const s = await cuentaActiva("rpc@prueba.ar");
    const libre = await pedir("POST", "/rest/v1/rpc/usuario_disponible", { token: s.access_token, cuerpo: { p_usuario: "rpc.libre" } });
    assert.deepEqual([libre.estado, libre.cuerpo], [200, { ok: true }]);
    const mal = await pedir("POST", "/rest/v1/rpc/elegir_usuario", { token: s.access_token, cuerpo: { p_usuario: "a b" } });
    assert.equal(mal.estado, 400);
    assert.equal(mal.cuerpo.message, "Usá de 3 a 16 caracteres: letras, números, _ o punto.");
    const inexistente = await pedir("POST", "/rest/v1/rpc/no_existe", { token: s.access_token, cuerpo: {} });
    assert.deepEqual([inexistente.estado, inexistente.cuerpo.code], [404, "PGRST202"]);
    const sinSesion = await pedir("POST", "/rest/v1/rpc/elegir_usuario", { cuerpo: { p_usuario: "anonimo" } });
    assert.equal(sinSesion.estado, 401);
    const stats = await pedir("POST", "/rest/v1/rpc/estadisticas_comunidad", { cuerpo: {} });
    assert.equal(stats.estado, 200);
    assert.deepEqual(Object.keys(stats.cuerpo).sort(), ["jugadores", "nuevos_mes", "pcs", "usuarios"]);
  });
});
