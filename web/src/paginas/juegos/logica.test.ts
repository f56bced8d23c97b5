import { describe, expect, it } from "vitest";
import { juegoPorId, nombrePais } from "./catalogo";
import { cifras, claveCuenta, edpi, enlaceRed, esPerfilSteam, filtrarYOrdenar, leerUsuarioRed, mediana, pcDeDatos, sensConMiDpi, uuidAzar, validarPerfil, type PerfilJuego } from "./logica";

const cs2 = juegoPorId("cs2")!;
const fortnite = juegoPorId("fortnite")!;
const perfil = (usuario: string, config: PerfilJuego["config"], actualizado: string, extra: Partial<PerfilJuego> = {}): PerfilJuego => ({
  id: usuario,
  usuario_id: usuario,
  usuario,
  juego: "cs2",
  config,
  equipo: {},
  pc: {},
  actualizado,
  ...extra,
});

describe("sensibilidad", () => {
  it("Fortnite 800 DPI y 6,5 %: eDPI 52, y a 1600 DPI la sensibilidad es 3,3", () => {
    expect(edpi(fortnite, { dpi: 800, sensX: 6.5 })).toBe(52);
    expect(sensConMiDpi(fortnite, { dpi: 800, sensX: 6.5 }, 1600)).toBe(3.3);
  });

  it.each([
    [{ dpi: 400, sens: 2.2 }, 880, 1.1],
    [{ dpi: "800", sens: "1,25" }, 1000, 1.25],
    [{ dpi: 800 }, null, null],
    [{ dpi: 0, sens: 2 }, null, null],
    [{ sens: 2 }, null, null],
  ])("CS2 %j: eDPI %s, a 800 DPI %s", (config, esperadoEdpi, esperadoSens) => {
    expect(edpi(cs2, config)).toBe(esperadoEdpi);
    expect(sensConMiDpi(cs2, config, 800)).toBe(esperadoSens);
  });

  it("mediana: el del medio, o el promedio de los dos del medio", () => {
    expect([mediana([]), mediana([5]), mediana([3, 1, 2]), mediana([4, 1, 3, 2])]).toEqual([null, 5, 2, 2.5]);
  });

  it("cifras del juego: eDPI mediano redondeado y los valores más usados", () => {
    const c = cifras(cs2, [
      perfil("a", { dpi: 800, sens: 1, resolucion: "1280x960" }, "1"),
      perfil("b", { dpi: 400, sens: 2.5, resolucion: "1280x960" }, "2"),
      perfil("c", { dpi: 800, resolucion: " " }, "3"),
    ]);
    expect(c).toEqual({ perfiles: 3, edpi: 900, dpi: "800", resolucion: "1280x960" });
    expect(cifras(cs2, [])).toEqual({ perfiles: 0, edpi: null, dpi: null, resolucion: null });
  });

  it("eDPI bajo deja al final los perfiles sin DPI; la búsqueda mira usuario, periféricos y PC", () => {
    const lista = [
      perfil("sin", { sens: 2 }, "3"),
      perfil("alto", { dpi: 1600, sens: 2 }, "1", { equipo: { mouse: "Logitech G Pro" } }),
      perfil("bajo", { dpi: 400, sens: 1 }, "2", { pc: { gpu: "RTX 4070" } }),
    ];
    expect(filtrarYOrdenar(cs2, lista, "", "edpiBajo").map((p) => p.usuario)).toEqual(["bajo", "alto", "sin"]);
    expect(filtrarYOrdenar(cs2, lista, "", "edpiAlto").map((p) => p.usuario)).toEqual(["alto", "bajo", "sin"]);
    expect(filtrarYOrdenar(cs2, lista, "", "nuevos").map((p) => p.usuario)).toEqual(["sin", "bajo", "alto"]);
    expect(filtrarYOrdenar(cs2, lista, "logitech", "nuevos").map((p) => p.usuario)).toEqual(["alto"]);
    expect(filtrarYOrdenar(cs2, lista, "rtx", "nuevos").map((p) => p.usuario)).toEqual(["bajo"]);
  });
});

describe("validación", () => {
  it.each([
    [{ dpi: 800, sens: 1.5 }, null],
    [{ dpi: 50, sens: 1.5 }, "DPI: tiene que estar entre 100 y 32000."],
    [{ dpi: 800, sens: "abc" }, "Sensibilidad: tiene que estar entre 0.01 y 20."],
    [{ dpi: 800, sens: 1, brillo: 134 }, "Brillo: tiene que estar entre 0 y 133."],
    [{ dpi: 800 }, "Cargá al menos el DPI y la sensibilidad."],
    [{ sens: 1 }, "Cargá al menos el DPI y la sensibilidad."],
  ])("%j → %s", (config, error) => {
    expect(validarPerfil(cs2, config, {}).error).toBe(error);
  });

  it("recorta textos (200 en códigos, 60 en el resto), salta vacíos y descarta opciones ajenas", () => {
    const r = validarPerfil(cs2, { dpi: 800, sens: 1, mira: ` ${"C".repeat(250)} `, resolucion: "x".repeat(80), escalado: "Inventado", modo: "" }, { mouse: "  G Pro  " });
    expect((r.config.mira as string).length).toBe(200);
    expect((r.config.resolucion as string).length).toBe(60);
    expect("escalado" in r.config || "modo" in r.config).toBe(false);
    expect(r.equipo).toEqual({ mouse: "G Pro" });
  });
});

describe("cuentas de Steam y FACEIT", () => {
  it.each([
    ["steam", "https://steamcommunity.com/profiles/76561197960287930/", { handle: "76561197960287930" }],
    ["steam", "steamcommunity.com/id/gaben", { handle: "gaben" }],
    ["steam", "www.steamcommunity.com/id/con%2Eaba/", { handle: "con.aba" }],
    ["steam", "@gaben", { handle: "gaben" }],
    ["steam", "  ", { handle: "" }],
    ["steam", "https://steamcommunity.evil.com/id/gaben", { error: "El enlace no es de Steam." }],
    ["steam", "https://malo.example/profiles/76561197960287930", { error: "El enlace no es de Steam." }],
    ["steam", "https://steamcommunity.com/market/", { error: "Pegá el enlace del perfil de Steam." }],
    ["steam", "gabe newell", { error: "La cuenta de Steam no tiene un formato válido." }],
    ["steam", "javascript:alert(1)", { error: "La cuenta de Steam no tiene un formato válido." }],
    ["faceit", "https://www.faceit.com/es/players/s1mple", { handle: "s1mple" }],
    ["faceit", "https://faceit.com/es/", { error: "Pegá el enlace del perfil de FACEIT." }],
    ["faceit", "https://otro.com/es/players/x", { error: "El enlace no es de FACEIT." }],
    ["twitch", "https://www.twitch.tv/ana_tv", { handle: "ana_tv" }],
    ["tiktok", "@ana.gg", { handle: "ana.gg" }],
    ["x", "https://malo.example/ana", { error: "X: escribí solo el nombre de usuario (letras, números, puntos, guiones)." }],
    ["instagram", "ana<script>", { error: "Instagram: escribí solo el nombre de usuario (letras, números, puntos, guiones)." }],
  ])("%s «%s»", (red, texto, esperado) => {
    expect(leerUsuarioRed(red, texto)).toEqual(esperado);
  });

  it("la clave de cuenta: Steam primero, si no FACEIT, en minúsculas; vacía con un usuario inválido", () => {
    expect(claveCuenta({ steam: "GabeN", faceit: "otro" })).toBe("steam:gaben");
    expect(claveCuenta({ faceit: "S1mple" })).toBe("faceit:s1mple");
    expect(claveCuenta({ faceit: "S1mple" }, true)).toBe("");
    expect(claveCuenta({ steam: "no vale", faceit: "ok" })).toBe("");
    expect(claveCuenta(null)).toBe("");
  });
});

describe("direcciones que se abren", () => {
  it.each([
    ["https://steamcommunity.com/profiles/76561197960287930", true],
    ["https://steamcommunity.com/id/gaben/", true],
    ["http://steamcommunity.com/id/gaben", false],
    ["https://steamcommunity.com.evil.example/id/gaben", false],
    ["https://user:pw@steamcommunity.com/id/gaben", false],
    ["https://steamcommunity.com:8443/id/gaben", false],
    ["https://steamcommunity.com/id/gaben/../../login", false],
    ["https://steamcommunity.com/linkfilter/?url=https://malo.example", false],
    ["https://steamcommunity.com/id/gaben?redir=1", false],
    ["https://steamcommunity.com/profiles/12345", false],
    ["file:///C:/Windows/System32/cmd.exe", false],
    ["steam://rungameid/730", false],
    [42, false],
  ])("%s es perfil de Steam: %s", (direccion, si) => {
    expect(esPerfilSteam(direccion)).toBe(si);
  });

  it("los botones de redes solo arman direcciones https del host de cada red, con usuarios válidos", () => {
    expect(enlaceRed("steam", "76561197960287930")).toBe("https://steamcommunity.com/profiles/76561197960287930");
    expect(enlaceRed("steam", "gaben")).toBe("https://steamcommunity.com/id/gaben");
    expect(enlaceRed("faceit", "s1mple")).toBe("https://www.faceit.com/es/players/s1mple");
    expect(enlaceRed("twitch", "ana_tv")).toBe("https://www.twitch.tv/ana_tv");
    expect(enlaceRed("twitch", "../../evil")).toBeNull();
    expect(enlaceRed("steam", "a/../../x")).toBeNull();
    expect(enlaceRed("discord", "ana")).toBeNull();
    expect(enlaceRed("web", "ana")).toBeNull();
  });
});

it("la PC del perfil sale de datos_pc: primera placa, procesador y RAM con tipo y velocidad", () => {
  expect(pcDeDatos({ gpus: [{ nombre: "RTX 4070" }, { nombre: "UHD" }], cpu: "Ryzen 7 7800X3D", ram: { totalGb: 32, tipo: "DDR5", velocidad: 6000 } })).toEqual({
    gpu: "RTX 4070",
    cpu: "Ryzen 7 7800X3D",
    ram: "32 GB DDR5 6000 MHz",
  });
  expect(pcDeDatos(null)).toBeNull();
  expect(nombrePais("AR")).toBe("Argentina");
  expect(nombrePais("zz")).toBe("");
});

it("uuidAzar arma un UUID versión 4 con los bits de variante, aun sin crypto.randomUUID", () => {
  const todo = (v: number) => (b: Uint8Array) => b.fill(v);
  expect(uuidAzar(todo(0))).toBe("00000000-0000-4000-8000-000000000000");
  expect(uuidAzar(todo(255))).toBe("ffffffff-ffff-4fff-bfff-ffffffffffff");
  expect(uuidAzar()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
});
