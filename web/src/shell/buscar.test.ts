import { describe, expect, it } from "vitest";
import { buscar, normalizar, puntajePagina, sinResultados, PARA_EMPEZAR } from "./buscar";
import { pagina } from "./tabla";

describe("normalizar", () => {
  it.each([
    ["Energía", "energia"],
    ["GUARDIÁN", "guardian"],
    ["Más reportados", "mas reportados"],
    ["ñandú", "nandu"],
  ])("%s → %s", (t, esperado) => expect(normalizar(t)).toBe(esperado));
});

describe("puntaje de una página", () => {
  it.each([
    // [page, query, score]
    // `red` is titled "Internet": "red" reaches it through its search words.
    ["red", "RED", 60],
    ["red", "Réd", 60],
    ["red", "inter", 100],
    ["red", "INTERNÉT", 100],
    ["energia", "energia", 100],
    ["energia", "ENERGÍA", 100],
    ["inicioWindows", "prender programas", 80],
    ["ajustes", "optimizar ajustes", 70],
    ["red", "nagle", 60],
    ["red", "latencia menos", 30],
    ["red", "xyz", 0],
    ["deadlockBuilds", "deadlock builds", 70],
  ])("%s con «%s» → %d", (id, q, puntaje) => expect(puntajePagina(pagina(id)!, q)).toBe(puntaje));
});

describe("buscar", () => {
  it("sin consulta muestra las páginas para empezar, en su orden", () => {
    expect(buscar("   ").map((r) => r.id)).toEqual([...PARA_EMPEZAR]);
  });

  it("encuentra Internet por su título sin importar mayúsculas ni acentos, y por sus claves", () => {
    expect(buscar("INTÉRNET")[0]!.id).toBe("red");
    expect(buscar("nagle").map((r) => r.id)).toContain("red");
    expect(buscar("red").map((r) => r.id)).toContain("red");
  });

  it("el detalle es la ruta del menú, o la bajada en las páginas sueltas", () => {
    expect(buscar("internet").find((r) => r.id === "red")!.detalle).toBe("Optimizar");
    expect(buscar("builds").find((r) => r.id === "deadlockBuilds")!.detalle).toBe("CS2 y Deadlock › Deadlock");
    expect(buscar("inicio").find((r) => r.id === "inicio")!.detalle).toBe(pagina("inicio")!.bajada);
  });

  it("incluye las páginas de la cuenta", () => {
    expect(buscar("configuracion")[0]!.id).toBe("configuracion");
    expect(buscar("mi perfil")[0]!.id).toBe("perfil");
  });

  it("los ítems con nombre puntúan 40, una vez cada nombre, y dicen su tipo y su página", () => {
    const items = [
      { nombre: "Algoritmo de Nagle", tipo: "Internet" as const, pagina: "red" as const },
      { nombre: "Algoritmo de Nagle", tipo: "Internet" as const, pagina: "red" as const },
      { nombre: "Telemetría", tipo: "Servicio" as const, pagina: "servicios" as const },
    ];
    const r = buscar("nagle", items);
    const deItem = r.filter((x) => x.titulo === "Algoritmo de Nagle");
    expect(deItem).toEqual([{ id: "red", titulo: "Algoritmo de Nagle", detalle: "Internet · en Internet", puntaje: 40 }]);
    // The page (60, by its search words) goes before the item (40).
    expect(r.findIndex((x) => x.id === "red" && x.titulo === "Internet")).toBeLessThan(r.indexOf(deItem[0]!));
    expect(buscar("telemetria", items).some((x) => x.titulo === "Telemetría" && x.detalle === "Servicio · en Servicios")).toBe(true);
  });

  it("ordena de mayor a menor puntaje y se queda con 8", () => {
    const r = buscar("deadlock");
    expect(r.length).toBeLessThanOrEqual(8);
    for (let i = 1; i < r.length; i++) expect(r[i - 1]!.puntaje).toBeGreaterThanOrEqual(r[i]!.puntaje);
    expect(buscar("a").length).toBe(8);
  });

  it("sin resultados da el texto con la consulta", () => {
    expect(buscar("zzzz")).toEqual([]);
    expect(sinResultados("zzzz")).toBe("No encontramos nada con «zzzz». Probá con otra palabra.");
  });
});
