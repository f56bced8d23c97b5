import { beforeEach, describe, expect, it } from "vitest";
import { PREFERENCIAS_POR_DEFECTO } from "../preferencias";
import { MEMORIA_VACIA, clicMenu, destinoGrupo, destinoMenu, guardarContraido, leerContraido, paginaInicial, recordar, teclaPestana } from "./navegacion";
import { MENUS, PAGINAS, PAGINAS_CUENTA, GRUPOS, paginasDeGrupo } from "./tabla";

class AlmacenFalso {
  datos = new Map<string, string>();
  getItem(k: string) {
    return this.datos.has(k) ? this.datos.get(k)! : null;
  }
  setItem(k: string, v: string) {
    this.datos.set(k, String(v));
  }
  removeItem(k: string) {
    this.datos.delete(k);
  }
}

beforeEach(() => {
  (globalThis as { localStorage?: unknown }).localStorage = new AlmacenFalso();
});

describe("página inicial", () => {
  const ultima = { ...PREFERENCIAS_POR_DEFECTO, abrirEn: "ultima" as const };
  it.each([
    [PREFERENCIAS_POR_DEFECTO, "red", "inicio"],
    [ultima, "red", "red"],
    [ultima, "configuracion", "configuracion"],
    [ultima, "paginaQueYaNoExiste", "inicio"],
    [ultima, null, "inicio"],
  ])("%o con última %s → %s", (prefs, u, esperado) => expect(paginaInicial(prefs, u)).toBe(esperado));
});

describe("tabla de páginas", () => {
  it("tiene ids únicos y cada grupo pertenece a un menú que lo lista", () => {
    const ids = [...PAGINAS, ...PAGINAS_CUENTA].map((p) => p.id);
    expect(new Set(ids).size).toBe(ids.length);
    for (const g of Object.values(GRUPOS)) expect(MENUS.find((m) => m.id === g.menu)!.grupos).toContain(g.id);
    for (const m of MENUS) for (const g of m.grupos) expect(paginasDeGrupo(g).length).toBeGreaterThan(0);
  });
});

describe("memoria de navegación", () => {
  it("recuerda la última página de su grupo y de su menú, y no las páginas sin grupo", () => {
    let m = recordar(MEMORIA_VACIA, "energia");
    m = recordar(m, "configuracion");
    expect(m).toEqual({ grupos: { optimizar: "energia" }, menus: { optimizar: "energia" } });
    m = recordar(m, "deadlockBuilds");
    expect(destinoGrupo(m, "deadlock")).toBe("deadlockBuilds");
    expect(destinoGrupo(m, "cs2")).toBe("jugadores");
    expect(destinoMenu(m, "misJuegos")).toBe("deadlockBuilds");
    expect(destinoMenu(MEMORIA_VACIA, "misJuegos")).toBe("jugadores");
  });
});

describe("clic en un menú", () => {
  const memoria = recordar(MEMORIA_VACIA, "energia");
  it.each([
    // current page, open menu, collapsed, clicked → result
    ["energia", "optimizar", false, "optimizar", { abierto: null, ir: null }],
    ["energia", null, false, "optimizar", { abierto: "optimizar", ir: null }],
    ["energia", "optimizar", true, "optimizar", { abierto: "optimizar", ir: "energia" }],
    ["inicio", null, false, "optimizar", { abierto: "optimizar", ir: "energia" }],
    ["inicio", null, false, "utilidades", { abierto: "utilidades", ir: "herramientas" }],
  ] as const)("en %s (abierto %s, contraído %s) sobre %s", (actual, abierto, contraido, menu, esperado) => {
    expect(clicMenu({ actual, abierto, contraido, memoria }, menu)).toEqual(esperado);
  });
});

describe("teclas de las pestañas", () => {
  const ids = ["a", "b", "c"];
  it.each([
    ["a", "ArrowLeft", "c"],
    ["c", "ArrowRight", "a"],
    ["b", "ArrowRight", "c"],
    ["b", "Home", "a"],
    ["b", "End", "c"],
    ["b", "Enter", null],
    ["z", "ArrowRight", null],
  ])("%s + %s → %s", (actual, tecla, esperado) => expect(teclaPestana(ids, actual, tecla)).toBe(esperado));
});

describe("menú contraído", () => {
  it("sobrevive en el almacenamiento como 1 o 0", () => {
    expect(leerContraido()).toBe(false);
    guardarContraido(true);
    expect(localStorage.getItem("menu-contraido")).toBe("1");
    expect(leerContraido()).toBe(true);
    guardarContraido(false);
    expect(localStorage.getItem("menu-contraido")).toBe("0");
    expect(leerContraido()).toBe(false);
  });
});
