import { describe, expect, it } from "vitest";
import { CATALOGO, coincide, instalado, type Programa } from "./catalogo";

const todos = CATALOGO.flatMap((c) => c.programas);
const prog = (nombre: string): Programa => todos.find((p) => p.nombre === nombre)!;

it("cada programa tiene un id de winget o una página https, y un dominio para su ícono", () => {
  for (const p of todos) {
    expect(Boolean(p.winget) !== Boolean(p.web), p.nombre).toBe(true);
    if (p.web) expect(p.web, p.nombre).toMatch(/^https:\/\/[^\s]+$/);
    expect(p.dominio, p.nombre).toMatch(/^[a-z0-9.-]+\.[a-z]+$/);
  }
  expect(new Set(todos.map((p) => p.nombre)).size).toBe(todos.length);
});

it("los programas que solo ofrece su página", () => {
  expect(todos.filter((p) => p.web).map((p) => p.nombre)).toEqual([
    "NVIDIA App",
    "Drivers NVIDIA",
    "AMD Adrenalin",
    "Chipset AMD",
    "Radeon Software Slimmer",
    "MouseTester",
    "TikTok LIVE Studio",
    "Timer Resolution",
    "AME Wizard",
  ]);
});

describe("instalado", () => {
  it.each<[string, string[], string[], boolean]>([
    ["Google Chrome", ["google.chrome"], [], true],
    ["Google Chrome", ["Google.ChromeBeta"], [], false],
    ["Firefox", [], ["Mozilla Firefox (x64 es-AR)"], true],
    // With a pattern, only the pattern decides.
    ["Firefox", [], ["Firefox Developer Edition"], false],
    ["Drivers NVIDIA", [], ["NVIDIA Controlador de gráficos 560.94"], true],
    ["Drivers NVIDIA", [], ["NVIDIA Graphics Driver 560.94"], true],
    ["Drivers NVIDIA", [], ["NVIDIA App 11.0"], false],
    ["Notepad++", [], ["Notepad++ (64-bit x64)"], true],
    ["Notepad++", [], ["Notepad 3"], false],
    // Without a pattern: the name reduced to letters and digits.
    ["7-Zip", [], ["7-Zip 24.08 (x64)"], true],
    ["Battle.net", [], ["Battle.net"], true],
    ["Logitech G HUB", [], ["LOGITECH G-HUB"], true],
    ["Steam", [], [], false],
  ])("%s con %j / %j → %s", (nombre, ids, nombres, esperado) => expect(instalado(prog(nombre), ids, nombres)).toBe(esperado));
});

it.each([
  ["", 77],
  ["NVIDIA", 4],
  ["navegador", 7],
  ["ZZZ", 0],
])("el filtro «%s» deja %i programas", (f, n) => expect(todos.filter((p) => coincide(p, f)).length).toBe(n));
