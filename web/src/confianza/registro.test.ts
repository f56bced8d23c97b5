import { describe, expect, it, vi } from "vitest";
import { crearRegistro, describirFallo, envolverPeticiones, mensajeError, type Nivel } from "./registro";

function registroDePrueba() {
  let t = 1_000_000;
  const enviados: [Nivel, string, string][] = [];
  const r = crearRegistro({
    enviar: async (...a) => {
      enviados.push(a);
    },
    ahora: () => t,
  });
  return { anotar: r.anotar, enviados, avanzar: (ms: number) => (t += ms) };
}

describe("registro de la interfaz", () => {
  it("el mismo error diez veces en un minuto deja una sola línea", () => {
    const { anotar, enviados, avanzar } = registroDePrueba();
    for (let i = 0; i < 10; i++) {
      anotar("error", "interfaz", "x is undefined");
      avanzar(5_000);
    }
    expect(enviados).toEqual([["error", "interfaz", "x is undefined"]]);
  });

  it("recuerda cada clave 60 000 ms: a los 59 999 calla, a los 60 000 vuelve a mandar", () => {
    const { anotar, enviados, avanzar } = registroDePrueba();
    anotar("aviso", "supabase", "m");
    avanzar(59_999);
    anotar("aviso", "supabase", "m");
    expect(enviados).toHaveLength(1);
    avanzar(1);
    anotar("aviso", "supabase", "m");
    expect(enviados).toHaveLength(2);
  });

  it("nivel, origen y mensaje forman la clave", () => {
    const { anotar, enviados } = registroDePrueba();
    anotar("error", "interfaz", "m");
    anotar("aviso", "interfaz", "m");
    anotar("error", "promesa", "m");
    anotar("error", "interfaz", "m2");
    expect(enviados).toHaveLength(4);
  });

  it("pasadas las 200 claves vacía la memoria y el primer mensaje vuelve a salir enseguida", () => {
    const { anotar, enviados } = registroDePrueba();
    for (let i = 0; i < 200; i++) anotar("error", "interfaz", `m${i}`);
    anotar("error", "interfaz", "m0");
    expect(enviados).toHaveLength(200); // still remembered with 200 keys
    anotar("error", "interfaz", "m200"); // key 201: memory emptied
    anotar("error", "interfaz", "m0");
    expect(enviados).toHaveLength(202);
    expect(enviados.at(-1)).toEqual(["error", "interfaz", "m0"]);
  });

  it("una falla al mandar no llega a quien anota", async () => {
    const r = crearRegistro({ enviar: () => Promise.reject(new Error("sin backend")) });
    expect(() => r.anotar("error", "interfaz", "m")).not.toThrow();
    const r2 = crearRegistro({
      enviar: () => {
        throw new Error("roto");
      },
    });
    expect(() => r2.anotar("error", "interfaz", "m")).not.toThrow();
  });

  it.each([
    ["un error con pila: mensaje y las líneas 2 a 4", Object.assign(new Error("falló"), { stack: "Error: falló\n  at a (x.js:1)\n  at b (x.js:2)\n  at c (x.js:3)\n  at d (x.js:4)" }), "falló ⏎ at a (x.js:1) ⏎ at b (x.js:2) ⏎ at c (x.js:3)"],
    ["un error sin pila", Object.assign(new Error("solo"), { stack: undefined }), "solo"],
    ["un texto", "motivo", "motivo"],
    ["un número", 42, "42"],
    ["un objeto", { code: 7 }, '{"code":7}'],
    ["nada", undefined, "undefined"],
  ])("describe %s", (_caso, valor, esperado) => {
    expect(describirFallo(valor)).toBe(esperado);
  });

  it("un error de la ventana sin objeto de error usa mensaje, archivo y línea", () => {
    expect(mensajeError({ message: "Script error.", filename: "/assets/principal-x.js", lineno: 12 })).toBe("Script error. (/assets/principal-x.js:12)");
    expect(mensajeError({ error: new Error("e"), message: "ignorado" }).startsWith("e")).toBe(true);
  });
});

describe("envoltura de las peticiones al backend alojado", () => {
  function respuesta(status: number, cuerpo: string) {
    return new Response(cuerpo, { status, headers: { "content-type": "application/json" } });
  }

  it.each([
    ["un 401 no se anota", 401, '{"message":"JWT expired"}', "GET", null],
    ["un 200 no se anota", 200, "[]", "GET", null],
    ["un 500 con código y mensaje", 500, '{"code":"42P01","message":"no existe la tabla"}', "POST", "POST /rest/v1/perfiles → 500 (42P01: no existe la tabla)"],
    ["sin código, el primer texto presente", 400, '{"error":"invalid_grant","msg":"otro"}', "POST", "POST /rest/v1/perfiles → 400 (invalid_grant)"],
    ["un cuerpo que no es JSON no da detalle", 502, "<html>Bad gateway</html>", "GET", "GET /rest/v1/perfiles → 502"],
  ])("%s", async (_caso, status, cuerpo, metodo, esperado) => {
    const anotar = vi.fn();
    const original = respuesta(status, cuerpo);
    const f = envolverPeticiones(async () => original, anotar);
    const r = await f("https://x.supabase.co/rest/v1/perfiles?select=*", metodo === "GET" ? undefined : { method: "post" });
    expect(r).toBe(original);
    expect(await r.text()).toBe(cuerpo); // the body is still there for the caller
    if (esperado === null) expect(anotar).not.toHaveBeenCalled();
    else expect(anotar).toHaveBeenCalledWith("error", "supabase", esperado);
  });

  it("corta el detalle a 300 caracteres", async () => {
    const anotar = vi.fn();
    const f = envolverPeticiones(async () => respuesta(500, JSON.stringify({ message: "x".repeat(400) })), anotar);
    await f("https://x.supabase.co/auth/v1/token");
    expect(anotar).toHaveBeenCalledWith("error", "supabase", `GET /auth/v1/token → 500 (${"x".repeat(300)})`);
  });

  it("sin respuesta anota un aviso y deja pasar la falla", async () => {
    const anotar = vi.fn();
    const falla = new TypeError("Failed to fetch");
    const f = envolverPeticiones(async () => {
      throw falla;
    }, anotar);
    await expect(f("no es una dirección", { method: "delete" })).rejects.toBe(falla);
    expect(anotar).toHaveBeenCalledWith("aviso", "supabase", "DELETE no es una dirección → sin respuesta (Failed to fetch)");
  });
});
