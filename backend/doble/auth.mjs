// Sign-in service of the local backend: accounts with e-mail and password,
// six-digit codes through the mail sink, signed access tokens and refresh
// tokens. Errors come in the shape and wording the client library reads.
import { createHash, createHmac, randomBytes, randomInt, randomUUID, scrypt, timingSafeEqual } from "node:crypto";
import { promisify } from "node:util";
import { Rechazo, forma, leerCuerpo, responder } from "./http.mjs";

const derivar = promisify(scrypt);
const DURACION_S = 3600;
const VIDA_CODIGO_MIN = 60;
const INTENTOS_CODIGO = 5;
const TOPE_CUERPO = 16 * 1024;
const MAIL = /^[^\s@]{1,64}@[^\s@]+\.[^\s@]{2,}$/;

export const errorAuth = (estado, codigo, msg) => new Rechazo(estado, { code: estado, error_code: codigo, msg });
const errorForma = (estado, texto) => errorAuth(estado, estado === 413 ? "request_too_large" : "validation_failed", texto);

const base64url = (b) => Buffer.from(b).toString("base64url");
const hash = (t) => createHash("sha256").update(t).digest("hex");

async function hashClave(clave) {
  const sal = randomBytes(16);
  const d = await derivar(clave, sal, 32);
  return `scrypt$${sal.toString("hex")}$${d.toString("hex")}`;
}

async function claveCorrecta(clave, guardada) {
  const [tipo, sal, d] = guardada.split("$");
  if (tipo !== "scrypt" || !sal || !d) return false;
  const calculada = await derivar(clave, Buffer.from(sal, "hex"), 32);
  const esperada = Buffer.from(d, "hex");
  return esperada.length === calculada.length && timingSafeEqual(esperada, calculada);
}

export function firmarToken(secreto, carga) {
  const cabeza = base64url(JSON.stringify({ alg: "HS256", typ: "JWT" }));
  const cuerpo = base64url(JSON.stringify(carga));
  const firma = createHmac("sha256", secreto).update(`${cabeza}.${cuerpo}`).digest("base64url");
  return `${cabeza}.${cuerpo}.${firma}`;
}

// The claims of a well-signed, unexpired token, else null.
export function leerToken(secreto, token) {
  const partes = token.split(".");
  if (partes.length !== 3) return null;
  const esperada = createHmac("sha256", secreto).update(`${partes[0]}.${partes[1]}`).digest();
  const dada = Buffer.from(partes[2], "base64url");
  if (dada.length !== esperada.length || !timingSafeEqual(dada, esperada)) return null;
  try {
    const cabeza = JSON.parse(Buffer.from(partes[0], "base64url").toString("utf8"));
    if (cabeza.alg !== "HS256") return null;
    const carga = JSON.parse(Buffer.from(partes[1], "base64url").toString("utf8"));
    if (typeof carga.exp !== "number" || carga.exp * 1000 <= Date.now()) return null;
    return carga;
  } catch {
    return null;
  }
}

function usuarioJson(f) {
  return {
    id: f.id,
    aud: "authenticated",
    role: "authenticated",
    email: f.email,
    email_confirmed_at: f.confirmada?.toISOString() ?? null,
    confirmed_at: f.confirmada?.toISOString() ?? null,
    ...(f.mail_nuevo ? { new_email: f.mail_nuevo } : {}),
    created_at: f.created_at.toISOString(),
    updated_at: new Date().toISOString(),
    app_metadata: { provider: "email", providers: ["email"] },
    user_metadata: {},
    identities: [],
  };
}

const ASUNTOS = { signup: "activación", recovery: "recuperación", email_change: "cambio de mail" };

export function crearAuth({ pool, secreto, esperaCorreo = 60, alCorreo }) {
  async function consulta(texto, valores) {
    return (await pool.query(texto, valores)).rows;
  }

  async function cuentaPorMail(email) {
    const [f] = await consulta(
      "select u.id, u.email, u.created_at, c.clave, c.confirmada, c.mail_nuevo from auth.users u join doble.cuentas c on c.id = u.id where lower(u.email) = lower($1)",
      [email],
    );
    return f ?? null;
  }

  async function cuentaPorId(id) {
    const [f] = await consulta(
      "select u.id, u.email, u.created_at, c.clave, c.confirmada, c.mail_nuevo from auth.users u join doble.cuentas c on c.id = u.id where u.id = $1",
      [id],
    );
    return f ?? null;
  }

  // Sends a new code to `email` for `tipo`, at most one per `esperaCorreo` seconds.
  async function mandarCodigo(email, tipo, clave = tipo) {
    const [previo] = await consulta("select enviado from doble.codigos where email = lower($1) and tipo = $2", [email, clave]);
    if (previo && Date.now() - previo.enviado.getTime() < esperaCorreo * 1000) {
      const falta = Math.ceil(esperaCorreo - (Date.now() - previo.enviado.getTime()) / 1000);
      throw errorAuth(429, "over_email_send_rate_limit", `For security purposes, you can only request this after ${falta} seconds.`);
    }
    const codigo = String(randomInt(0, 1_000_000)).padStart(6, "0");
    await consulta(
      `insert into doble.codigos (email, tipo, hash, vence) values (lower($1), $2, $3, now() + make_interval(mins => $4))
       on conflict (email, tipo) do update set hash = excluded.hash, vence = excluded.vence, enviado = now(), intentos = 0`,
      [email, clave, hash(codigo), VIDA_CODIGO_MIN],
    );
    alCorreo({ email, tipo, codigo, asunto: ASUNTOS[tipo] ?? tipo });
  }

  // Uses up the code when it is right; counts a wrong try, and a code with
  // too many wrong tries is gone.
  async function gastarCodigo(email, clave, codigo) {
    const [f] = await consulta("select hash, vence, intentos from doble.codigos where email = lower($1) and tipo = $2", [email, clave]);
    const invalido = errorAuth(403, "otp_expired", "Token has expired or is invalid");
    if (!f) throw invalido;
    if (f.vence.getTime() <= Date.now() || f.intentos >= INTENTOS_CODIGO) {
      await consulta("delete from doble.codigos where email = lower($1) and tipo = $2", [email, clave]);
      throw invalido;
    }
    const a = Buffer.from(f.hash, "hex");
    const b = Buffer.from(hash(codigo), "hex");
    if (!timingSafeEqual(a, b)) {
      await consulta("update doble.codigos set intentos = intentos + 1 where email = lower($1) and tipo = $2", [email, clave]);
      throw invalido;
    }
    await consulta("delete from doble.codigos where email = lower($1) and tipo = $2", [email, clave]);
  }

  async function nuevaSesion(cuenta) {
    const id = randomUUID();
    const refresco = base64url(randomBytes(24));
    await consulta("insert into doble.sesiones (id, usuario, refresco) values ($1, $2, $3)", [id, cuenta.id, hash(refresco)]);
    return sesionJson(cuenta, id, refresco);
  }

  function sesionJson(cuenta, sesionId, refresco) {
    const ahora = Math.floor(Date.now() / 1000);
    const access_token = firmarToken(secreto, {
      sub: cuenta.id,
      email: cuenta.email,
      role: "authenticated",
      aud: "authenticated",
      session_id: sesionId,
      iat: ahora,
      exp: ahora + DURACION_S,
    });
    return { access_token, token_type: "bearer", expires_in: DURACION_S, expires_at: ahora + DURACION_S, refresh_token: refresco, user: usuarioJson(cuenta) };
  }

  // The claims of the request's bearer token when its session is still open.
  async function reclamos(pedido) {
    const m = /^Bearer (\S+)$/.exec(pedido.headers.authorization ?? "");
    if (!m) return null;
    const carga = leerToken(secreto, m[1]);
    if (!carga || typeof carga.session_id !== "string") return null;
    const [s] = await consulta("select 1 from doble.sesiones where id = $1 and usuario = $2", [carga.session_id, carga.sub]);
    return s ? carga : null;
  }

  async function exigirSesion(pedido) {
    const carga = await reclamos(pedido);
    if (!carga) throw errorAuth(403, "session_not_found", "Session from session_id claim in JWT does not exist");
    return carga;
  }

  function mailValido(email) {
    const e = email.trim();
    if (e.length > 254 || !MAIL.test(e)) throw errorAuth(400, "validation_failed", "Unable to validate email address: invalid format");
    return e;
  }

  function claveValida(clave) {
    if (clave.length < 6) throw errorAuth(422, "weak_password", "Password should be at least 6 characters.");
    if (Buffer.byteLength(clave) > 72) throw errorAuth(422, "weak_password", "Password cannot be longer than 72 characters");
    return clave;
  }

  const SEGURIDAD = ["gotrue_meta_security", "code_challenge", "code_challenge_method"];

  const rutas = {
    async "POST /signup"(c) {
      const b = forma(c, { requeridos: ["email", "password"], opcionales: ["data", ...SEGURIDAD] }, errorForma);
      const email = mailValido(b.email);
      const clave = claveValida(b.password);
      const previa = await cuentaPorMail(email);
      if (previa?.confirmada) throw errorAuth(422, "user_already_exists", "User already registered");
      if (previa) {
        // The code first: a refused send (too soon) changes nothing.
        await mandarCodigo(email, "signup");
        await consulta("update doble.cuentas set clave = $2 where id = $1", [previa.id, await hashClave(clave)]);
        return [200, usuarioJson(await cuentaPorMail(email))];
      } else {
        const cliente = await pool.connect();
        try {
          await cliente.query("begin");
          const id = randomUUID();
          await cliente.query("insert into auth.users (id, email) values ($1, $2)", [id, email]);
          await cliente.query("insert into doble.cuentas (id, clave) values ($1, $2)", [id, await hashClave(clave)]);
          await cliente.query("commit");
        } catch (e) {
          await cliente.query("rollback");
          if (e.code === "23505") throw errorAuth(422, "user_already_exists", "User already registered");
          throw e;
        } finally {
          cliente.release();
        }
      }
      await mandarCodigo(email, "signup");
      return [200, usuarioJson(await cuentaPorMail(email))];
    },

    async "POST /token?grant_type=password"(c) {
      const b = forma(c, { requeridos: ["email", "password"], opcionales: SEGURIDAD }, errorForma);
      const cuenta = await cuentaPorMail(b.email.trim());
      if (!cuenta || !(await claveCorrecta(b.password, cuenta.clave))) throw errorAuth(400, "invalid_credentials", "Invalid login credentials");
      if (!cuenta.confirmada) throw errorAuth(400, "email_not_confirmed", "Email not confirmed");
      return [200, await nuevaSesion(cuenta)];
    },

    async "POST /token?grant_type=refresh_token"(c) {
      const b = forma(c, { requeridos: ["refresh_token"] }, errorForma);
      const refresco = base64url(randomBytes(24));
      const [s] = await consulta("update doble.sesiones set refresco = $2 where refresco = $1 returning id, usuario", [hash(b.refresh_token), hash(refresco)]);
      if (!s) throw errorAuth(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
      return [200, sesionJson(await cuentaPorId(s.usuario), s.id, refresco)];
    },

    async "POST /resend"(c) {
      const b = forma(c, { requeridos: ["email", "type"], opcionales: SEGURIDAD }, errorForma);
      if (b.type !== "signup") throw errorAuth(400, "validation_failed", "Unsupported resend type");
      const email = mailValido(b.email);
      const cuenta = await cuentaPorMail(email);
      // The same answer whether or not the account exists.
      if (cuenta && !cuenta.confirmada) await mandarCodigo(email, "signup");
      return [200, {}];
    },

    async "POST /recover"(c) {
      const b = forma(c, { requeridos: ["email"], opcionales: SEGURIDAD }, errorForma);
      const email = mailValido(b.email);
      const cuenta = await cuentaPorMail(email);
      if (cuenta) await mandarCodigo(email, "recovery");
      return [200, {}];
    },

    async "POST /verify"(c) {
      const b = forma(c, { requeridos: ["email", "token", "type"], opcionales: ["gotrue_meta_security", "options"] }, errorForma);
      const email = b.email.trim();
      if (!/^\d{6}$/.test(b.token)) throw errorAuth(403, "otp_expired", "Token has expired or is invalid");
      if (b.type === "signup" || b.type === "recovery") {
        const cuenta = await cuentaPorMail(email);
        if (!cuenta) throw errorAuth(403, "otp_expired", "Token has expired or is invalid");
        await gastarCodigo(email, b.type, b.token);
        await consulta("update doble.cuentas set confirmada = coalesce(confirmada, now()) where id = $1", [cuenta.id]);
        return [200, await nuevaSesion(await cuentaPorId(cuenta.id))];
      }
      if (b.type === "email_change") {
        // Two codes: one sent to the current address, one to the new one.
        const [f] = await consulta(
          "select u.id from auth.users u join doble.cuentas c on c.id = u.id where lower(u.email) = lower($1) or lower(c.mail_nuevo) = lower($1)",
          [email],
        );
        if (!f) throw errorAuth(403, "otp_expired", "Token has expired or is invalid");
        const cuenta = await cuentaPorId(f.id);
        const actual = cuenta.email.toLowerCase() === email.toLowerCase();
        await gastarCodigo(email, actual ? "email_change_actual" : "email_change_nuevo", b.token);
        const [falta] = await consulta("select 1 from doble.codigos where email = lower($1) and tipo = $2", [
          actual ? cuenta.mail_nuevo : cuenta.email,
          actual ? "email_change_nuevo" : "email_change_actual",
        ]);
        if (falta) return [200, { msg: "Confirmation link accepted. Please proceed to confirm link sent to the other email", code: 200 }];
        try {
          await consulta("update auth.users set email = $2 where id = $1", [cuenta.id, cuenta.mail_nuevo]);
        } catch (e) {
          if (e.code === "23505") throw errorAuth(422, "email_exists", "A user with this email address has already been registered");
          throw e;
        }
        await consulta("update doble.cuentas set mail_nuevo = null where id = $1", [cuenta.id]);
        return [200, await nuevaSesion(await cuentaPorId(cuenta.id))];
      }
      throw errorAuth(400, "validation_failed", "Verify requires a verification type");
    },

    async "GET /user"(_c, pedido) {
      const carga = await exigirSesion(pedido);
      return [200, usuarioJson(await cuentaPorId(carga.sub))];
    },

    async "PUT /user"(c, pedido) {
      const carga = await exigirSesion(pedido);
      const b = forma(c, { opcionales: ["password", "email", "data", "nonce", "code_challenge", "code_challenge_method"] }, errorForma);
      for (const k of ["password", "email"]) if (b[k] !== undefined && typeof b[k] !== "string") throw errorAuth(400, "validation_failed", `Field ${k} must be a string`);
      const cuenta = await cuentaPorId(carga.sub);
      if (b.password !== undefined) {
        claveValida(b.password);
        if (await claveCorrecta(b.password, cuenta.clave)) throw errorAuth(422, "same_password", "New password should be different from the old password.");
        await consulta("update doble.cuentas set clave = $2 where id = $1", [cuenta.id, await hashClave(b.password)]);
      }
      if (b.email !== undefined) {
        const nuevo = mailValido(b.email).toLowerCase();
        if (nuevo !== cuenta.email.toLowerCase()) {
          if (await cuentaPorMail(nuevo)) throw errorAuth(422, "email_exists", "A user with this email address has already been registered");
          await consulta("update doble.cuentas set mail_nuevo = $2 where id = $1", [cuenta.id, nuevo]);
          await mandarCodigo(cuenta.email, "email_change", "email_change_actual");
          await mandarCodigo(nuevo, "email_change", "email_change_nuevo");
        }
      }
      return [200, usuarioJson(await cuentaPorId(cuenta.id))];
    },

    async "POST /logout"(c, pedido, consultaUrl) {
      const carga = await exigirSesion(pedido);
      const alcance = consultaUrl.get("scope") ?? "global";
      if (alcance === "global") await consulta("delete from doble.sesiones where usuario = $1", [carga.sub]);
      else if (alcance === "local") await consulta("delete from doble.sesiones where id = $1", [carga.session_id]);
      else if (alcance === "others") await consulta("delete from doble.sesiones where usuario = $1 and id <> $2", [carga.sub, carga.session_id]);
      else throw errorAuth(400, "validation_failed", "Unsupported logout scope");
      return [204, undefined];
    },
  };

  async function atender(pedido, res, ruta, consultaUrl) {
    const grant = consultaUrl.get("grant_type");
    const clave = `${pedido.method} ${ruta}${grant ? `?grant_type=${grant}` : ""}`;
    const manejar = rutas[clave];
    try {
      if (!manejar) throw errorAuth(404, "not_found", "Not found");
      const cuerpo = await leerCuerpo(pedido, TOPE_CUERPO, errorForma);
      const [estado, salida] = await manejar(cuerpo, pedido, consultaUrl);
      responder(res, estado, salida);
    } catch (e) {
      if (e instanceof Rechazo) return responder(res, e.estado, e.cuerpo);
      console.error(`[backend local] error en ${clave}: ${e?.stack ?? e}`);
      responder(res, 500, { code: 500, error_code: "unexpected_failure", msg: "Unexpected failure" });
    }
  }

  return { atender, reclamos };
}
