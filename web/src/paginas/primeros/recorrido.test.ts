import { describe, expect, it } from "vitest";
import { ANCHO_TARJETA, paradas, recomendaciones, ubicarTarjeta } from "./recorrido";

describe("recorrido", () => {
  it("las paradas: inicio, cada menú con las pestañas después de optimizar, búsqueda, cuenta y el final sin objetivo", () => {
    const p = paradas();
    expect(p.map((x) => x.titulo)).toEqual([
      "Inicio",
      "Optimizar",
      "Las pestañas de arriba",
      "Limpieza y programas",
      "Copias y deshacer",
      "Mientras jugás",
      "CS2 y Deadlock",
      "¿No encontrás algo? Buscalo",
      "Tu cuenta",
      "¡Ya está todo listo!",
    ]);
    expect(p[0]!.pagina).toBe("inicio");
    expect(p.at(-1)!.objetivo).toBeNull();
    // A menu of two groups lists its groups; a menu of one, its pages.
    expect(p[6]!.lista).toEqual(["Counter-Strike 2", "Deadlock"]);
    expect(p[1]!.lista).toContain("Energía");
  });

  it.each([
    ["ping sin juegos", "ping", [], ["competitivo", "herramientas"]],
    ["fps con CS2", "fps", ["Counter-Strike 2"], ["competitivo", "partidas", "fps"]],
    ["a lo sumo tres", "latencia", ["CS2", "Deadlock"], ["competitivo", "partidas", "deadlockCounters"]],
    ["sin objetivo", null, ["Fortnite"], ["competitivo"]],
  ] as const)("recomendaciones: %s", (_, objetivo, juegos, ids) => expect(recomendaciones({ objetivo }, [...juegos]).map((r) => r[0])).toEqual(ids));

  const ventana = { ancho: 1180, alto: 760 };
  it.each([
    ["al lado de un ítem angosto del menú", { left: 10, top: 200, width: 220, height: 40 }, { left: 248, top: 120 }],
    ["al lado y dentro de la ventana abajo", { left: 10, top: 700, width: 220, height: 40 }, { left: 248, top: 760 - 200 - 16 }],
    ["debajo, centrado, de un objetivo angosto a la derecha", { left: 600, top: 10, width: 200, height: 30 }, { left: 700 - ANCHO_TARJETA / 2, top: 56 }],
    ["debajo, 24 px adentro, de uno ancho", { left: 260, top: 40, width: 900, height: 40 }, { left: 284, top: 96 }],
    ["sin salirse por la derecha", { left: 1100, top: 10, width: 60, height: 30 }, { left: 1180 - ANCHO_TARJETA - 16, top: 56 }],
  ])("tarjeta %s", (_, objetivo, esperado) => expect(ubicarTarjeta(objetivo, ventana, 200)).toEqual(esperado));
});
