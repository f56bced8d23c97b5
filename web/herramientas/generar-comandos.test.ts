import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { describe, expect, it } from "vitest";
// @ts-expect-error: plain ES module without types
import { generarComandos, nombreMetodo } from "./generar-comandos.mjs";

type Lista = { nombre: string; claves: string[]; opcionales?: string[] }[];
type Llamada = { comando: string; args: Record<string, unknown> };
type Fabrica = (pedir: (c: string, a: Record<string, unknown>) => Promise<unknown>) => Record<string, (...a: unknown[]) => Promise<unknown>>;

const MUESTRA = resolve(__dirname, "../../tests/fixtures/web/comandos-muestra.json");
const LISTA_REAL = resolve(__dirname, "../../src/comandos/comandos.json");

async function cargar(lista: Lista): Promise<{ metodos: ReturnType<Fabrica>; llamadas: Llamada[]; fuente: string }> {
  const fuente = generarComandos(lista) as string;
  const archivo = join(mkdtempSync(join(tmpdir(), "lumo-comandos-")), "comandos.ts");
  writeFileSync(archivo, fuente);
  const mod = (await import(/* @vite-ignore */ archivo)) as { crearComandos: Fabrica };
  const llamadas: Llamada[] = [];
  const metodos = mod.crearComandos(async (comando, args) => {
    llamadas.push({ comando, args });
    return null;
  });
  return { metodos, llamadas, fuente };
}

describe("objeto de comandos generado", () => {
  it("da un método por comando que manda el nombre y las claves en orden", async () => {
    const lista = JSON.parse(readFileSync(MUESTRA, "utf8")) as Lista;
    const { metodos, llamadas } = await cargar(lista);
    expect(Object.keys(metodos)).toEqual(["esAdmin", "ajustesAplicar", "conexionIniciar", "raroMedio", "juegos", "competitivoPrefs", "cs2Abierto", "palabrasReservadas"]);

    await metodos.esAdmin();
    await metodos.ajustesAplicar("hags", 2);
    await metodos.ajustesAplicar("fso", true, "juego.exe", "gpu0");
    await metodos.conexionIniciar("Valve", "1.2.3.4");
    await metodos.raroMedio(1, undefined, 3);
    await metodos.juegos([]);
    await metodos.palabrasReservadas("d");
    expect(llamadas).toEqual([
      { comando: "es_admin", args: {} },
      { comando: "ajustes_aplicar", args: { id: "hags", valor: 2, ejecutable: null, dispositivo: null } },
      { comando: "ajustes_aplicar", args: { id: "fso", valor: true, ejecutable: "juego.exe", dispositivo: "gpu0" } },
      { comando: "conexion_iniciar", args: { nombre: "Valve", ip: "1.2.3.4", puerto: null } },
      { comando: "raro_medio", args: { a: 1, b: null, c: 3 } },
      { comando: "juegos_listar", args: { manuales: [] } },
      { comando: "palabras_reservadas", args: { default: "d", new: null } },
    ]);
    // Key order as listed, which the JSON text keeps.
    expect(Object.keys(llamadas[1].args)).toEqual(["id", "valor", "ejecutable", "dispositivo"]);
  });

  it("solo deja omitir parámetros opcionales del final", () => {
    const fuente = generarComandos([{ nombre: "raro_medio", claves: ["a", "b", "c"], opcionales: ["b"] }]) as string;
    expect(fuente).toContain("(a: unknown, b: unknown, c: unknown)");
    const cola = generarComandos([{ nombre: "x_y", claves: ["a", "b"], opcionales: ["a", "b"] }]) as string;
    expect(cola).toContain("(a?: unknown, b?: unknown)");
  });

  it.each([
    ["un nombre que no es identificador", [{ nombre: 'a"); alert(1); ("', claves: [] }]],
    ["un nombre repetido", [{ nombre: "a_b", claves: [] }, { nombre: "a_b", claves: [] }]],
    ["una clave inválida", [{ nombre: "a_b", claves: ["x-y"] }]],
    ["una clave repetida", [{ nombre: "a_b", claves: ["x", "x"] }]],
    ["una opcional que no es clave", [{ nombre: "a_b", claves: ["x"], opcionales: ["y"] }]],
    ["dos comandos con el mismo método", [{ nombre: "juegos_listar", claves: [] }, { nombre: "juegos", claves: [] }]],
  ])("rechaza la lista con %s", (_caso, lista) => {
    expect(() => generarComandos(lista)).toThrow();
  });

  it("cubre cada comando de la lista del programa", async () => {
    const lista = JSON.parse(readFileSync(LISTA_REAL, "utf8")) as Lista;
    const { metodos, llamadas } = await cargar(lista);
    expect(Object.keys(metodos)).toHaveLength(lista.length);
    for (const c of lista) {
      const args = c.claves.map((k) => `valor de ${k}`);
      await metodos[nombreMetodo(c.nombre)](...args);
      const ultima = llamadas.at(-1)!;
      expect(ultima.comando).toBe(c.nombre);
      expect(Object.entries(ultima.args)).toEqual(c.claves.map((k) => [k, `valor de ${k}`]));
    }
  });
});
