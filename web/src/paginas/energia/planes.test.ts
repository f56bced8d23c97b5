import { describe, expect, it } from "vitest";
import { PLANES_PROPIOS, PLANES_WINDOWS, otrosPlanes, recomendado, windowsEnPc, type PlanPc } from "./planes";

const plan = (nombre: string) => PLANES_PROPIOS.find((p) => p.nombre === nombre)!;
const valores = (nombre: string) => plan(nombre).ajustes.map((a) => `${a.ajuste} ${a.ac}/${a.dc}`);

describe("planes propios", () => {
  it("el competitivo, en el orden de las filas", () => {
    expect(valores("Ombrevale Competitivo")).toEqual([
      "PROCTHROTTLEMIN 100/100",
      "PROCTHROTTLEMAX 100/100",
      "PERFBOOSTMODE 2/2",
      "PERFEPP 0/0",
      "CPMINCORES 100/100",
      "SYSCOOLPOL 1/1",
      "48e6b7a6-50f5-4782-a5d4-53bb8f07e226 0/0",
      "ASPM 0/0",
      "DISKIDLE 0/0",
      "STANDBYIDLE 0/0",
      "VIDEOIDLE 900/900",
    ]);
    expect(plan("Ombrevale Competitivo").ajustes[0].texto).toBe("Procesador siempre al 100%");
    expect(plan("Ombrevale Competitivo").ajustes[6].sub).toBe("2a737441-1930-4402-8d77-b2bebba308a3");
  });
  it("los otros tres dejan sin tocar lo que marca «-»", () => {
    expect(valores("Ombrevale Gamer")).toEqual([
      "PROCTHROTTLEMIN 5/5",
      "PROCTHROTTLEMAX 100/100",
      "PERFBOOSTMODE 2/3",
      "PERFEPP 10/40",
      "CPMINCORES 50/10",
      "48e6b7a6-50f5-4782-a5d4-53bb8f07e226 0/1",
      "ASPM 0/1",
      "DISKIDLE 1200/600",
      "STANDBYIDLE 3600/900",
      "VIDEOIDLE 600/300",
    ]);
    expect(valores("Ombrevale Silencioso")).toEqual([
      "PROCTHROTTLEMIN 5/5",
      "PROCTHROTTLEMAX 85/70",
      "PERFBOOSTMODE 0/0",
      "PERFEPP 60/80",
      "SYSCOOLPOL 0/0",
      "ASPM 2/2",
      "STANDBYIDLE 1800/600",
      "VIDEOIDLE 600/300",
    ]);
    expect(valores("Ombrevale Notebook")).toEqual([
      "PROCTHROTTLEMIN 5/5",
      "PROCTHROTTLEMAX 100/99",
      "PERFBOOSTMODE 2/3",
      "PERFEPP 10/70",
      "48e6b7a6-50f5-4782-a5d4-53bb8f07e226 0/1",
      "ASPM 0/2",
      "STANDBYIDLE 3600/600",
      "VIDEOIDLE 600/180",
    ]);
  });
  it("guids, bases y para quién", () => {
    expect(PLANES_PROPIOS.map((p) => [p.guid.slice(-2), p.base.slice(0, 8), p.para])).toEqual([
      ["01", "e9a42b02", "escritorio"],
      ["02", "381b4222", "todos"],
      ["03", "381b4222", "todos"],
      ["04", "381b4222", "notebook"],
    ]);
  });
});

it("recomendado: notebook con batería, competitivo sin; nunca Gamer ni Silencioso", () => {
  expect(recomendado(true).nombre).toBe("Ombrevale Notebook");
  expect(recomendado(false).nombre).toBe("Ombrevale Competitivo");
});

describe("planes de Windows", () => {
  const pc = (guid: string, nombre: string): PlanPc => ({ guid, nombre, activo: false });
  const w = (n: string) => PLANES_WINDOWS.find((x) => x.nombre === n)!;
  it.each<[string, PlanPc, boolean]>([
    ["Equilibrado", pc("381B4222-F694-41F0-9685-FF5BB260DF2E", "Lo que sea"), true],
    ["Equilibrado", pc("11111111-1111-1111-1111-111111111111", "Balanced"), true],
    ["Equilibrado", pc("11111111-1111-1111-1111-111111111111", "Balanced (copia)"), false],
    ["Alto rendimiento", pc("1", "High Performance"), true],
    ["Máximo rendimiento", pc("1", "Ultimate Performance"), true],
    ["Máximo rendimiento", pc("1", "Máximo rendimiento"), true],
    ["Máximo rendimiento", pc("1a7e3c5b-9d2f-4e6a-8b0c-2d4f6a8c0e1b", "Copia"), true],
    ["Economizador", pc("1", "Power saver"), true],
    ["Economizador", pc("1", "Equilibrado"), false],
  ])("%s ↔ %j → %s", (nombre, p, esperado) => expect(windowsEnPc(w(nombre), [p]) !== undefined).toBe(esperado));

  it("otros planes: ni propios ni de Windows conocidos", () => {
    const planes = [pc("4f1c2e8a-7b3d-4c5e-9a1f-2b3c4d5e6f02", "Ombrevale Gamer"), pc("2", "Balanced"), pc("3", "Plan del fabricante")];
    expect(otrosPlanes(planes).map((p) => p.nombre)).toEqual(["Plan del fabricante"]);
  });
});
