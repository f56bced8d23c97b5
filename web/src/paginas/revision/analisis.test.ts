import { describe, expect, it } from "vitest";
import { analizar, canalDeRanura, etiquetaNota, velocidadDeParte, veces } from "./analisis";
import { revisionDeFondo, CLAVE_CONOCIDOS, CLAVE_IGNORADOS } from "./fondo";

const AHORA = Date.parse("2026-06-01T00:00:00Z");
const RTX = { nombre: "NVIDIA GeForce RTX 3070", ancho: 16, anchoMax: 16 };

// A desktop PC where everything is right; each case changes one fact.
function base(): Record<string, unknown> {
  return {
    bateria: false,
    enBateria: false,
    placas: [RTX],
    pantallas: [{ dispositivo: "\\\\.\\DISPLAY1", monitor: "LG 27GL850", hz: 144, hzMax: 144, placa: RTX.nombre }],
    memoria: [
      { parte: "KF432C16BB/8", velocidad: 3200, configurada: 3200, tipo: 26, ranura: "DIMM_A1", gb: 8 },
      { parte: "KF432C16BB/8", velocidad: 3200, configurada: 3200, tipo: 26, ranura: "DIMM_B1", gb: 8 },
    ],
    disco: { medio: "NVMe", letra: "C:", total: 500 * 1024 ** 3, libre: 200 * 1024 ** 3 },
    plan: "381b4222-f694-41f0-9685-ff5bb260df2e",
    modoJuego: 1,
    paginacion: true,
    ramGb: 16,
    discosJuegos: [{ letra: "C:", medio: "NVMe" }],
    juegos: [{ nombre: "Counter-Strike 2", letra: "C:" }],
    procesos: ["steam", "explorer"],
    eventos: { hardware: 0, video: 0, apagones: 0, limitado: 0 },
  };
}

const con = (cambio: (d: Record<string, unknown>) => void) => {
  const d = base();
  cambio(d);
  return d;
};
const problemasDe = (d: unknown) => analizar(d, AHORA).problemas.map((p) => [p.id, p.gravedad, p.titulo]);

describe("reglas de la revisión", () => {
  it("una PC en orden no tiene problemas y saca 100", () => {
    const a = analizar(base(), AHORA);
    expect(a.problemas).toEqual([]);
    expect(a.nota).toBe(100);
    expect(a.correctos.map((c) => c.titulo)).toEqual([
      "LG 27GL850 a 144 Hz",
      "Monitor en la placa de video",
      "RAM a 3200 MT/s",
      "RAM en doble canal",
      "Placa de video a x16",
      "Windows en SSD NVMe",
      "Espacio libre en C:",
      "Plan de energía",
      "Modo de juego activado",
      "Archivo de paginación activado",
      "Juegos en SSD",
      "Sin errores en las últimas 2 semanas",
    ]);
  });

  it.each([
    ["59 Hz que puede 60 no es problema", (d) => ((d.pantallas as object[])[0] = { dispositivo: "D1", monitor: "M", hz: 59, hzMax: 60, placa: RTX.nombre }), []],
    [
      "60 de 144 Hz",
      (d) => ((d.pantallas as object[])[0] = { dispositivo: "D1", monitor: "Samsung", hz: 60, hzMax: 144, placa: RTX.nombre }),
      [["hz-D1", "alta", "Samsung está a 60 Hz y puede ir a 144 Hz"]],
    ],
    [
      "dos pantallas sin nombre se nombran por el número del dispositivo",
      (d) =>
        (d.pantallas = [
          { dispositivo: "\\\\.\\DISPLAY2", hz: 60, hzMax: 165, placa: RTX.nombre },
          { dispositivo: "\\\\.\\DISPLAY1", hz: 60, hzMax: 60, placa: RTX.nombre },
        ]),
      [["hz-\\\\.\\DISPLAY2", "alta", "Pantalla 2 está a 60 Hz y puede ir a 165 Hz"]],
    ],
    ["solo adaptador básico", (d) => (d.placas = [{ nombre: "Microsoft Basic Display Adapter" }]), [["sin-driver", "alta", "La placa de video no tiene driver"]]],
    [
      "el monitor en la placa madre",
      (d) => [(d.placas = [RTX, { nombre: "Intel(R) UHD Graphics 770" }]), ((d.pantallas as Record<string, unknown>[])[0].placa = "Intel(R) UHD Graphics 770")],
      [["monitor-madre", "alta", "El monitor está enchufado a la placa madre"]],
    ],
    [
      "uno de dos monitores en la placa madre",
      (d) =>
        (d.placas = [RTX, { nombre: "AMD Radeon(TM) Graphics" }]) &&
        (d.pantallas = [
          { dispositivo: "D1", monitor: "A", hz: 144, hzMax: 144, placa: RTX.nombre },
          { dispositivo: "D2", monitor: "B", hz: 60, hzMax: 60, placa: "AMD Radeon(TM) Graphics" },
        ]),
      [["monitor-madre", "alta", "Un monitor está enchufado a la placa madre"]],
    ],
    [
      "KF4 código 32 a 2133 en escritorio: XMP",
      (d) => (d.memoria = [{ parte: "KF432C16BBK2/16", velocidad: 2133, configurada: 2133, tipo: 26, ranura: "DIMM_A1", gb: 8 }, { parte: "KF432C16BBK2/16", velocidad: 2133, configurada: 2133, tipo: 26, ranura: "DIMM_B1", gb: 8 }]),
      [["xmp", "alta", "La RAM anda a 2133 MT/s, pero es de 3200 MT/s"]],
    ],
    [
      "KF4 a 2133 en una notebook: solo un punto correcto",
      (d) => [(d.bateria = true), (d.memoria = [{ parte: "KF432C16BBK2/16", velocidad: 2133, configurada: 2133, ranura: "DIMM_A1" }, { parte: "KF432C16BBK2/16", velocidad: 2133, configurada: 2133, ranura: "DIMM_B1" }])],
      [],
    ],
    [
      "un overclock por encima del perfil no es XMP apagado",
      (d) => (d.memoria = [{ parte: "F4-4000C18D-16GTZR", velocidad: 2133, configurada: 3600, ranura: "DIMM_A1" }, { parte: "F4-4000C18D-16GTZR", velocidad: 2133, configurada: 3600, ranura: "DIMM_B1" }]),
      [],
    ],
    ["un solo módulo", (d) => (d.memoria = [(d.memoria as object[])[0]]), [["un-canal", "media", "Tenés un solo módulo de RAM"]]],
    [
      "dos módulos en el canal A",
      (d) => (d.memoria = [{ velocidad: 3200, configurada: 3200, ranura: "ChannelA-DIMM0" }, { velocidad: 3200, configurada: 3200, ranura: "ChannelA-DIMM1" }]),
      [["mismo-canal", "alta", "Los dos módulos de RAM están en el mismo canal"]],
    ],
    ["PCIe a x8 de x16", (d) => [(d.placas = [{ ...RTX, ancho: 8 }]), ((d.pantallas as Record<string, unknown>[])[0].placa = RTX.nombre)], [["pcie-NVIDIA GeForce RTX 3070", "media", "La placa de video trabaja a x8 y puede x16"]]],
    ["driver de hace tres años", (d) => (d.placas = [{ ...RTX, driverFecha: "2023-03-01" }]), [["driver-NVIDIA GeForce RTX 3070", "media", "El driver de video tiene 3 años"]]],
    ["driver de hace 14 meses", (d) => (d.placas = [{ ...RTX, driverFecha: "2025-04-01" }]), [["driver-NVIDIA GeForce RTX 3070", "media", "El driver de video tiene más de un año"]]],
    ["Windows en HDD", (d) => ((d.disco as Record<string, unknown>).medio = "HDD"), [["hdd", "alta", "Windows está instalado en un disco rígido (HDD)"]]],
    ["disco casi lleno", (d) => ((d.disco as Record<string, unknown>).libre = 12 * 1024 ** 3), [["disco-lleno", "media", "El disco C: está casi lleno (12 GB libres)"]]],
    ["plan Economizador", (d) => (d.plan = "A1841308-3541-4FAB-BC81-F71556F20B4A"), [["plan", "media", "La PC está en el plan Economizador de energía"]]],
    ["plan Economizador en notebook no cuenta", (d) => [(d.plan = "a1841308-3541-4fab-bc81-f71556f20b4a"), (d.bateria = true)], []],
    ["modo de juego apagado", (d) => (d.modoJuego = 0), [["modo-juego", "baja", "El Modo de juego de Windows está apagado"]]],
    ["sin paginación con 16 GB", (d) => (d.paginacion = false), [["paginacion", "alta", "El archivo de paginación está apagado"]]],
    ["sin paginación con 32 GB", (d) => [(d.paginacion = false), (d.ramGb = 32)], [["paginacion", "media", "El archivo de paginación está apagado"]]],
    ["notebook desenchufada", (d) => [(d.bateria = true), (d.enBateria = true)], [["bateria", "media", "La notebook está desenchufada"]]],
    ["un juego en HDD", (d) => [(d.discosJuegos = [{ letra: "D:", medio: "HDD" }]), (d.juegos = [{ nombre: "Deadlock", letra: "D:" }])], [["juegos-hdd", "media", "Deadlock está en un disco rígido"]]],
    [
      "seis juegos en HDD",
      (d) => [(d.discosJuegos = [{ letra: "D:", medio: "HDD" }]), (d.juegos = ["a", "b", "c", "d", "e", "f"].map((n) => ({ nombre: n, letra: "d:" })))],
      [["juegos-hdd", "media", "6 juegos están en un disco rígido"]],
    ],
    ["iCUE abierto", (d) => (d.procesos = ["iCUE", "steam"]), [["tironeros", "baja", "Tenés abierto iCUE, que suele dar tirones"]]],
    ["dos programas que dan tirones", (d) => (d.procesos = ["wallpaper64", "ArmouryCrate.Service"]), [["tironeros", "media", "Tenés abiertos 2 programas que suelen dar tirones"]]],
    ["errores de hardware", (d) => (d.eventos = { hardware: 1, video: 0, apagones: 0, limitado: 0 }), [["whea", "alta", "Windows registró errores de hardware (1 vez en 2 semanas)"]]],
    ["driver colgado dos veces", (d) => (d.eventos = { video: 2 }), [["tdr", "media", "El driver de video se colgó 2 veces en 2 semanas"]]],
    ["driver colgado tres veces", (d) => (d.eventos = { video: 3 }), [["tdr", "alta", "El driver de video se colgó 3 veces en 2 semanas"]]],
    ["un apagón no alcanza", (d) => (d.eventos = { apagones: 1 }), []],
    ["apagones", (d) => (d.eventos = { apagones: 250 }), [["apagones", "media", "La PC se apagó de golpe más de 200 veces en 2 semanas"]]],
    ["procesador frenado cinco veces", (d) => (d.eventos = { limitado: 5 }), [["limitado", "media", "El procesador se frenó 5 veces en 2 semanas"]]],
  ] as [string, (d: Record<string, unknown>) => unknown, string[][]][])("%s", (_, cambio, esperado) => {
    expect(problemasDe(con(cambio))).toEqual(esperado);
  });

  it("ordena por gravedad sin cambiar el orden dentro de cada una, y la nota no baja de 0", () => {
    const d = con((x) => {
      x.modoJuego = 0;
      x.paginacion = false;
      (x.disco as Record<string, unknown>).medio = "HDD";
      x.memoria = [(x.memoria as object[])[0]];
      x.eventos = { hardware: 3, video: 5, apagones: 4, limitado: 9 };
    });
    const a = analizar(d, AHORA);
    expect(a.problemas.map((p) => p.id)).toEqual(["hdd", "paginacion", "whea", "tdr", "un-canal", "apagones", "limitado", "modo-juego"]);
    expect(a.nota).toBe(0);
  });

  it.each([
    [100, "Excelente"],
    [90, "Excelente"],
    [89, "Bien"],
    [70, "Bien"],
    [69, "Mejorable"],
    [50, "Mejorable"],
    [49, "Necesita atención"],
  ])("nota %i → %s", (n, t) => expect(etiquetaNota(n).texto).toBe(t));

  it.each([
    ["KF432C16BB/8", 3200],
    ["KF426C16BB/8", 2666],
    ["KF421C15S4/8", 2133],
    ["HX429C17FB/8", 2933],
    ["KF3600C18D4/16", 3600],
    ["F4-3600C16D-32GTZN", 3600],
    ["CMK16GX4M2B3200C16", 3200],
    ["AX4U320038G16A", 3200],
    ["BL8G32C16U4B.M8FE1", 3200],
    ["PVS416G320C6K", 3200],
    ["M378A1K43CB2-CTD 2666C19", 2666],
    ["KF410C15S4/8", null],
    ["sin número", null],
  ])("parte %s → %s", (p, v) => expect(velocidadDeParte(p)).toBe(v));

  it.each([
    ["ChannelA-DIMM0", "A"],
    ["CHANNEL-B DIMM1", "B"],
    ["DIMM_A1", "A"],
    ["DIMM B2", "B"],
    ["DIMM-A2", "A"],
    ["DIMM0", null],
    ["BANK 0", null],
  ])("ranura %s → canal %s", (r, c) => expect(canalDeRanura(r)).toBe(c));

  it.each([
    [1, "1 vez"],
    [2, "2 veces"],
    [199, "199 veces"],
    [200, "más de 200 veces"],
  ])("%i → «%s»", (n, t) => expect(veces(n)).toBe(t));
});

describe("revisión de fondo", () => {
  function almacen(inicial: Record<string, string> = {}) {
    const m = new Map(Object.entries(inicial));
    return { getItem: (k: string) => m.get(k) ?? null, setItem: (k: string, v: string) => void m.set(k, v), m };
  }
  const hdd = con((d) => ((d.disco as Record<string, unknown>).medio = "HDD"));
  const hddYModo = con((d) => [((d.disco as Record<string, unknown>).medio = "HDD"), (d.modoJuego = 0), (d.paginacion = false)]);

  it("la primera vez solo anota, después avisa lo nuevo una vez", async () => {
    const a = almacen();
    const avisos: string[][] = [];
    let datos: unknown = hdd;
    const d = { revisionDatos: async () => datos, alertasAvisar: async (...x: string[]) => void avisos.push(x), almacen: a };
    await revisionDeFondo(d);
    expect(avisos).toEqual([]);
    expect(JSON.parse(a.getItem(CLAVE_CONOCIDOS)!)).toEqual(["hdd"]);
    await revisionDeFondo(d);
    expect(avisos).toEqual([]);
    datos = con((x) => [((x.disco as Record<string, unknown>).medio = "HDD"), (x.modoJuego = 0)]);
    await revisionDeFondo(d);
    expect(avisos).toEqual([["revision-modo-juego", "El Modo de juego de Windows está apagado", "La revisión de fondo lo encontró recién. Abrí Revisar la PC para arreglarlo."]]);
    await revisionDeFondo(d);
    expect(avisos).toHaveLength(1);
    // It goes away and comes back: a new notice.
    datos = hdd;
    await revisionDeFondo(d);
    datos = con((x) => [((x.disco as Record<string, unknown>).medio = "HDD"), (x.modoJuego = 0)]);
    await revisionDeFondo(d);
    expect(avisos).toHaveLength(2);
  });

  it("varios nuevos van en un aviso; los ignorados no cuentan", async () => {
    const a = almacen({ [CLAVE_CONOCIDOS]: "[]", [CLAVE_IGNORADOS]: '["hdd"]' });
    const avisos: string[][] = [];
    await revisionDeFondo({ revisionDatos: async () => hddYModo, alertasAvisar: async (...x: string[]) => void avisos.push(x), almacen: a });
    expect(avisos).toEqual([["revision-paginacion,modo-juego", "La revisión encontró 2 cosas nuevas", "El archivo de paginación está apagado · El Modo de juego de Windows está apagado"]]);
  });

  it("una lectura que falla no toca lo conocido", async () => {
    const a = almacen({ [CLAVE_CONOCIDOS]: '["hdd"]' });
    await expect(
      revisionDeFondo({
        revisionDatos: async () => {
          throw new Error("Esta función todavía no está disponible en esta versión.");
        },
        alertasAvisar: async () => null,
        almacen: a,
      }),
    ).rejects.toThrow();
    expect(a.getItem(CLAVE_CONOCIDOS)).toBe('["hdd"]');
  });
});
