import { describe, expect, it } from "vitest";
import type { Analisis, Problema } from "../revision/analisis";
import type { ItemPlan, Plan } from "./plan";
import { bajoAnillo, botonTodos, gruposAplicar, lineaAhora, progreso, vistaCategoria, type Marcas } from "./vistas";

const item = (id: string, categoria: ItemPlan["categoria"], ya = false): ItemPlan => ({
  id,
  categoria,
  titulo: "Título " + id,
  texto: "Texto " + id,
  impacto: "Medio",
  ya,
  reinicia: false,
  corta: false,
  aplicar: { tipo: "ajuste", id, valor: "1" },
});

const manual: Problema = { id: "un-canal", gravedad: "media", titulo: "Tenés un solo módulo de RAM", texto: "x", pasos: ["Sumá otro módulo."] };
const analisis: Analisis = { problemas: [manual], correctos: [{ id: "hdd", titulo: "Windows en SSD", texto: "El sistema está en un disco rápido." }], nota: 90 };
const plan: Plan = {
  items: [item("revision:modo-juego", "pc"), item("energia", "energia", true), item("ajuste:a", "windows"), item("ajuste:b", "windows", true), item("ajuste:c", "windows"), item("servicio:DiagTrack", "servicios")],
  manuales: [manual],
  analisis,
};

describe("vista de una parte del plan", () => {
  it.each([
    ["pc", ["revision:modo-juego"], [], ["un-canal"], ["hdd"], false],
    ["energia", [], ["energia"], [], [], false],
    ["windows", ["ajuste:a", "ajuste:c"], ["ajuste:b"], [], [], false],
    ["internet", [], [], [], [], true],
  ] as const)("%s", (cat, pendientes, ya, manuales, correctos, vacia) => {
    const v = vistaCategoria(plan, cat);
    expect([v.pendientes.map((i) => i.id), v.ya.map((i) => i.id), v.manuales.map((p) => p.id), v.correctos.map((c) => c.id), v.vacia]).toEqual([pendientes, ya, manuales, correctos, vacia]);
  });

  it("la parte de tu PC con solo puntos correctos no está vacía", () => {
    const soloBien: Plan = { items: [], manuales: [], analisis: { ...analisis, problemas: [] } };
    expect(vistaCategoria(soloBien, "pc").vacia).toBe(false);
    expect(vistaCategoria({ ...soloBien, analisis: { ...analisis, correctos: [] } }, "pc").vacia).toBe(true);
  });
});

describe("marcar o destildar todo", () => {
  const pendientes = [item("a", "windows"), item("b", "windows")];
  it.each([
    ["un solo cambio no tiene botón", [pendientes[0]], [], null],
    ["todo tildado: destilda los de esta parte y deja los otros", pendientes, ["x"], { texto: "Destildar todo", fuera: ["x", "a", "b"] }],
    ["uno destildado: marca todo", pendientes, ["b", "x"], { texto: "Marcar todo", fuera: ["x"] }],
    ["todo destildado: marca todo", pendientes, ["a", "b"], { texto: "Marcar todo", fuera: [] }],
  ])("%s", (_, lista, fuera, esperado) => {
    const r = botonTodos(lista, new Set(fuera));
    expect(r && { texto: r.texto, fuera: [...r.fuera].sort() }).toEqual(esperado && { ...esperado, fuera: [...esperado.fuera].sort() });
  });
});

describe("la lista de lo que se aplica", () => {
  it("Seguridad con el punto de restauración primero, después cada parte elegida en orden", () => {
    const grupos = gruposAplicar([item("ajuste:a", "windows"), item("revision:hz", "pc"), item("servicio:DiagTrack", "servicios")].sort((a, b) => (a.id < b.id ? -1 : 1)));
    expect(grupos.map((g) => [g.titulo, g.filas.map((f) => f.titulo)])).toEqual([
      ["Seguridad", ["Punto de restauración"]],
      ["Tu PC", ["Título revision:hz"]],
      ["Windows", ["Título ajuste:a"]],
      ["Servicios", ["Título servicio:DiagTrack"]],
    ]);
  });

  const items = [item("ajuste:a", "windows"), item("servicio:DiagTrack", "servicios"), item("servicio:WerSvc", "servicios")];
  it.each<[string, Marcas, string, number, ReturnType<typeof lineaAhora>]>([
    ["antes de empezar", {}, "Aplicando 0 de 4", 0, { titulo: "Preparando…" }],
    ["creando el punto", { punto: ["ahora"] }, "Aplicando 0 de 4", 0, { titulo: "Punto de restauración", texto: "Una copia de cómo está Windows hoy, para volver atrás si algo no te gusta." }],
    ["un ajuste", { punto: ["error", "No"], "ajuste:a": ["ahora"] }, "Aplicando 1 de 4", 0.25, { titulo: "Título ajuste:a", texto: "Texto ajuste:a" }],
    ["releyendo el escaneo tras el ajuste", { punto: ["ok"], "ajuste:a": ["ok"] }, "Aplicando 2 de 4", 0.5, { titulo: "Título ajuste:a", texto: "Texto ajuste:a" }],
    [
      "los servicios juntos",
      { punto: ["ok"], "ajuste:a": ["ok"], "servicio:DiagTrack": ["ahora"], "servicio:WerSvc": ["ahora"] },
      "Aplicando 2 de 4",
      0.5,
      { titulo: "Servicios", texto: "Apagando los servicios de fondo que no hacen falta para jugar." },
    ],
    ["todo con su marca", { punto: ["ok"], "ajuste:a": ["ok"], "servicio:DiagTrack": ["ok"], "servicio:WerSvc": ["error", "x"] }, "Terminando 4 de 4", 1, null],
  ])("%s", (_, marcas, texto, parte, ahora) => {
    expect(progreso(marcas, items)).toEqual({ texto, parte });
    expect(lineaAhora(marcas, items)).toEqual(ahora);
  });
});

describe("debajo del puntaje", () => {
  it.each([
    [null, null, "de 100"],
    [70, null, "de 100"],
    [70, 70, "de 100"],
    [60, 70, "de 100"],
    [null, 70, "de 100"],
    [82, 64, "antes 64"],
    [1, 0, "antes 0"],
  ])("%j antes %j", (valor, antes, esperado) => expect(bajoAnillo(valor, antes)).toBe(esperado));
});
