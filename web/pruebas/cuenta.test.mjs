// The account flow in Debian's Chromium: the built interface against the
// local backend over a throwaway PostgreSQL, with the codes read from its
// mail sink. The build talks to the local backend's fixed address; the page's
// requests to it are passed to this test's own instance on a free port.
// LUMO_WEB_SALIDA: the web build.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";
import { arrancarPostgres, consultar } from "../../backend/doble/postgres.mjs";
import { crearDoble } from "../../backend/doble/servidor.mjs";
import { chromiumEnPath, exigirInterfaz, ORIGEN, servirArchivo } from "./interfaz.mjs";

const LOCAL = JSON.parse(readFileSync(new URL("../../backend/local.json", import.meta.url), "utf8"));


let navegador;
let carpeta;
let postgres;
let doble;
const correos = [];

before(async () => {
  exigirInterfaz();
  carpeta = mkdtempSync(join(tmpdir(), "lumo-acceso-"));
  chmodSync(carpeta, 0o755);
  postgres = await arrancarPostgres({ carpeta: join(carpeta, "pg"), rapido: true });
  doble = await crearDoble({
    conexion: postgres.conexion,
    clave: LOCAL.clave,
    secreto: "prueba-del-navegador-".repeat(3),
    origenes: [ORIGEN],
    esperaCorreo: 0,
    alCorreo: (c) => correos.push(c),
  });
  navegador = await chromium.launch({ executablePath: chromiumEnPath() });
});

after(async () => {
  await navegador?.close();
  await doble?.cerrar();
  await postgres?.detener();
  if (carpeta) rmSync(carpeta, { recursive: true, force: true });
});

const codigoPara = (email) => correos.filter((c) => c.email === email).at(-1)?.codigo;
async function esperarCodigo(email, previos) {
  for (let i = 0; i < 100; i++) {
    const lista = correos.filter((c) => c.email === email);
    if (lista.length > previos) return lista.at(-1).codigo;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`No llegó ningún código a ${email}`);
}
const cuantos = (email) => correos.filter((c) => c.email === email).length;

// The built page with a window host that answers every command with null,
// and the backend's address passed to this test's instance.
async function abrir(contexto) {
  contexto ??= await navegador.newContext({ viewport: { width: 1100, height: 850 } });
  const pagina = await contexto.newPage();
  const pedidosBackend = [];
  const errores = [];
  pagina.on("pageerror", (e) => errores.push(e));
  await pagina.route(`${ORIGEN}/**`, servirArchivo);
  await pagina.route(`${LOCAL.url}/**`, async (ruta) => {
    const pedido = ruta.request();
    const url = new URL(pedido.url());
    pedidosBackend.push(`${pedido.method()} ${url.pathname}`);
    const destino = `${doble.url}${url.pathname}${url.search}`;
    const cabeceras = { ...pedido.headers(), host: `127.0.0.1:${doble.puerto}` };
    try {
      const respuesta = await ruta.fetch({ url: destino, headers: cabeceras });
      await ruta.fulfill({ response: respuesta });
    } catch (e) {
      // A request still in flight when the test closes its window.
      if (!pagina.isClosed() && !/disposed|closed/i.test(e.message)) throw e;
    }
  });
  await pagina.addInitScript(() => {
    window.__LUMO__ = { ventana: "main", version: "0.1.0" };
    // A new account opens the first-steps assistant over the shell; these
    // tests are about the account, so it starts finished.
    if (localStorage.getItem("primeros-pasos") === null) localStorage.setItem("primeros-pasos", JSON.stringify({ terminado: true, abierto: false }));
    window.webkit = {
      messageHandlers: {
        lumo: {
          postMessage(texto) {
            const m = JSON.parse(texto);
            if (m.tipo === "invocar" || m.tipo === "abrir") setTimeout(() => window.__lumoPuente.responder(m.id, true, null), 0);
          },
        },
      },
    };
  });
  await pagina.goto(`${ORIGEN}/`);
  return { pagina, contexto, pedidosBackend, errores };
}

const campo = (pagina, nombre) => pagina.getByLabel(nombre, { exact: true });

async function crearCuenta(pagina, email, clave = "secreto1") {
  await pagina.getByRole("tab", { name: "Crear cuenta" }).click();
  await campo(pagina, "Mail").fill(email);
  await campo(pagina, "Contraseña").fill(clave);
  await campo(pagina, "Repetí la contraseña").fill(clave);
  const previos = cuantos(email);
  await pagina.getByRole("button", { name: "Crear cuenta", exact: true }).click();
  await pagina.getByRole("heading", { name: "Activá tu cuenta" }).waitFor();
  return esperarCodigo(email, previos);
}

async function activar(pagina, codigo) {
  await campo(pagina, "Código").fill(codigo);
  await pagina.getByRole("button", { name: "Activar cuenta" }).click();
}

async function elegirNombre(pagina, nombre) {
  await pagina.getByRole("heading", { name: "Elegí tu nombre de usuario" }).waitFor();
  if (nombre !== undefined) await campo(pagina, "Nombre de usuario").fill(nombre);
  await pagina.getByText("Disponible", { exact: true }).waitFor();
  await pagina.getByRole("button", { name: "Continuar" }).click();
}

async function entrar(pagina, email, clave) {
  await campo(pagina, "Mail").fill(email);
  await campo(pagina, "Contraseña").fill(clave);
  await pagina.getByRole("button", { name: "Entrar", exact: true }).click();
}

// What the shell shows first once the gate lets the user in.
const SHELL = (pagina) => pagina.getByRole("button", { name: /Buscar en la app/ });

async function usuarioEnBase(email) {
  const { rows } = await consultar(postgres.conexion, "select p.usuario from public.perfiles p join auth.users u on u.id = p.id where lower(u.email) = lower($1)", [email]);
  return rows[0]?.usuario;
}

describe("cuenta nueva", () => {
  it("crear la cuenta, activarla con el código del correo, elegir el nombre propuesto y entrar; la sesión sigue al volver a abrir", async () => {
    const { pagina, contexto, errores } = await abrir();
    const email = "juan..perez.@prueba.ar";
    const codigo = await crearCuenta(pagina, email);
    await assert.doesNotReject(pagina.getByText(email, { exact: true }).waitFor());
    await activar(pagina, codigo);
    await pagina.getByRole("heading", { name: "Elegí tu nombre de usuario" }).waitFor();
    assert.equal(await campo(pagina, "Nombre de usuario").inputValue(), "juan.perez");
    await elegirNombre(pagina);
    await SHELL(pagina).waitFor();
    assert.equal(await usuarioEnBase(email), "juan.perez");
    await pagina.close();
    const otra = await abrir(contexto);
    await SHELL(otra.pagina).waitFor();
    assert.equal(await otra.pagina.getByRole("heading", { name: "Elegí tu nombre de usuario" }).count(), 0);
    assert.deepEqual(errores, []);
    await contexto.close();
  });

  it("las contraseñas distintas no mandan nada; un mail ya registrado muestra su texto", async () => {
    const { pagina, contexto, pedidosBackend } = await abrir();
    await pagina.getByRole("tab", { name: "Crear cuenta" }).click();
    await campo(pagina, "Mail").fill("distintas@prueba.ar");
    await campo(pagina, "Contraseña").fill("secreto1");
    await campo(pagina, "Repetí la contraseña").fill("secreto2");
    await pagina.getByRole("button", { name: "Crear cuenta", exact: true }).click();
    assert.equal(await pagina.getByRole("alert").textContent(), "Las contraseñas no coinciden.");
    assert.deepEqual(pedidosBackend.filter((p) => p.includes("/signup")), []);
    // An account that exists and is active.
    const email = "repetida@prueba.ar";
    const otra = await abrir();
    await activar(otra.pagina, await crearCuenta(otra.pagina, email));
    await otra.pagina.getByRole("heading", { name: "Elegí tu nombre de usuario" }).waitFor();
    await otra.contexto.close();
    await campo(pagina, "Mail").fill(email);
    await campo(pagina, "Repetí la contraseña").fill("secreto1");
    await pagina.getByRole("button", { name: "Crear cuenta", exact: true }).click();
    await pagina.getByText("Ya hay una cuenta con ese mail. Iniciá sesión.").waitFor();
    // What the user typed stays.
    assert.equal(await campo(pagina, "Mail").inputValue(), email);
    await contexto.close();
  });

  it("entrar con una cuenta sin activar lleva a activarla con un aviso común y un código nuevo", async () => {
    const { pagina, contexto } = await abrir();
    const email = "sinactivar@prueba.ar";
    await crearCuenta(pagina, email);
    await pagina.getByRole("button", { name: "Volver" }).click();
    const previos = cuantos(email);
    await entrar(pagina, email, "secreto1");
    await pagina.getByRole("heading", { name: "Activá tu cuenta" }).waitFor();
    const aviso = pagina.getByRole("status").filter({ hasText: "Todavía no activaste la cuenta. Te mandamos un código nuevo." });
    await aviso.waitFor();
    assert.equal(await pagina.getByRole("alert").count(), 0);
    const codigo = await esperarCodigo(email, previos);
    // A code pasted with a hyphen keeps its six digits.
    await campo(pagina, "Código").fill(`${codigo.slice(0, 3)}-${codigo.slice(3)}`);
    assert.equal(await campo(pagina, "Código").inputValue(), codigo);
    await pagina.getByRole("button", { name: "Activar cuenta" }).click();
    await pagina.getByRole("heading", { name: "Elegí tu nombre de usuario" }).waitFor();
    await contexto.close();
  });

  it("una contraseña equivocada y un código equivocado muestran sus textos", async () => {
    const { pagina, contexto } = await abrir();
    const email = "equivocado@prueba.ar";
    await crearCuenta(pagina, email);
    await campo(pagina, "Código").fill(codigoPara(email) === "000000" ? "111111" : "000000");
    await pagina.getByRole("button", { name: "Activar cuenta" }).click();
    await pagina.getByText("El código no es correcto o ya venció. Pedí uno nuevo.").waitFor();
    const previos = cuantos(email);
    await pagina.getByRole("button", { name: "mandalo de nuevo" }).click();
    await pagina.getByText("Listo, te mandamos un código nuevo.").waitFor();
    await activar(pagina, await esperarCodigo(email, previos));
    await pagina.getByRole("heading", { name: "Elegí tu nombre de usuario" }).waitFor();
    await pagina.getByRole("button", { name: "Cerrar sesión" }).click();
    await pagina.getByRole("tab", { name: "Iniciar sesión" }).waitFor();
    await entrar(pagina, email, "no-es-esta");
    await pagina.getByText("El mail o la contraseña no son correctos.").waitFor();
    await contexto.close();
  });
});

describe("nombre de usuario", () => {
  it("la regla se muestra al instante sin preguntar; un nombre tomado ofrece sugerencias que se pueden usar", async () => {
    const dueno = await abrir();
    await activar(dueno.pagina, await crearCuenta(dueno.pagina, "dueno@prueba.ar"));
    await elegirNombre(dueno.pagina, "Tomado");
    await SHELL(dueno.pagina).waitFor();
    await dueno.contexto.close();

    const { pagina, contexto, pedidosBackend } = await abrir();
    await activar(pagina, await crearCuenta(pagina, "ab@prueba.ar"));
    await pagina.getByRole("heading", { name: "Elegí tu nombre de usuario" }).waitFor();
    assert.equal(await campo(pagina, "Nombre de usuario").inputValue(), "", "una parte local de dos letras no propone nada");
    const antes = pedidosBackend.filter((p) => p.endsWith("/rpc/usuario_disponible")).length;
    await campo(pagina, "Nombre de usuario").fill("ab");
    await pagina.getByText("Usá de 3 a 16 caracteres: letras, números, _ o punto.").waitFor();
    await pagina.waitForTimeout(700);
    assert.equal(pedidosBackend.filter((p) => p.endsWith("/rpc/usuario_disponible")).length, antes);
    assert.equal(await pagina.getByRole("button", { name: "Continuar" }).isDisabled(), true);
    await campo(pagina, "Nombre de usuario").fill("tomado");
    await pagina.getByText("Ya está en uso.").waitFor();
    const ideas = pagina.getByLabel("Sugerencias").getByRole("button");
    const textos = await ideas.allTextContents();
    assert.equal(textos.length, 3);
    assert.match(textos[0], /^tomado_[1-9]\d$/);
    assert.deepEqual(textos.slice(1), ["tomado.gg", "tomado_pro"]);
    await ideas.nth(1).click();
    assert.equal(await campo(pagina, "Nombre de usuario").inputValue(), "tomado.gg");
    await pagina.getByText("Disponible", { exact: true }).waitFor();
    await pagina.getByRole("button", { name: "Continuar" }).click();
    await SHELL(pagina).waitFor();
    assert.equal(await usuarioEnBase("ab@prueba.ar"), "tomado.gg");
    await contexto.close();
  });
});

describe("recuperar la contraseña", () => {
  it("si guardar la contraseña nueva falla, se queda en el paso con el texto y no entra; después entra con la nueva", async () => {
    const email = "olvido@prueba.ar";
    {
      const { pagina, contexto } = await abrir();
      await activar(pagina, await crearCuenta(pagina, email, "vieja123"));
      await elegirNombre(pagina, "olvidadizo");
      await SHELL(pagina).waitFor();
      await contexto.close();
    }
    const { pagina, contexto } = await abrir();
    await pagina.getByRole("button", { name: "¿La olvidaste?" }).click();
    await pagina.getByRole("heading", { name: "Recuperá tu contraseña" }).waitFor();
    await campo(pagina, "Mail").fill(`  ${email} `);
    const previos = cuantos(email);
    await pagina.getByRole("button", { name: "Enviar código" }).click();
    await pagina.getByRole("heading", { name: "Elegí una contraseña nueva" }).waitFor();
    const codigo = await esperarCodigo(email, previos);
    await campo(pagina, "Código").fill(codigo);
    // The same password as before: the backend refuses it after the code was good.
    await campo(pagina, "Contraseña nueva").fill("vieja123");
    await campo(pagina, "Repetí la contraseña").fill("vieja123");
    await pagina.getByRole("button", { name: "Guardar y entrar" }).click();
    await pagina.getByText("La contraseña nueva tiene que ser distinta de la anterior.").waitFor();
    await pagina.waitForTimeout(300);
    assert.equal(await SHELL(pagina).count(), 0, "no entró con la contraseña sin guardar");
    assert.ok(await pagina.getByRole("heading", { name: "Elegí una contraseña nueva" }).isVisible());
    // A different password on the same step, without a new code, works.
    await campo(pagina, "Contraseña nueva").fill("nueva123");
    await campo(pagina, "Repetí la contraseña").fill("nueva123");
    await pagina.getByRole("button", { name: "Guardar y entrar" }).click();
    await SHELL(pagina).waitFor();
    await contexto.close();

    const final = await abrir();
    await entrar(final.pagina, email, "vieja123");
    await final.pagina.getByText("El mail o la contraseña no son correctos.").waitFor();
    await entrar(final.pagina, email, "nueva123");
    await SHELL(final.pagina).waitFor();
    await final.contexto.close();
  });

  it("cerrar la ventana con la contraseña nueva sin guardar no deja entrar al volver a abrirla", async () => {
    const email = "reinicio@prueba.ar";
    {
      const { pagina, contexto } = await abrir();
      await activar(pagina, await crearCuenta(pagina, email, "vieja123"));
      await elegirNombre(pagina, "reinicio");
      await SHELL(pagina).waitFor();
      await contexto.close();
    }
    const { pagina, contexto } = await abrir();
    await pagina.getByRole("button", { name: "¿La olvidaste?" }).click();
    await campo(pagina, "Mail").fill(email);
    const previos = cuantos(email);
    await pagina.getByRole("button", { name: "Enviar código" }).click();
    await campo(pagina, "Código").fill(await esperarCodigo(email, previos));
    await campo(pagina, "Contraseña nueva").fill("vieja123");
    await campo(pagina, "Repetí la contraseña").fill("vieja123");
    await pagina.getByRole("button", { name: "Guardar y entrar" }).click();
    await pagina.getByText("La contraseña nueva tiene que ser distinta de la anterior.").waitFor();
    await pagina.close();
    const otra = await abrir(contexto);
    await otra.pagina.getByRole("tab", { name: "Iniciar sesión" }).waitFor();
    await otra.pagina.waitForTimeout(300);
    assert.equal(await SHELL(otra.pagina).count(), 0);
    assert.equal(await otra.pagina.evaluate(() => Object.keys(localStorage).filter((k) => k.endsWith("-auth-token")).length), 0, "la sesión a medias se descartó");
    await contexto.close();
  });

  it("un código de recuperación equivocado muestra su texto y no entra", async () => {
    const email = "codigomalo@prueba.ar";
    {
      const { pagina, contexto } = await abrir();
      await activar(pagina, await crearCuenta(pagina, email));
      await elegirNombre(pagina, "codigomalo");
      await contexto.close();
    }
    const { pagina, contexto } = await abrir();
    await pagina.getByRole("button", { name: "¿La olvidaste?" }).click();
    await campo(pagina, "Mail").fill(email);
    const previos = cuantos(email);
    await pagina.getByRole("button", { name: "Enviar código" }).click();
    const bueno = await esperarCodigo(email, previos);
    await campo(pagina, "Código").fill(bueno === "000000" ? "111111" : "000000");
    await campo(pagina, "Contraseña nueva").fill("otra1234");
    await campo(pagina, "Repetí la contraseña").fill("otra1234");
    await pagina.getByRole("button", { name: "Guardar y entrar" }).click();
    await pagina.getByText("El código no es correcto o ya venció. Pedí uno nuevo.").waitFor();
    assert.equal(await SHELL(pagina).count(), 0);
    await contexto.close();
  });
});

describe("página de la cuenta", () => {
  async function alaCuenta(pagina) {
    await pagina.locator("[aria-haspopup='menu']").filter({ hasText: /./ }).last().click();
    await pagina.getByRole("menuitem", { name: "Cuenta" }).click();
    await pagina.getByRole("heading", { name: "Acceso" }).waitFor();
  }

  it("muestra quién sos, cambia la contraseña y el nombre con sus reglas, y cierra sesión con una pregunta", async () => {
    const email = "pagina@prueba.ar";
    const { pagina, contexto } = await abrir();
    await activar(pagina, await crearCuenta(pagina, email, "primera1"));
    await elegirNombre(pagina, "pagina.uno");
    await SHELL(pagina).waitFor();
    await alaCuenta(pagina);
    const identidad = pagina.getByRole("region", { name: "Tu cuenta" });
    await identidad.getByText("@pagina.uno", { exact: true }).waitFor();
    await identidad.getByText(email, { exact: true }).waitFor();
    const mes = new Intl.DateTimeFormat("es-AR", { month: "long", year: "numeric" }).format(new Date());
    await identidad.getByText(`Miembro desde ${mes}`).waitFor();
    assert.match(await identidad.innerText(), /Versión\s+0\.1\.0/);

    // Password: different entries, the same as now, then a new one.
    await pagina.getByRole("button", { name: "Cambiar contraseña" }).first().click();
    await campo(pagina, "Contraseña nueva").fill("segunda2");
    await campo(pagina, "Repetila").fill("otra-cosa");
    await pagina.getByRole("button", { name: "Cambiar contraseña", exact: true }).last().click();
    await pagina.getByText("Las contraseñas no coinciden.").waitFor();
    await campo(pagina, "Contraseña nueva").fill("primera1");
    await campo(pagina, "Repetila").fill("primera1");
    await pagina.getByRole("button", { name: "Cambiar contraseña", exact: true }).last().click();
    await pagina.getByText("La contraseña nueva tiene que ser distinta de la actual.").waitFor();
    await campo(pagina, "Contraseña nueva").fill("segunda2");
    await campo(pagina, "Repetila").fill("segunda2");
    await pagina.getByRole("button", { name: "Cambiar contraseña", exact: true }).last().click();
    await pagina.getByText("Listo, la contraseña quedó cambiada.").waitFor();
    assert.equal(await campo(pagina, "Contraseña nueva").inputValue(), "");

    // Name: the current one gives no status; a change within 30 days is refused by the backend.
    await pagina.getByRole("button", { name: "Cambiar nombre de usuario" }).click();
    assert.equal(await campo(pagina, "Nombre de usuario").inputValue(), "pagina.uno");
    await pagina.getByText("De 3 a 16 caracteres: letras, números, _ o punto.").waitFor();
    assert.equal(await pagina.getByRole("button", { name: "Guardar", exact: true }).isDisabled(), true);
    await campo(pagina, "Nombre de usuario").fill("pagina.dos");
    await pagina.getByText("Disponible", { exact: true }).waitFor();
    await pagina.getByRole("button", { name: "Guardar", exact: true }).click();
    await pagina.getByText(/^Ya cambiaste tu nombre hace poco: lo vas a poder cambiar de nuevo el \d+\/\d+\/\d{4}\.$/).waitFor();
    await consultar(postgres.conexion, "update public.perfiles set usuario_elegido = now() - interval '31 days' where usuario = 'pagina.uno'");
    await pagina.getByRole("button", { name: "Guardar", exact: true }).click();
    await identidad.getByText("@pagina.dos", { exact: true }).waitFor();
    assert.equal(await usuarioEnBase(email), "pagina.dos");
    // The sidebar's account box follows the context.
    await pagina.locator("[aria-haspopup='menu']").filter({ hasText: "pagina.dos" }).waitFor();

    // Signing out asks first; "Cancelar" keeps the session.
    await identidad.getByRole("button", { name: "Cerrar sesión" }).click();
    const dialogo = pagina.getByRole("dialog");
    await dialogo.getByText("Para volver a usar la app vas a tener que entrar con tu mail y contraseña.").waitFor();
    await dialogo.getByRole("button", { name: "Cancelar" }).click();
    await identidad.waitFor();
    await identidad.getByRole("button", { name: "Cerrar sesión" }).click();
    await pagina.getByRole("dialog").getByRole("button", { name: "Cerrar sesión" }).click();
    await pagina.getByRole("tab", { name: "Iniciar sesión" }).waitFor();
    const sesiones = await consultar(postgres.conexion, "select count(*)::int as n from doble.sesiones s join auth.users u on u.id = s.usuario where u.email = $1", [email]);
    assert.equal(sesiones.rows[0].n, 0, "salir cierra todas las sesiones de la cuenta");
    await entrar(pagina, email, "segunda2");
    await SHELL(pagina).waitFor();
    await contexto.close();
  });

  it("cambia el mail con un código a cada dirección; el mismo mail o uno ajeno se rechazan", async () => {
    const ajeno = "ocupado@prueba.ar";
    {
      const { pagina, contexto } = await abrir();
      await activar(pagina, await crearCuenta(pagina, ajeno));
      await contexto.close();
    }
    const email = "mudanza@prueba.ar";
    const nuevo = "nueva.casa@prueba.ar";
    const { pagina, contexto } = await abrir();
    await activar(pagina, await crearCuenta(pagina, email));
    await elegirNombre(pagina, "mudanza");
    await SHELL(pagina).waitFor();
    await alaCuenta(pagina);
    await pagina.getByRole("button", { name: "Cambiar mail" }).click();
    assert.equal(await campo(pagina, "Mail actual").inputValue(), email);
    await campo(pagina, "Mail nuevo").fill(email.toUpperCase());
    await pagina.getByRole("button", { name: "Enviar códigos" }).click();
    await pagina.getByText("Ese ya es tu mail.").waitFor();
    await campo(pagina, "Mail nuevo").fill(ajeno);
    await pagina.getByRole("button", { name: "Enviar códigos" }).click();
    await pagina.getByText("Ese mail ya lo usa otra cuenta.").waitFor();
    const previosActual = cuantos(email);
    const previosNuevo = cuantos(nuevo);
    await campo(pagina, "Mail nuevo").fill(`  ${nuevo.toUpperCase()} `);
    await pagina.getByRole("button", { name: "Enviar códigos" }).click();
    await pagina.getByText("Te mandamos los códigos. Fijate también en spam.").waitFor();
    const codigoActual = await esperarCodigo(email, previosActual);
    const codigoNuevo = await esperarCodigo(nuevo, previosNuevo);
    await campo(pagina, `Código que llegó a ${email}`).fill(codigoActual);
    await campo(pagina, `Código que llegó a ${nuevo}`).fill(codigoNuevo);
    await pagina.getByRole("button", { name: "Cambiar mail", exact: true }).last().click();
    await pagina.getByText(`Listo, tu mail ahora es ${nuevo}.`).waitFor();
    const fila = await consultar(postgres.conexion, "select email from auth.users where lower(email) = $1", [nuevo]);
    assert.equal(fila.rowCount, 1);
    await contexto.close();
    const otra = await abrir();
    await entrar(otra.pagina, email, "secreto1");
    await otra.pagina.getByText("El mail o la contraseña no son correctos.").waitFor();
    await entrar(otra.pagina, nuevo, "secreto1");
    await SHELL(otra.pagina).waitFor();
    await otra.contexto.close();
  });
});
