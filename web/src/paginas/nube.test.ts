import { describe, expect, it } from "vitest";
import { CLAVE_SUBIDO, esEstaPc, leerPc, recuperar, respaldoAutomatico, subir, type DependenciasNube, type Fila } from "./nube";

function almacen(inicial: Record<string, string> = {}) {
  const m = new Map(Object.entries(inicial));
  return { getItem: (k: string) => m.get(k) ?? null, setItem: (k: string, v: string) => void m.set(k, v), m };
}

// Dependencies that record every call; `fila` is the cloud row.
function dependencias(o: { vigilados?: Record<string, unknown>; pc?: unknown; fila?: Fila | null; local?: Record<string, string>; planes?: unknown; usuario?: string | null } = {}) {
  const llamadas: [string, ...unknown[]][] = [];
  const subidas: unknown[] = [];
  const a = almacen(o.local);
  const d: DependenciasNube = {
    guardianEstado: async () => ({ vigilados: o.vigilados ?? {} }),
    superposicionLeer: async () => ({ juegos: {} }),
    superposicionGuardar: async (c) => void llamadas.push(["superposicionGuardar", c]),
    pcId: async () => o.pc ?? { id: "HW-1", nombre: "ESCRITORIO" },
    ajustesAplicar: async (id, valor) => void llamadas.push(["ajustesAplicar", id, valor]),
    redAplicar: async (id, nombre, opt) => void llamadas.push(["redAplicar", id, nombre, opt]),
    serviciosAplicar: async (c, desc) => {
      llamadas.push(["serviciosAplicar", c, desc]);
      return { previos: [], errores: [] };
    },
    energiaListar: async () => o.planes ?? { planes: [] },
    energiaActivar: async (g, n) => void llamadas.push(["energiaActivar", g, n]),
    energiaInstalar: async (p, act) => void llamadas.push(["energiaInstalar", p, act]),
    energiaAgregarMaximo: async () => {
      llamadas.push(["energiaAgregarMaximo"]);
      return { guid: "11111111-2222-3333-4444-555555555555" };
    },
    planPropio: (n) => (n === "Ombrevale Competitivo" ? { nombre: n } : undefined),
    usuarioId: async () => (o.usuario === undefined ? "u-1" : o.usuario),
    leerFila: async () => o.fila ?? null,
    subirFila: async (f) => void subidas.push(f),
    almacen: a,
    ahora: () => new Date("2026-01-02T03:04:05Z"),
    textoDeFallo: (e) => (e instanceof Error ? e.message : String(e)),
  };
  return { d, llamadas, subidas, almacen: a };
}

const comandosQueCambian = (llamadas: [string, ...unknown[]][]) => llamadas.filter(([c]) => c !== "superposicionGuardar");

describe("recuperar un respaldo", () => {
  // Each entry is refused: nothing reaches a command that changes Windows,
  // and the failure list names it.
  it.each([
    ["un ajuste fuera del catálogo", { "ajuste:inventado": { nombre: "x", datos: { id: "inventado", valor: "1" } } }, "ajuste:inventado: no es un ajuste de la app"],
    ["un id de ajuste con otra mayúscula", { "ajuste:HAGS": { nombre: "x", datos: { valor: "2" } } }, "ajuste:HAGS: no es un ajuste de la app"],
    ["un valor de ajuste que no es texto ni número", { "ajuste:hags": { nombre: "x", datos: { valor: { $ne: 1 } } } }, "Programación de GPU por hardware: el valor guardado no es válido"],
    ["un valor de ajuste enorme", { "ajuste:hags": { nombre: "x", datos: { valor: "2".repeat(500) } } }, "Programación de GPU por hardware: el valor guardado no es válido"],
    ["un ajuste de red fuera del catálogo", { "red:dns; rm -rf": { nombre: "x", datos: {} } }, "red:dns; rm -rf: no es un ajuste de Internet de la app"],
    ["un servicio fuera del catálogo", { "servicio:WinDefend": { nombre: "Defender", datos: { nombre: "WinDefend", start: 4 } } }, "servicio:WinDefend: no es un servicio de la app"],
    ["un servicio con inicio 0 (arranque)", { "servicio:DiagTrack": { nombre: "x", datos: { start: 0 } } }, "Telemetría de Windows: el tipo de inicio guardado no es válido"],
    ["un servicio con inicio 1 (sistema)", { "servicio:DiagTrack": { nombre: "x", datos: { start: 1 } } }, "Telemetría de Windows: el tipo de inicio guardado no es válido"],
    ["un servicio con inicio 5", { "servicio:DiagTrack": { nombre: "x", datos: { start: 5 } } }, "Telemetría de Windows: el tipo de inicio guardado no es válido"],
    ["un servicio con inicio en texto", { "servicio:DiagTrack": { nombre: "x", datos: { start: "4" } } }, "Telemetría de Windows: el tipo de inicio guardado no es válido"],
    ["un servicio sin inicio", { "servicio:DiagTrack": { nombre: "x", datos: {} } }, "Telemetría de Windows: el tipo de inicio guardado no es válido"],
    ["un servicio con demorado que no es sí o no", { "servicio:DiagTrack": { nombre: "x", datos: { start: 2, delayed: "sí" } } }, "Telemetría de Windows: el inicio demorado guardado no es válido"],
    ["un plan de energía que no es un GUID", { energia: { nombre: "Plan de energía X", datos: { guid: "x & powercfg /delete" } } }, "Plan de energía: el plan guardado no es válido"],
    ["una clase de vigilado desconocida", { "tarea:Borrar": { nombre: "x", datos: {} } }, "tarea:Borrar: no es algo que la app vigile"],
    ["energía con un id detrás", { "energia:otro": { nombre: "x", datos: { guid: "11111111-2222-3333-4444-555555555555" } } }, "energia:otro: no es algo que la app vigile"],
  ])("descarta %s", async (_, vigilados, fallo) => {
    const { d, llamadas } = dependencias();
    const fallos = await recuperar(d, { version: 1, vigilados, superposicion: null, locales: {} });
    expect(fallos).toEqual([fallo]);
    expect(comandosQueCambian(llamadas)).toEqual([]);
  });

  it.each([
    ["una clave que la app no respalda", { "sb-token": "robado" }, "Preferencia «sb-token»: no es una preferencia de la app"],
    ["la marca de lo subido", { [CLAVE_SUBIDO]: "{}" }, `Preferencia «${CLAVE_SUBIDO}»: no es una preferencia de la app`],
    ["una preferencia que no es texto", { preferencias: { abrirEn: "ultima" } }, "Preferencia «preferencias»: el valor guardado no es válido"],
    ["una preferencia gigante", { "mi-dpi": "9".repeat(300 * 1024) }, "Preferencia «mi-dpi»: el valor guardado no es válido"],
  ])("no escribe %s en el almacén", async (_, locales, fallo) => {
    const { d, almacen: a } = dependencias();
    const fallos = await recuperar(d, { version: 1, vigilados: {}, superposicion: null, locales });
    expect(fallos).toEqual([fallo]);
    // The mark of what was uploaded is rewritten by the fresh upload, never from the backup.
    for (const [k, v] of Object.entries(locales)) expect(a.m.get(k)).not.toEqual(v);
    expect(a.m.has("sb-token")).toBe(false);
  });

  it("aplica lo válido con los nombres del catálogo y escribe las preferencias permitidas", async () => {
    const { d, llamadas, almacen: a } = dependencias();
    const fallos = await recuperar(d, {
      version: 1,
      vigilados: {
        "ajuste:mpo": { nombre: "mpo", datos: { id: "mpo", valor: 5 } },
        "ajuste:legacy": { nombre: "legacy", datos: { id: "legacy", valor: "" } },
        "ajuste:menus": { nombre: "menus", datos: { id: "menus", valor: 100 } },
        "ajuste:vrr": { nombre: "vrr", datos: { id: "vrr" } },
        "red:nagle": { nombre: "Otro nombre inventado", datos: { id: "nagle" } },
        "servicio:SysMain": { nombre: "SysMain", datos: { start: 4 } },
        "servicio:WSearch": { nombre: "WSearch", datos: { start: 4 } },
        "servicio:DiagTrack": { nombre: "x", datos: { start: 4, delayed: false } },
        "servicio:MapsBroker": { nombre: "x", datos: { start: 2, delayed: true } },
        "servicio:TrkWks": { nombre: "x", datos: { start: 3, delayed: true } },
      },
      superposicion: { juegos: { cs2: {} } },
      locales: { preferencias: '{"abrirEn":"ultima"}', "mi-dpi": "800" },
    });
    expect(fallos).toEqual([]);
    expect(llamadas).toEqual([
      ["ajustesAplicar", "mpo", "0"],
      ["ajustesAplicar", "legacy", "1"],
      ["ajustesAplicar", "menus", "100"],
      ["redAplicar", "nagle", "Algoritmo de Nagle", true],
      ["ajustesAplicar", "sysmain", "0"],
      ["ajustesAplicar", "indexing", "0"],
      [
        "serviciosAplicar",
        [
          { nombre: "DiagTrack", start: 4, delayed: false },
          { nombre: "MapsBroker", start: 2, delayed: true },
          // Delayed means something only for start type 2.
          { nombre: "TrkWks", start: 3, delayed: false },
        ],
        "Recuperaste 3 servicios desde la nube",
      ],
      ["superposicionGuardar", { juegos: { cs2: {} } }],
    ]);
    expect(a.getItem("preferencias")).toBe('{"abrirEn":"ultima"}');
    expect(a.getItem("mi-dpi")).toBe("800");
  });

  it("un plan que no está ni en la PC ni en el catálogo falla con su texto y el resto se aplica", async () => {
    const { d, llamadas } = dependencias({ planes: { planes: [{ guid: "AAAAAAAA-2222-3333-4444-555555555555", nombre: "Equilibrado" }] } });
    const fallos = await recuperar(d, {
      vigilados: {
        energia: { nombre: "Plan de energía Mío", datos: { guid: "99999999-2222-3333-4444-555555555555" } },
        "ajuste:gamemode": { nombre: "gamemode", datos: { valor: "1" } },
      },
    });
    expect(fallos).toEqual(["Plan de energía: Ese plan no existe en esta PC."]);
    expect(llamadas).toEqual([["ajustesAplicar", "gamemode", "1"]]);
  });

  it.each([
    ["está en la PC: se activa", "Plan de energía Equilibrado", "AAAAAAAA-2222-3333-4444-555555555555", [["energiaActivar", "aaaaaaaa-2222-3333-4444-555555555555", "Equilibrado"]]],
    ["es propio de la app: se instala activado", "Plan de energía Ombrevale Competitivo", "99999999-2222-3333-4444-555555555555", [["energiaInstalar", { nombre: "Ombrevale Competitivo" }, true]]],
    [
      "es la copia de Máximo rendimiento: se agrega y se activa",
      "Plan de energía Máximo rendimiento",
      "99999999-2222-3333-4444-555555555555",
      [["energiaAgregarMaximo"], ["energiaActivar", "11111111-2222-3333-4444-555555555555", "Máximo rendimiento"]],
    ],
  ])("el plan guardado %s", async (_, nombre, guid, esperado) => {
    const { d, llamadas } = dependencias({ planes: { planes: [{ guid: "aaaaaaaa-2222-3333-4444-555555555555", nombre: "Equilibrado" }] } });
    expect(await recuperar(d, { vigilados: { energia: { nombre, datos: { guid } } } })).toEqual([]);
    expect(llamadas).toEqual(esperado);
  });

  it("suma los errores de servicios_aplicar y los fallos de cada paso, y sube una copia nueva", async () => {
    const { d, subidas } = dependencias();
    d.serviciosAplicar = async () => ({ previos: [], errores: ["DiagTrack: acceso denegado"] });
    d.ajustesAplicar = async () => {
      throw new Error("Abrí la aplicación como administrador.");
    };
    const pasos: [number, number][] = [];
    const fallos = await recuperar(
      d,
      { vigilados: { "ajuste:hags": { nombre: "h", datos: { valor: "2" } }, "servicio:DiagTrack": { nombre: "d", datos: { start: 4 } } } },
      (i, n) => pasos.push([i, n]),
    );
    expect(fallos).toEqual(["Programación de GPU por hardware: Abrí la aplicación como administrador.", "DiagTrack: acceso denegado"]);
    expect(pasos).toEqual([
      [1, 2],
      [2, 2],
    ]);
    expect(subidas).toHaveLength(1);
  });

  it.each([null, "texto", [], { vigilados: [] }, { vigilados: { "ajuste:hags": null } }])("un respaldo sin forma (%j) no aplica nada", async (datos) => {
    const { d, llamadas } = dependencias();
    expect(await recuperar(d, datos)).toEqual([]);
    expect(llamadas).toEqual([]);
  });
});

describe("qué PC escribió el respaldo", () => {
  it.each([
    ["mismo id, otro nombre", { datos: { pcId: "HW-1" }, pc: "OTRO" }, { id: "HW-1", nombre: "ESCRITORIO" }, true],
    ["otro id, mismo nombre", { datos: { pcId: "HW-2" }, pc: "ESCRITORIO" }, { id: "HW-1", nombre: "ESCRITORIO" }, false],
    ["fila vieja sin id: por nombre", { datos: {}, pc: "ESCRITORIO" }, { id: "HW-1", nombre: "ESCRITORIO" }, true],
    ["PC sin id: por nombre", { datos: { pcId: "HW-2" }, pc: "OTRO" }, { id: "", nombre: "ESCRITORIO" }, false],
  ])("%s", (_, fila, pc, esperado) => {
    expect(esEstaPc({ actualizado: "", ...fila } as Fila, pc)).toBe(esperado);
  });

  it.each([
    [{ nombre: "PC" }, { id: "", nombre: "PC" }],
    [{ id: " HW ", nombre: "PC" }, { id: "HW", nombre: "PC" }],
    [{ hardware: "HW", nombre: 3 }, { id: "HW", nombre: "" }],
    [null, { id: "", nombre: "" }],
  ])("pc_id %j", (v, esperado) => expect(leerPc(v)).toEqual(esperado));
});

describe("respaldo automático", () => {
  const vigilados = { "ajuste:hags": { nombre: "hags", datos: { valor: "2" }, desde: 1, estado: "ok" } };

  it("en una PC nueva no pisa el respaldo de otra PC", async () => {
    const { d, subidas } = dependencias({ vigilados, fila: { datos: { pcId: "HW-OTRA" }, pc: "ESCRITORIO", actualizado: "" } });
    expect(await respaldoAutomatico(d)).toBe(false);
    expect(subidas).toEqual([]);
  });

  it("sube la primera vez cuando la fila es de esta PC, y no vuelve a subir lo mismo", async () => {
    const { d, subidas, almacen: a } = dependencias({ vigilados, fila: { datos: { pcId: "HW-1" }, pc: "VIEJO", actualizado: "" } });
    expect(await respaldoAutomatico(d)).toBe(true);
    expect(subidas).toHaveLength(1);
    expect(JSON.parse(a.getItem(CLAVE_SUBIDO)!)).toMatchObject({ version: 1, pcId: "HW-1", vigilados: { "ajuste:hags": { nombre: "hags", datos: { valor: "2" } } } });
    expect(await respaldoAutomatico(d)).toBe(false);
    expect(subidas).toHaveLength(1);
  });

  it("sin vigilados y sin nada subido antes no sube", async () => {
    const { d, subidas } = dependencias({ vigilados: {} });
    expect(await respaldoAutomatico(d)).toBe(false);
    expect(subidas).toEqual([]);
  });

  it("después de subir una vez, pisa la fila aunque la haya escrito otra PC", async () => {
    const { d, subidas } = dependencias({ vigilados, fila: { datos: { pcId: "HW-OTRA" }, pc: "X", actualizado: "" }, local: { [CLAVE_SUBIDO]: "{}" } });
    expect(await respaldoAutomatico(d)).toBe(true);
    expect(subidas).toHaveLength(1);
  });

  it("sin sesión, guardar a mano falla con su texto", async () => {
    const { d } = dependencias({ usuario: null });
    await expect(subir(d)).rejects.toThrow("Iniciá sesión para guardar en la nube.");
  });
});
