import { describe, expect, it } from "vitest";
import {
  CLAVE_SUBIDA,
  cargarHoras,
  consultaBusqueda,
  crearSubida,
  duracion,
  haceTiempo,
  resumir,
  ultimosDias,
  vistaPublica,
  type DependenciasHoras,
  type JuegoHoras,
  type MapaHoras,
} from "./horas";

const AHORA = new Date(2026, 11, 19, 15, 0, 0);
const HOY = "2026-12-19";
const juego = (nombre: string, segundos: number, sesiones: number, dias: Record<string, number> = {}, ultima = 0): JuegoHoras => ({ nombre, segundos, sesiones, ultima, dias });

// The PC's store (pending tally, confirmed as the hours store does: amounts
// subtracted, never below 0, an entry at 0/0 removed) and the account (one
// count per upload id), both in memory.
function escena(pendiente: MapaHoras, opciones: { usuario?: string | null } = {}) {
  const pc = { juegos: structuredClone(pendiente), pendiente: structuredClone(pendiente), jugando: [] as string[] };
  const cuenta = { juegos: new Map<string, { nombre: string; segundos: number; sesiones: number; ultima: number }>(), dias: new Map<string, number>(), lotes: new Set<string>() };
  const almacen = new Map<string, string>();
  const registro: string[] = [];
  let usuario: string | null = opciones.usuario === undefined ? "u1" : opciones.usuario;
  let proximo = 0;
  const fallas = { sumar: null as null | { message: string; code?: string }, confirmar: false, tablas: false };
  // Called between the PC's read and its confirmation: the tracker goes on counting.
  let alLeer: (() => void) | null = null;
  const dep: DependenciasHoras = {
    horasLeer: async () => {
      registro.push("leer");
      const copia = structuredClone(pc);
      alLeer?.();
      return copia;
    },
    horasConfirmar: async (subido) => {
      registro.push("confirmar");
      if (fallas.confirmar) throw new Error("la app se cerró");
      for (const [id, s] of Object.entries(subido)) {
        const p = pc.pendiente[id];
        if (!p) continue;
        p.segundos = Math.max(0, p.segundos - s.segundos);
        p.sesiones = Math.max(0, p.sesiones - s.sesiones);
        for (const [d, x] of Object.entries(s.dias)) if (d in p.dias) x < p.dias[d] ? (p.dias[d] -= x) : delete p.dias[d];
        if (p.segundos === 0 && p.sesiones === 0) delete pc.pendiente[id];
      }
      return null;
    },
    usuarioId: async () => usuario,
    sumarHoras: async (datos, lote) => {
      registro.push(`sumar ${lote}`);
      if (fallas.sumar) return { data: null, error: fallas.sumar };
      const clave = `${usuario}/${lote}`;
      if (cuenta.lotes.has(clave)) return { data: false, error: null };
      cuenta.lotes.add(clave);
      for (const [id, j] of Object.entries(datos)) {
        const t = cuenta.juegos.get(id) ?? { nombre: j.nombre, segundos: 0, sesiones: 0, ultima: 0 };
        t.segundos += j.segundos;
        t.sesiones += j.sesiones;
        t.ultima = Math.max(t.ultima, j.ultima);
        cuenta.juegos.set(id, t);
        for (const [d, s] of Object.entries(j.dias)) cuenta.dias.set(`${id}|${d}`, (cuenta.dias.get(`${id}|${d}`) ?? 0) + s);
      }
      return { data: true, error: null };
    },
    leerJuegos: async () =>
      fallas.tablas
        ? { data: null, error: { message: "sin red" } }
        : { data: [...cuenta.juegos].map(([id, t]) => ({ juego_id: id, nombre: t.nombre, segundos: String(t.segundos), sesiones: t.sesiones, ultima: t.ultima ? new Date(t.ultima).toISOString() : null })), error: null },
    leerDias: async (desde) =>
      fallas.tablas
        ? { data: null, error: { message: "sin red" } }
        : { data: [...cuenta.dias].map(([k, s]) => ({ juego_id: k.split("|")[0], fecha: k.split("|")[1], segundos: s })).filter((f) => f.fecha >= desde), error: null },
    loteSumado: async (lote) => cuenta.lotes.has(`${usuario}/${lote}`),
    almacen: { getItem: (k) => almacen.get(k) ?? null, setItem: (k, v) => void almacen.set(k, v), removeItem: (k) => void almacen.delete(k) },
    nuevoLote: () => `lote-${++proximo}`,
    ahora: () => AHORA,
  };
  return {
    dep,
    pc,
    cuenta,
    almacen,
    registro,
    fallas,
    subir: crearSubida(dep),
    entrar: (u: string | null) => (usuario = u),
    alLeer: (f: (() => void) | null) => (alLeer = f),
    total: (id: string) => cuenta.juegos.get(id)?.segundos ?? 0,
  };
}

describe("horasSubir", () => {
  it("sube lo de un minuto o más o con sesión nueva; lo de 59 s sin sesión queda pendiente", async () => {
    const e = escena({ a: juego("A", 59, 0, { [HOY]: 59 }), b: juego("B", 59, 1, { [HOY]: 59 }), c: juego("C", 600, 0, { [HOY]: 600 }) });
    await e.subir();
    expect(e.total("a")).toBe(0);
    expect(e.total("b")).toBe(59);
    expect(e.total("c")).toBe(600);
    expect(e.pc.pendiente).toEqual({ a: juego("A", 59, 0, { [HOY]: 59 }) });
    expect(e.almacen.has(CLAVE_SUBIDA)).toBe(false);
  });

  it("sin sesión no llama al procedimiento y lo pendiente sigue; al entrar se sube todo", async () => {
    const e = escena({ a: juego("A", 120, 1) }, { usuario: null });
    await e.subir();
    expect(e.registro.filter((r) => r.startsWith("sumar"))).toEqual([]);
    expect(e.pc.pendiente.a.segundos).toBe(120);
    e.pc.pendiente.a.segundos = 300;
    e.entrar("u1");
    await e.subir();
    expect(e.total("a")).toBe(300);
    expect(e.pc.pendiente).toEqual({});
  });

  it("si sumar_horas falla no se confirma nada y la promesa falla con el mensaje del backend", async () => {
    const e = escena({ a: juego("A", 120, 1) });
    e.fallas.sumar = { message: "JWT expired" };
    await expect(e.subir()).rejects.toThrow("JWT expired");
    expect(e.registro).not.toContain("confirmar");
    expect(e.pc.pendiente.a.segundos).toBe(120);
    // The next run repeats that same upload first, under its id.
    e.fallas.sumar = null;
    await e.subir();
    expect(e.registro.filter((r) => r.startsWith("sumar"))).toEqual(["sumar lote-1", "sumar lote-1"]);
    expect(e.total("a")).toBe(120);
  });

  it("subida sumada pero no confirmada (la app se cerró): se repite, no se cuenta dos veces y recién ahí se confirma", async () => {
    const e = escena({ a: juego("A", 3600, 2, { [HOY]: 3600 }) });
    e.fallas.confirmar = true;
    await expect(e.subir()).rejects.toThrow("la app se cerró");
    expect(e.total("a")).toBe(3600);
    expect(e.pc.pendiente.a.segundos).toBe(3600);
    // Meanwhile the page shows the account's hours once, not once more for what is still pending.
    const vista = await cargarHoras(e.dep);
    expect(vista.juegos.map((j) => [j.id, j.segundos, j.sesiones])).toEqual([["a", 3600, 2]]);
    expect(vista.dias[HOY]).toEqual({ a: 3600 });
    // The tracker keeps counting; the next run repeats the upload (adds nothing), confirms it, then sends the new time.
    e.pc.pendiente.a.segundos += 60;
    e.pc.pendiente.a.dias[HOY] += 60;
    e.fallas.confirmar = false;
    await e.subir();
    expect(e.total("a")).toBe(3660);
    expect(e.cuenta.dias.get(`a|${HOY}`)).toBe(3660);
    expect(e.pc.pendiente).toEqual({});
    expect(e.almacen.has(CLAVE_SUBIDA)).toBe(false);
  });

  it("el tiempo que suma el rastreador entre la lectura y la confirmación queda pendiente", async () => {
    const e = escena({ a: juego("A", 300, 1, { [HOY]: 300 }) });
    e.alLeer(() => {
      e.pc.pendiente.a.segundos += 30;
      e.pc.pendiente.a.dias[HOY] += 30;
    });
    await e.subir();
    expect(e.total("a")).toBe(300);
    expect(e.pc.pendiente.a).toMatchObject({ segundos: 30, sesiones: 0, dias: { [HOY]: 30 } });
  });

  it("una sola subida a la vez: la segunda llamada recibe la promesa de la que corre", async () => {
    const e = escena({ a: juego("A", 300, 1) });
    const [p1, p2] = [e.subir(), e.subir()];
    expect(p1).toBe(p2);
    await p1;
    expect(e.registro.filter((r) => r.startsWith("sumar"))).toHaveLength(1);
    // After it ends, the next call starts afresh.
    e.pc.pendiente.b = juego("B", 90, 0);
    await e.subir();
    expect(e.total("b")).toBe(90);
  });

  it("una subida que el backend rechaza por su forma no queda guardada para repetirse", async () => {
    const e = escena({ a: juego("A", 300, 1) });
    e.fallas.sumar = { message: "Los datos de horas no tienen la forma esperada.", code: "22023" };
    await expect(e.subir()).rejects.toThrow("forma esperada");
    expect(e.almacen.has(CLAVE_SUBIDA)).toBe(false);
    expect(e.pc.pendiente.a.segundos).toBe(300);
  });

  it("una subida guardada de otra cuenta no se repite en la cuenta nueva: lo pendiente va a la actual una vez", async () => {
    const e = escena({ a: juego("A", 300, 1) });
    e.fallas.sumar = { message: "sin red" };
    await expect(e.subir()).rejects.toThrow();
    e.fallas.sumar = null;
    e.entrar("u2");
    await e.subir();
    expect(e.registro.filter((r) => r.startsWith("sumar"))).toEqual(["sumar lote-1", "sumar lote-2"]);
    expect(e.total("a")).toBe(300);
    expect(e.pc.pendiente).toEqual({});
  });
});

describe("horasCargar", () => {
  it("con el backend: sus totales más lo pendiente, y un juego en 0 s aparece mientras corre", async () => {
    const e = escena({});
    e.cuenta.juegos.set("a", { nombre: "A", segundos: 7200, sesiones: 3, ultima: AHORA.getTime() - 86400000 });
    e.cuenta.dias.set(`a|${HOY}`, 1000);
    e.pc.pendiente = { a: juego("A", 600, 1, { [HOY]: 600 }, AHORA.getTime() - 60000), b: juego("Nuevo", 120, 1, { "2026-12-10": 120 }) };
    e.pc.juegos = { ...e.pc.pendiente, z: juego("Abierto", 0, 0) };
    e.pc.jugando = ["z"];
    const v = await cargarHoras(e.dep);
    expect(v.sinNube).toBe(false);
    expect(v.juegos).toEqual([
      { id: "a", nombre: "A", segundos: 7800, sesiones: 4, ultima: AHORA.getTime() - 60000, recientes: 1600 },
      { id: "b", nombre: "Nuevo", segundos: 120, sesiones: 1, ultima: null, recientes: 120 },
    ]);
    // "z" has no seconds anywhere in the account's view, so only the PC's own list would hold it.
    expect(v.jugando).toEqual(["z"]);
  });

  it("sin backend: las horas de esta PC, con 0 leído como nunca, y el juego abierto en 0 s", async () => {
    const e = escena({});
    e.fallas.tablas = true;
    e.pc.juegos = { a: juego("A", 500, 2, { [HOY]: 500 }), z: juego("Abierto", 0, 0), y: juego("Viejo", 0, 0) };
    e.pc.jugando = ["z"];
    const v = await cargarHoras(e.dep);
    expect(v.sinNube).toBe(true);
    expect(v.juegos.map((j) => [j.id, j.segundos, j.ultima])).toEqual([
      ["a", 500, null],
      ["z", 0, null],
    ]);
    expect(v.dias[HOY]).toEqual({ a: 500 });
  });
});

describe("resumen y formatos", () => {
  it("cambio frente a las 2 semanas anteriores, días activos y máximo", () => {
    const [d0, , , , , , , , , , , , , , d14, , , , , , , , , , , , , hoy] = ultimosDias(28, AHORA);
    const base = { juegos: [], jugando: [], sinNube: false };
    const igual = resumir({ ...base, dias: { [d0]: { a: 100 }, [d14]: { a: 60, b: 40 } } }, AHORA);
    expect([igual.cambio, igual.recientes, igual.diasActivos, igual.maximoDia]).toEqual([0, 100, 1, 100]);
    expect(resumir({ ...base, dias: { [d14]: { a: 100 } } }, AHORA).cambio).toBeNull();
    expect(resumir({ ...base, dias: { [d0]: { a: 300 }, [hoy]: { a: 100 } } }, AHORA).cambio).toBe(-67);
    expect(resumir({ ...base, dias: {} }, AHORA).maximoDia).toBe(1);
    expect(hoy).toBe(HOY);
  });

  it.each([
    [0, "0 h"],
    [-5, "0 h"],
    [20, "1 min"],
    [59, "1 min"],
    [150, "3 min"],
    [3600, "1 h"],
    [5400, "1,5 h"],
    [359999, "100 h"],
    [360000, "100 h"],
    [3600 * 1234.4, "1.234 h"],
  ])("duracion(%d) = %s", (s, texto) => {
    expect(duracion(s)).toBe(texto);
  });

  it.each([
    [null, ""],
    [80, "recién"],
    [90, "hace 2 min"],
    [59 * 60, "hace 59 min"],
    [3 * 3600, "hace 3 h"],
    [30 * 3600, "ayer"],
    [36 * 3600, "hace 2 días"],
    [29 * 86400, "hace 29 días"],
  ])("hace %s s = %s", (s, texto) => {
    expect(haceTiempo(s === null ? null : AHORA.getTime() - s * 1000, AHORA)).toBe(texto);
  });

  it("pasados 30 días muestra la fecha", () => {
    expect(haceTiempo(new Date(2026, 0, 5).getTime(), AHORA)).toMatch(/^5 .*ene.* 2026$/);
  });

  it("la búsqueda no arranca con menos de 2 caracteres y saca la @", () => {
    expect([consultaBusqueda("@a"), consultaBusqueda(" a "), consultaBusqueda("@ab"), consultaBusqueda("  ana  ")]).toEqual([null, null, "ab", "ana"]);
  });

  it("la vista de otro jugador lee segundos como número y la fecha en ms", () => {
    const v = vistaPublica([{ id: "a", nombre: "A", segundos: "7200", sesiones: 2, ultima: "2026-12-18T10:00:00Z" }], { [HOY]: { a: 600 } }, AHORA);
    expect(v.juegos).toEqual([{ id: "a", nombre: "A", segundos: 7200, sesiones: 2, ultima: Date.parse("2026-12-18T10:00:00Z"), recientes: 600 }]);
    expect(v.jugando).toEqual([]);
  });
});
