import { describe, expect, it } from "vitest";
import type { Prefs } from "../../servicios/comandos";
import {
  accionesActivas,
  agregarManual,
  alternarAutomatico,
  automaticoDe,
  cambiarOpciones,
  estadoGraficos,
  fondoDe,
  guardarProceso,
  insignia,
  leerGraficos,
  leerJuegos,
  leerLimite,
  limiteValido,
  migrar,
  opcionesDe,
  portadaDe,
  procesoDe,
  quitarManual,
  RECOMENDADAS,
  SIN_SESION,
  sonRecomendadas,
  textoReportes,
  tiempoRelativo,
  vistaDeEstado,
  vistaDeEvento,
  PREFS_VACIAS,
  type Juego,
} from "./logica";

const prefs = (p: Partial<Prefs> = {}): Prefs => ({ ...PREFS_VACIAS, ...p });
const juego = (j: Partial<Juego> = {}): Juego => ({
  id: "steam:730",
  nombre: "Counter-Strike 2",
  tienda: "Steam",
  proceso: "cs2",
  exe: "C:\\cs2.exe",
  lanzar: { tipo: "url", valor: "steam://rungameid/730", args: "" },
  tamano: null,
  portada: null,
  heroe: null,
  logo: null,
  icono: null,
  ...j,
});

describe("opciones de una partida", () => {
  it("lo guardado se pone sobre lo recomendado; lo que no es del tipo esperado no cuenta", () => {
    const p = prefs({ configs: { "steam:730": { prioridadCpu: "normal", pausarBusqueda: true, nucleos: "todos los de la PC", minimizar: "no" } } });
    expect(opcionesDe(p, "steam:730")).toEqual({ ...RECOMENDADAS, prioridadCpu: "normal", pausarBusqueda: true });
    expect(opcionesDe(p, "otro")).toEqual(RECOMENDADAS);
    expect(opcionesDe(prefs({ configs: null }), "steam:730")).toEqual(RECOMENDADAS);
  });

  it("un cambio guarda todas las opciones del juego y deja las de los otros", () => {
    const p = prefs({ configs: { otro: { gpuAlta: true } } });
    const q = cambiarOpciones(p, "steam:730", { frenarFondo: false });
    expect(q.configs).toEqual({ otro: { gpuAlta: true }, "steam:730": { ...RECOMENDADAS, frenarFondo: false } });
  });

  it("cuenta las acciones prendidas y sabe cuándo son las recomendadas", () => {
    expect(accionesActivas(RECOMENDADAS)).toBe(5);
    expect(sonRecomendadas(RECOMENDADAS)).toBe(true);
    const todas = { ...RECOMENDADAS, pausarBusqueda: true };
    expect(accionesActivas(todas)).toBe(6);
    expect(sonRecomendadas(todas)).toBe(false);
    // One priority above normal keeps the priority action on.
    expect(accionesActivas({ ...RECOMENDADAS, prioridadCpu: "normal", prioridadGpu: "arriba" })).toBe(5);
    expect(accionesActivas({ ...RECOMENDADAS, prioridadCpu: "normal", prioridadGpu: "normal", planJuego: false })).toBe(3);
    // A key outside the six actions still counts for "recommended".
    expect(sonRecomendadas({ ...RECOMENDADAS, minimizar: false })).toBe(false);
  });
});

describe("proceso del juego", () => {
  it("lo escrito se guarda sin blancos ni .exe; el nombre detectado o nada borran el cambio", () => {
    const j = juego();
    const casos: [string, unknown][] = [
      ["cs2launcher.EXE ", "cs2launcher"],
      ["  javaw.exe", "javaw"],
      ["cs2.exe", undefined],
      ["cs2", undefined],
      ["   ", undefined],
      [".exe", undefined],
      ["juego.exe.exe", "juego.exe"],
    ];
    for (const [escrito, guardado] of casos) {
      const p = guardarProceso(prefs({ procesos: { "steam:730": "viejo", otro: "x" } }), j, escrito);
      expect((p.procesos as Record<string, unknown>)["steam:730"], escrito).toBe(guardado);
      expect((p.procesos as Record<string, unknown>).otro).toBe("x");
    }
  });

  it("el propio gana sobre el detectado, y sin ninguno queda vacío", () => {
    expect(procesoDe(prefs({ procesos: { "steam:730": "cs2x" } }), juego())).toBe("cs2x");
    expect(procesoDe(prefs(), juego())).toBe("cs2");
    expect(procesoDe(prefs({ procesos: { "steam:730": 5 } }), juego({ proceso: "" }))).toBe("");
  });
});

describe("automático y juegos agregados", () => {
  it("el automático de un juego depende del general y de los apagados", () => {
    expect(automaticoDe(prefs({ automatico: false }), "a")).toBe(false);
    expect(automaticoDe(prefs({ automatico: true, apagados: ["a"] }), "a")).toBe(false);
    expect(automaticoDe(prefs({ automatico: true, apagados: ["a"] }), "b")).toBe(true);
    const apagado = alternarAutomatico(prefs({ apagados: ["b"] }), "a", false);
    expect(apagado.apagados).toEqual(["b", "a"]);
    expect(alternarAutomatico(apagado, "a", false).apagados).toEqual(["b", "a"]);
    expect(alternarAutomatico(prefs({ apagados: ["a", "b", "a"] }), "a", true).apagados).toEqual(["b"]);
  });

  it("agregar no repite una ruta; quitar saca todas las que dan ese id", () => {
    const p = agregarManual(prefs({ manuales: ["C:\\a.exe"] }), "C:\\a.exe");
    expect(p.manuales).toEqual(["C:\\a.exe"]);
    expect(agregarManual(p, "C:\\b.exe").manuales).toEqual(["C:\\a.exe", "C:\\b.exe"]);
    expect(quitarManual(prefs({ manuales: ["C:\\a.exe", "C:\\b.exe", "C:\\a.exe"] }), "manual:C:\\a.exe").manuales).toEqual(["C:\\b.exe"]);
  });
});

describe("migración desde el almacenamiento local", () => {
  const local = (datos: Record<string, unknown>) => ({ claves: () => Object.keys(datos), leer: (k: string) => datos[k] ?? null });

  it("sin manuales guardados toma los locales y marca migrado", () => {
    const m = migrar(
      prefs({ configs: { "steam:730": { gpuAlta: true } }, procesos: { a: "propio" } }),
      local({
        "juegos-manuales": ["C:\\j.exe", 5],
        "competitivo:steam:730": { gpuAlta: false, minimizar: false },
        "competitivo:steam:570": { planJuego: false },
        "procesos-juegos": { a: "viejo", b: "otro" },
        "plan-juego": "guid-local",
        ajeno: 1,
      }),
    );
    expect(m.migrado).toBe(true);
    expect(m.manuales).toEqual(["C:\\j.exe"]);
    expect(m.configs).toEqual({ "steam:730": { gpuAlta: true }, "steam:570": { planJuego: false } });
    expect(m.procesos).toEqual({ a: "propio", b: "otro" });
    expect(m.planJuegoGuid).toBe("guid-local");
  });

  it("lo que ya tiene el registro se queda", () => {
    const m = migrar(prefs({ manuales: ["C:\\mio.exe"], planJuegoGuid: "guardado" }), local({ "juegos-manuales": ["C:\\j.exe"], "plan-juego": "local" }));
    expect(m.manuales).toEqual(["C:\\mio.exe"]);
    expect(m.planJuegoGuid).toBe("guardado");
    expect(migrar(prefs(), local({ "plan-juego": 7 })).planJuegoGuid).toBe("");
  });
});

describe("vista de la sesión", () => {
  it("el estado del backend", () => {
    expect(vistaDeEstado({ activo: false, juego: "x" })).toEqual(SIN_SESION);
    expect(vistaDeEstado({ activo: true, juego: "CS2", estado: "jugando", automatico: true })).toMatchObject({ activo: true, juego: "CS2", estado: "jugando", automatico: true });
    expect(vistaDeEstado(null)).toEqual(SIN_SESION);
  });

  it("un evento sin avisos, o con la lista vacía, deja los que había", () => {
    const antes = { ...SIN_SESION, activo: true, juego: "CS2", estado: "esperando", avisos: ["No se pudo dejar la prioridad fija."] };
    expect(vistaDeEvento(antes, { estado: "jugando" }).avisos).toEqual(antes.avisos);
    expect(vistaDeEvento(antes, { estado: "jugando", avisos: [] }).avisos).toEqual(antes.avisos);
    expect(vistaDeEvento(antes, { estado: "jugando", avisos: ["otro"] }).avisos).toEqual(["otro"]);
  });

  it("terminado o con error ya no está activo y guarda el id del reporte", () => {
    const antes = { ...SIN_SESION, activo: true, juego: "CS2", estado: "jugando", automatico: true };
    const fin = vistaDeEvento(antes, { estado: "terminado", reporte: { id: "123", juego: "CS2" } });
    expect(fin).toMatchObject({ activo: false, juego: "CS2", estado: "terminado", automatico: true, reporte: "123", error: "" });
    const mal = vistaDeEvento(antes, { estado: "error", juego: "Otro", error: "Se cortó.", automatico: false });
    expect(mal).toMatchObject({ activo: false, juego: "Otro", automatico: false, error: "Se cortó.", reporte: null });
    expect(vistaDeEvento(SIN_SESION, { estado: "esperando", juego: "X" }).activo).toBe(true);
  });
});

describe("textos con números", () => {
  it("doce reportes sin ver: '9+' y el consejo con 12", () => {
    expect(insignia(12)).toBe("9+");
    expect(insignia(9)).toBe("9");
    expect(textoReportes(12)).toEqual({ etiqueta: "Reportes de tus partidas, 12 sin ver", consejo: "Tenés 12 reportes nuevos de tus partidas" });
    expect(textoReportes(1).consejo).toBe("Tenés 1 reporte nuevo de tus partidas");
    expect(textoReportes(0)).toEqual({ etiqueta: "Reportes de tus partidas", consejo: null });
  });

  it("tiempo desde el último reporte", () => {
    const ahora = Date.UTC(2026, 2, 10, 15, 0);
    const min = 60_000;
    expect(tiempoRelativo(ahora - 29_000, ahora)).toBe("recién");
    expect(tiempoRelativo(ahora - 31_000, ahora)).toBe("hace 1 min");
    expect(tiempoRelativo(ahora - 59 * min, ahora)).toBe("hace 59 min");
    expect(tiempoRelativo(ahora - 60 * min, ahora)).toBe("hace 1 h");
    expect(tiempoRelativo(ahora - 90 * min, ahora)).toBe("hace 2 h");
    expect(tiempoRelativo(ahora - 1439 * min, ahora)).toBe("hace 24 h");
    expect(tiempoRelativo(Date.UTC(2026, 2, 1, 15, 0), ahora)).toMatch(/^1 mar/);
  });
});

describe("imágenes del juego", () => {
  it("portada y fondo en su orden, y las de Steam por su número", () => {
    expect(portadaDe(juego({ portada: "data:p", heroe: "data:h" }))).toBe("data:p");
    expect(fondoDe(juego({ portada: "data:p", heroe: "data:h" }))).toBe("data:h");
    expect(portadaDe(juego())).toMatch(/\/steam\/apps\/730\/header\.jpg$/);
    expect(fondoDe(juego())).toMatch(/\/steam\/apps\/730\/library_hero\.jpg$/);
    expect(portadaDe(juego({ id: "manual:C:\\a.exe" }))).toBeNull();
    expect(portadaDe(juego({ id: "steam:73x" }))).toBeNull();
  });

  it("lee la lista de juegos sin inventar datos", () => {
    const l = leerJuegos([{ id: "steam:1", nombre: "Uno", tamano: "grande", portada: "" }, { nombre: "sin id" }, 4]);
    expect(l).toHaveLength(1);
    expect(l[0]).toMatchObject({ id: "steam:1", nombre: "Uno", tamano: null, portada: null, proceso: "" });
  });
});

describe("gráficos de Deadlock", () => {
  it("el límite acepta 0 y de 30 a 1000", () => {
    const casos: [string, number, boolean][] = [
      ["0", 0, true],
      ["10", 10, false],
      ["29.4", 29, false],
      ["29.5", 30, true],
      ["1000", 1000, true],
      ["1001", 1001, false],
      ["-50", 0, true],
      ["abc", 0, true],
      ["", 0, true],
    ];
    for (const [entrada, n, valido] of casos) {
      expect(leerLimite(entrada), entrada).toBe(n);
      expect(limiteValido(leerLimite(entrada)), entrada).toBe(valido);
    }
  });

  it("la línea de estado", () => {
    const normal = { nivel: "normal" as const, fps_max: 0 };
    const carton = { nivel: "carton" as const, fps_max: 144 };
    expect(estadoGraficos(normal, null)).toBe("Con Deadlock cerrado.");
    expect(estadoGraficos(carton, null)).toBe("Cambios sin aplicar. Deadlock tiene que estar cerrado.");
    expect(estadoGraficos(carton, carton)).toBe("Aplicado. Si actualizaste la app, volvé a aplicar.");
    expect(estadoGraficos(normal, carton)).toBe("Cambios sin aplicar. Deadlock tiene que estar cerrado.");
  });

  it("lee la respuesta del backend", () => {
    expect(leerGraficos({ carpeta: "C:\\dl", config: { nivel: "rendimiento", fps_max: 120 } })).toEqual({ carpeta: "C:\\dl", config: { nivel: "rendimiento", fps_max: 120 } });
    expect(leerGraficos({ carpeta: null, config: null })).toEqual({ carpeta: null, config: null });
    expect(leerGraficos({ carpeta: "C:\\dl", config: { nivel: "ultra", fps_max: 120 } }).config).toBeNull();
  });
});
