import { describe, expect, it } from "vitest";
import { leerDatos, leerEventoSuperposicion, leerFicha } from "./eventos";
import { colocacion, gruposVisibles, juegoPorDefecto, valorWidget, type WidgetId } from "./widgets";
import { cifra, colorFaceit, colorPremier, estadisticas, textoMotivos } from "./equipos";

describe("valores del panel de datos", () => {
  // widget, datos, texto, unidad, barra, alto
  const casos: [WidgetId, Record<string, unknown>, string, string, number | null, boolean][] = [
    ["fps", { fps: 200, hz: 144 }, "200", "", 100, false],
    ["fps", { fps: 72, hz: 144 }, "72", "", 50, false],
    ["fps", { fps: 143.6 }, "144", "", 0, false],
    ["fps", { fps: 60, hz: 0 }, "60", "", 0, false],
    ["fps", {}, "--", "", 0, false],
    ["cpu", { cpu: 89.6 }, "90", "%", 89.6, false],
    ["cpu", { cpu: 89.4 }, "89", "%", 89.4, false],
    ["gpu", { gpu: 90 }, "90", "%", 90, true],
    ["ram", { ram: 130 }, "130", "%", 100, true],
    ["ram", { ram: null }, "--", "%", 0, false],
    ["ping", { ping: 75 }, "75", "ms", 50, false],
    ["ping", { ping: 80 }, "80", "ms", 100 * 80 / 150, true],
    ["ping", { ping: 400 }, "400", "ms", 100, true],
    ["jitter", { jitter: 14.9 }, "15", "ms", 100 * 14.9 / 40, false],
    ["jitter", { jitter: 15 }, "15", "ms", 37.5, true],
    ["perdida", { perdida: 1.9 }, "2", "%", 19, false],
    ["perdida", { perdida: 2 }, "2", "%", 20, true],
    ["perdida", { perdida: 25 }, "25", "%", 100, true],
    ["servidor", { servidor: null }, "Directo", "", null, false],
    ["servidor", { servidor: { pais: "Chile", ciudad: "Santiago" } }, "Chile", "", null, false],
    ["servidor", {}, "--", "", null, false],
  ];
  it.each(casos)("%s con %j", (id, datos, texto, unidad, barra, alto) => {
    const v = valorWidget(id, leerDatos(datos));
    expect(v.texto).toBe(texto);
    expect(v.unidad).toBe(unidad);
    if (barra === null) expect(v.barra).toBeNull();
    else expect(v.barra).toBeCloseTo(barra, 6);
    expect(v.alto).toBe(alto);
  });

  it("un servidor ausente no es lo mismo que una conexión directa", () => {
    expect(leerDatos({}).servidor).toBeUndefined();
    expect(leerDatos({ servidor: null }).servidor).toBeNull();
  });
});

describe("grupos y ubicación", () => {
  it("reduce cada grupo a los widgets elegidos, en el orden del catálogo, y saca los vacíos", () => {
    expect(gruposVisibles(["servidor", "ram", "fps", "rango"])).toEqual([["fps", "ram"], ["servidor"]]);
    expect(gruposVisibles(["ping"])).toEqual([["ping"]]);
    expect(gruposVisibles(["rango", "sesion"])).toEqual([]);
    expect(gruposVisibles(undefined)).toEqual([]);
  });

  it("0 alinea con el borde izquierdo o de arriba y 1 con el derecho o de abajo", () => {
    expect(colocacion(0, 0)).toEqual({ left: "0%", top: "0%", transform: "translate(0%, 0%)" });
    expect(colocacion(1, 1)).toEqual({ left: "100%", top: "100%", transform: "translate(-100%, -100%)" });
    expect(colocacion(0.5, 0.02).transform).toBe("translate(-50%, -2%)");
  });

  it("Deadlock trae rango y sesión por defecto; otro juego no", () => {
    expect(juegoPorDefecto("deadlock", "Deadlock").widgets).toEqual(["fps", "cpu", "gpu", "ram", "ping", "rango", "sesion"]);
    const cs = juegoPorDefecto("cs2", "Counter-Strike 2");
    expect(cs).toMatchObject({ widgets: ["fps", "cpu", "gpu", "ram", "ping"], x: 0.01, y: 0.02, escala: 1, opacidad: 0.9, horizontal: false, panelTab: true, activo: true });
  });

  it("un evento sin juego reconocible no cuenta como primer evento", () => {
    expect(leerEventoSuperposicion({ datos: { fps: 1 } })).toBeNull();
    expect(leerEventoSuperposicion(null)).toBeNull();
    expect(leerEventoSuperposicion({ juego: { proceso: "cs2", otra: 1 }, datos: null })).toEqual({ juego: { proceso: "cs2", otra: 1 }, datos: leerDatos({}) });
  });
});

describe("fichas de jugadores", () => {
  // Cards as they arrive in the event, with only the parts each case needs,
  // taken through the overlay's reader as the window takes them.
  const base = { version: 1, steam64: "76561198000000001", nombre: "uno", confianza: { puntaje: 50, nivel: "normal" }, steam: {} };
  const leida = (v: object) => {
    const f = leerFicha(v);
    if (!f) throw new Error("ficha ilegible");
    return f;
  };
  it("FACEIT cuenta recién desde 10 partidas", () => {
    const nueve = estadisticas(leida({ ...base, faceit: { nivel: 7, elo: 1500, partidas: 9, recientes: { kd: 1.5 } } }), "otra");
    expect(nueve.slice(0, 2).map((e) => e.texto)).toEqual(["—", "—"]);
    const diez = estadisticas(leida({ ...base, faceit: { nivel: 7, elo: 1500, partidas: 10, recientes: { kd: 1.5 } } }), "otra");
    expect(diez.slice(0, 2).map((e) => e.texto)).toEqual(["7", "1.500"]);
    expect(diez[3]).toMatchObject({ nombre: "K/D", texto: "1,50" });
  });

  it("sin FACEIT usa Leetify y marca su anomalía solo cuando muestra ese valor", () => {
    const f = leida({
      ...base,
      leetify: { kd: 1.234, winrate: 55, premier: 31000, aim: 80, reaccionMs: 480 },
      confianza: { puntaje: 20, nivel: "dudoso", anomalias: { "leetify.kd": { nivel: "muy_rara" }, "leetify.winrate": { nivel: "rara" } } },
    });
    const e = estadisticas(f, "premier");
    expect(e.map((x) => x.nombre)).toEqual(["FACEIT", "ELO", "PREMIER", "K/D", "HS", "AIM", "REACCIÓN", "WIN"]);
    expect(e[2]).toMatchObject({ texto: "31.000", color: "#e4ae39" });
    expect(e[3]).toMatchObject({ texto: "1,23", anomalia: "muy_rara" });
    expect(e[6].texto).toBe("480 ms");
    expect(e[7]).toMatchObject({ texto: "55%", anomalia: "rara" });
    const conFaceit = estadisticas(leida({ ...f, faceit: { partidas: 20, recientes: { winrate: 40 } } }), "premier");
    expect(conFaceit[7]).toEqual({ nombre: "WIN", texto: "40%" });
  });

  it("colores de nivel y de Premier en sus bordes", () => {
    expect([1, 2, 3, 4, 7, 8, 9, 10, 12].map(colorFaceit)).toEqual(["#eeeeee", "#1ce400", "#1ce400", "#ffc800", "#ffc800", "#ff6309", "#ff6309", "#fe1f00", "#fe1f00"]);
    expect([0, 4999, 5000, 14999, 15000, 29999, 30000, 45000].map(colorPremier)).toEqual(["#b0c3d9", "#b0c3d9", "#5e98d9", "#4b69ff", "#8847ff", "#eb4b4b", "#e4ae39", "#e4ae39"]);
  });

  it("motivos de reporte del más reportado al menos y cifras con coma", () => {
    expect(textoMotivos({ wallhack: 1, aimbot: 3, otro: 2 })).toBe("3 Aimbot · 2 Otro · 1 Wallhack");
    expect(textoMotivos(undefined)).toBe("");
    expect(cifra(null)).toBe("—");
    expect(cifra(1.005, 2)).toMatch(/^1,0[01]$/);
    expect(cifra(12345)).toBe("12.345");
  });
});
