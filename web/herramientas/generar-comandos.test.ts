import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { describe, expect, it } from "vitest";
// @ts-expect-error: plain ES module without types
import { generarCpp, generarTs, leerTabla, validarTabla } from "./generar-comandos.mjs";

type Fila = Record<string, unknown>;
type Tabla = { formas?: Record<string, unknown>; comandos: Fila[] };
type Llamada = { comando: string; args: Record<string, unknown> };
type Metodos = Record<string, (...a: unknown[]) => Promise<unknown>>;
type Modulo = { crearComandos: (pedir: (c: string, a: Record<string, unknown>) => Promise<unknown>) => Metodos };

const MUESTRA = resolve(__dirname, "../../tests/fixtures/web/comandos-muestra.json");
const LISTA_REAL = resolve(__dirname, "../../src/comandos/comandos.json");
const FORMA = resolve(__dirname, "../src/servicios/forma.ts");
const MODULOS = new Set(["sistema", "ajustes", "config"]);
const validar = (t: unknown) => validarTabla(t, { existeModulo: (m: string) => MODULOS.has(m) });

// Loads the generated module; `respuestas` answers each command by name.
async function cargar(tabla: Tabla, respuestas: Record<string, unknown> = {}, validada: unknown = validar(tabla)) {
  const fuente = generarTs(validada, { forma: FORMA }) as string;
  const archivo = join(mkdtempSync(join(tmpdir(), "lumo-comandos-")), "comandos.ts");
  writeFileSync(archivo, fuente);
  const mod = (await import(/* @vite-ignore */ archivo)) as Modulo;
  const llamadas: Llamada[] = [];
  const metodos = mod.crearComandos(async (comando, args) => {
    llamadas.push({ comando, args });
    return comando in respuestas ? respuestas[comando] : null;
  });
  return { metodos, llamadas, fuente };
}

const muestra = () => JSON.parse(readFileSync(MUESTRA, "utf8")) as Tabla;
const fila = (extra: Fila): Fila => ({ nombre: "a_b", clase: "sync", modulo: null, claves: {}, respuesta: "json", ...extra });
const tabla = (...filas: Fila[]): Tabla => ({ formas: { Punto: { campos: { x: "i32" } } }, comandos: filas });

describe("validador de la tabla de comandos", () => {
  it.each([
    ["un miembro desconocido", tabla(fila({ opcionales: ["x"] })), 'comando a_b: miembro desconocido "opcionales"'],
    ["una clase desconocida", tabla(fila({ clase: "async" })), 'comando a_b: clase desconocida "async"'],
    ["un tipo desconocido", tabla(fila({ claves: { x: "string" } })), 'comando a_b, clave x: tipo desconocido "string"'],
    ["una forma que no está", tabla(fila({ respuesta: "Linea[]" })), "comando a_b, respuesta: tipo desconocido \"Linea[]\" (no hay forma Linea)"],
    ["un nombre repetido", tabla(fila({}), fila({ clase: "tabla" })), "comando a_b: nombre repetido"],
    ["una opcional en la clase tarea", tabla(fila({ clase: "tarea", claves: { x: "u32?" } })), "comando a_b, clave x: la clase tarea no lee claves, tampoco opcionales"],
    ["una clave en la clase tarea", tabla(fila({ clase: "tarea", claves: { x: "u32" } })), "comando a_b, clave x: la clase tarea no lee claves"],
    ["un módulo sin carpeta", tabla(fila({ modulo: "fps" })), 'comando a_b: el módulo "fps" no tiene carpeta src/fps/'],
    ["un módulo que falta", tabla({ nombre: "a_b", clase: "sync", claves: {}, respuesta: "json" }), 'comando a_b: falta "modulo"'],
    ["una respuesta que falta", tabla({ nombre: "a_b", clase: "sync", modulo: null, claves: {} }), 'comando a_b: falta "respuesta"'],
    ["null como clave", tabla(fila({ claves: { x: "null" } })), "comando a_b, clave x: null solo puede ser la respuesta entera"],
    ["una forma sin tipo de C++ como clave", tabla(fila({ claves: { p: "Punto" } })), 'comando a_b, clave p: la forma Punto no dice su tipo de C++ ("cpp")'],
    ["una función sin módulo", tabla(fila({ funcion: "otra" })), 'comando a_b: "funcion" y "host" son de comandos con módulo'],
    ["dos comandos con el mismo método", tabla(fila({ nombre: "juegos_listar" }), fila({ nombre: "c_d", metodo: "juegosListar" })), "comando c_d: da el método juegosListar, igual que juegos_listar"],
    ["un nombre que no es identificador", tabla(fila({ nombre: 'a"); alert(1); ("' })), "nombre de comando inválido"],
    ["una clave inválida", tabla(fila({ claves: { "x-y": "texto" } })), "comando a_b, clave x-y: nombre de clave inválido"],
    ["un miembro desconocido de una forma", { formas: { Punto: { campos: {}, tipo: "x" } }, comandos: [] }, 'forma Punto: miembro desconocido "tipo"'],
    ["un tipo desconocido en una forma", { formas: { Punto: { campos: { x: "entero" } } }, comandos: [] }, 'forma Punto, campo x: tipo desconocido "entero"'],
    ["un miembro desconocido de la tabla", { comandos: [], tipos: {} }, 'la tabla de comandos tiene un miembro desconocido "tipos"'],
    ["un tope de una clave que no tiene", tabla(fila({ claves: { x: "texto" }, topes: { y: 10 } })), 'comando a_b: "topes" nombra y, que no es una de sus claves'],
    ["un tope que no es un entero de bytes", tabla(fila({ claves: { x: "texto" }, topes: { x: 1.5 } })), "comando a_b, clave x: el tope es un número entero de bytes"],
    ["un tope de cero", tabla(fila({ claves: { x: "texto" }, topes: { x: 0 } })), "comando a_b, clave x: el tope es un número entero de bytes"],
    ["topes que no son un objeto", tabla(fila({ claves: { x: "texto" }, topes: [10] })), 'comando a_b: "topes" no es un objeto {clave: bytes}'],
  ])("rechaza %s nombrando al culpable", (_caso, t, mensaje) => {
    expect(() => validar(t)).toThrow(mensaje);
  });

  it("acepta la muestra y la tabla del programa", () => {
    expect(() => validar(muestra())).not.toThrow();
    expect(() => leerTabla(LISTA_REAL)).not.toThrow();
  });
});

describe("módulo de comandos generado", () => {
  it("da un método por comando que manda el nombre y las claves en orden", async () => {
    const { metodos, llamadas } = await cargar(muestra(), { es_admin: true, juegos_listar: [] });
    expect(Object.keys(metodos)).toEqual(["esAdmin", "ajustesAplicar", "conexionIniciar", "raroMedio", "juegos", "competitivoPrefs", "cs2Abierto", "palabrasReservadas"]);

    await metodos.esAdmin();
    await metodos.ajustesAplicar("hags", "2");
    await metodos.ajustesAplicar("fso", "1", "juego.exe", "gpu0");
    await metodos.conexionIniciar("Valve", "1.2.3.4");
    await metodos.raroMedio(1, undefined, 3);
    await metodos.juegos([]);
    await metodos.palabrasReservadas("d");
    expect(llamadas).toEqual([
      { comando: "es_admin", args: {} },
      { comando: "ajustes_aplicar", args: { id: "hags", valor: "2", ejecutable: null, dispositivo: null } },
      { comando: "ajustes_aplicar", args: { id: "fso", valor: "1", ejecutable: "juego.exe", dispositivo: "gpu0" } },
      { comando: "conexion_iniciar", args: { nombre: "Valve", ip: "1.2.3.4", puerto: null } },
      { comando: "raro_medio", args: { a: 1, b: null, c: 3 } },
      { comando: "juegos_listar", args: { manuales: [] } },
      { comando: "palabras_reservadas", args: { default: "d", new: null } },
    ]);
    // Key order as listed, which the JSON text keeps.
    expect(Object.keys(llamadas[1].args)).toEqual(["id", "valor", "ejecutable", "dispositivo"]);
  });

  it("tipa las claves y solo deja omitir opcionales del final", async () => {
    const { fuente } = await cargar(muestra());
    expect(fuente).toContain("raroMedio: (a: number, b: number | null | undefined, c: number) => llamar<unknown>(");
    expect(fuente).toContain("ajustesAplicar: (id: string, valor: string, ejecutable?: string | null, dispositivo?: string | null) => llamar<null>(");
    expect(fuente).toContain("juegos: (manuales: string[]) => llamar<Punto[]>(");
    expect(fuente).toContain("cs2Abierto: (config: Config) => llamar<string | null>(");
    expect(fuente).toMatch(/export interface Punto \{\n {2}x: number;\n {2}y: number;\n {2}nombre\?: string \| null;\n\}/);
  });

  it.each([
    ["bool", "esAdmin", [], false],
    ["null", "ajustesAplicar", ["a", "b"], null],
    ["una lista de formas con opcional ausente y miembros de más", "juegos", [[]], [{ x: 1, y: -2 }, { x: 0, y: 0, nombre: null, otro: "sí" }]],
    ["una forma anidada", "competitivoPrefs", [], { activo: true, puntos: [{ x: 1, y: 2, nombre: "a" }] }],
    ["un opcional en null", "cs2Abierto", [{}], null],
    ["json", "conexionIniciar", ["a", "b"], { cualquier: ["cosa"] }],
  ])("el chequeo acepta una respuesta correcta: %s", async (_caso, metodo, args, respuesta) => {
    const comando = muestra().comandos.find((c) => (c.metodo ?? String(c.nombre).replace(/_([a-z0-9])/g, (_, x: string) => x.toUpperCase())) === metodo)!.nombre as string;
    const { metodos } = await cargar(muestra(), { [comando]: respuesta });
    await expect(metodos[metodo](...args)).resolves.toEqual(respuesta);
  });

  it.each([
    ["es_admin", "esAdmin", [], "true", 'La app contestó algo inesperado a es_admin: la respuesta debía ser true o false y es el texto "true".'],
    ["ajustes_aplicar", "ajustesAplicar", ["a", "b"], 0, "La app contestó algo inesperado a ajustes_aplicar: la respuesta debía ser null y es el número 0."],
    ["juegos_listar", "juegos", [[]], [{ x: 1, y: 2 }, { x: 1.5, y: 2 }], "La app contestó algo inesperado a juegos_listar: la respuesta[1].x debía ser un entero i32 y es el número 1.5."],
    ["juegos_listar", "juegos", [[]], [{ x: 1 }], "La app contestó algo inesperado a juegos_listar: la respuesta[0].y debía ser un entero i32 y es nada."],
    ["juegos_listar", "juegos", [[]], { x: 1, y: 2 }, "La app contestó algo inesperado a juegos_listar: la respuesta debía ser una lista y es un objeto."],
    ["competitivo_auto_leer", "competitivoPrefs", [], { activo: true, puntos: [{ x: 1, y: 2, nombre: 3 }] }, "La app contestó algo inesperado a competitivo_auto_leer: la respuesta.puntos[0].nombre debía ser un texto o null y es el número 3."],
    ["cs2_abierto", "cs2Abierto", [{}], ["a"], "La app contestó algo inesperado a cs2_abierto: la respuesta debía ser un texto o null y es una lista."],
  ])("el chequeo rechaza una respuesta equivocada de %s", async (comando, metodo, args, respuesta, mensaje) => {
    const { metodos } = await cargar(muestra(), { [comando]: respuesta });
    const e = await metodos[metodo](...args).catch((x: unknown) => x);
    expect(e).toBeInstanceOf(Error);
    expect((e as Error).name).toBe("RespuestaInesperada");
    expect((e as Error).message).toBe(mensaje);
  });

  it("cubre cada comando de la tabla del programa con sus claves en orden", async () => {
    const real = JSON.parse(readFileSync(LISTA_REAL, "utf8")) as Tabla;
    const v = leerTabla(LISTA_REAL) as { comandos: { nombre: string; metodo: string; claves: { nombre: string }[] }[] };
    const respuestas = Object.fromEntries(real.comandos.map((c) => [c.nombre, c.respuesta === "null" ? null : c.respuesta === "json" ? {} : undefined]));
    const { metodos, llamadas } = await cargar(real, respuestas, v);
    expect(Object.keys(metodos)).toHaveLength(real.comandos.length);
    for (const c of v.comandos) {
      const args = c.claves.map((k) => `valor de ${k.nombre}`);
      await metodos[c.metodo](...args).catch(() => {});
      const ultima = llamadas.at(-1)!;
      expect(ultima.comando).toBe(c.nombre);
      expect(Object.entries(ultima.args)).toEqual(c.claves.map((k) => [k.nombre, `valor de ${k.nombre}`]));
    }
  });
});

describe("enlaces de C++ generados", () => {
  it("lee cada clave con su tipo y llama la función del módulo, con el host primero si lo pide", () => {
    const { "enlaces.cpp": enlaces, "tabla.hpp": tablaHpp } = generarCpp(validar(muestra())) as Record<string, string>;
    expect(enlaces).toContain('#include "ajustes/comandos.hpp"\n#include "config/comandos.hpp"\n#include "sistema/comandos.hpp"\n');
    expect(enlaces).toContain(
      [
        "tareas::Tarea<Resultado<Json>> e_ajustes_aplicar(plataforma::Host&, Argumentos a) {",
        '  auto k_id = a.leer<std::string>("id");',
        "  if (!k_id) co_return fallo(std::move(k_id.error()));",
        '  auto k_valor = a.leer<std::string>("valor");',
        "  if (!k_valor) co_return fallo(std::move(k_valor.error()));",
        '  auto k_ejecutable = a.opcional<std::string>("ejecutable");',
        "  if (!k_ejecutable) co_return fallo(std::move(k_ejecutable.error()));",
        '  auto k_dispositivo = a.opcional<std::string>("dispositivo");',
        "  if (!k_dispositivo) co_return fallo(std::move(k_dispositivo.error()));",
        "  co_return co_await responder_tarea(::lumo::ajustes_aplicar(std::move(*k_id), std::move(*k_valor), std::move(*k_ejecutable), std::move(*k_dispositivo)));",
      ].join("\n"),
    );
    expect(enlaces).toContain('Resultado<Json> e_cs2_abierto(plataforma::Host& app, const Argumentos& a) {\n  auto k_config = a.leer<ConfigMuestra>("config");');
    expect(enlaces).toContain("return responder([&] { return ::lumo::cs2_abierto(app, std::move(*k_config)); });");
    expect(enlaces).toContain("return responder([&] { return ::lumo::prefs_leer(); });");
    // Without a module: the answer of what is not built yet, in the right slot.
    expect(enlaces).toContain('{"raro_medio", no_disponible, nullptr},');
    expect(enlaces).toContain('{"es_admin", nullptr, e_es_admin},');
    expect(tablaHpp).toContain('inline constexpr Clave raro_medio[] = {{"a", "u32", false}, {"b", "u32", true}, {"c", "u32", false}};');
    expect(tablaHpp).toContain('{"juegos_listar", Clase::tarea_claves, "", claves_de::juegos_listar},');
  });

  it("pasa al lector el tope propio de una clave, y ninguno a las otras", () => {
    const t = tabla(fila({ nombre: "img_guardar", modulo: "sistema", claves: { ruta: "texto", png: "texto", extra: "json?" }, topes: { png: 4096, extra: 64 } }));
    const { "enlaces.cpp": enlaces } = generarCpp(validar(t)) as Record<string, string>;
    expect(enlaces).toContain('auto k_ruta = a.leer<std::string>("ruta");');
    expect(enlaces).toContain('auto k_png = a.leer<std::string>("png", 4096);');
    expect(enlaces).toContain('auto k_extra = a.opcional<Json>("extra", 64);');
  });
});
