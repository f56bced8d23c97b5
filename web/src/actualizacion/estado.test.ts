import { describe, expect, it } from "vitest";
import { FOCO_MS, PERIODO_MS, REINTENTO_MS, PROGRESO_INICIAL, avanzar, crearVerificador, porcentaje, type Actualizacion, type Reloj } from "./estado";

// A clock that only moves when the test says so.
function relojFalso() {
  let ahora = 1_000_000;
  let sig = 1;
  const timers = new Map<number, { cuando: number; f: () => void; cada?: number }>();
  const reloj: Reloj = {
    ahora: () => ahora,
    programar(f, ms) {
      const id = sig++;
      timers.set(id, { cuando: ahora + ms, f });
      return () => timers.delete(id);
    },
    cadaTanto(f, ms) {
      const id = sig++;
      timers.set(id, { cuando: ahora + ms, f, cada: ms });
      return () => timers.delete(id);
    },
  };
  return {
    reloj,
    pendientes: () => timers.size,
    async avanzar(ms: number) {
      const fin = ahora + ms;
      for (;;) {
        const proximo = [...timers.entries()].filter(([, t]) => t.cuando <= fin).sort((a, b) => a[1].cuando - b[1].cuando)[0];
        if (!proximo) break;
        const [id, t] = proximo;
        ahora = t.cuando;
        if (t.cada) t.cuando += t.cada;
        else timers.delete(id);
        t.f();
        await new Promise((r) => setTimeout(r, 0));
      }
      ahora = fin;
      await new Promise((r) => setTimeout(r, 0));
    },
  };
}

const NUEVA: Actualizacion = { currentVersion: "0.1.0", version: "0.2.0", date: null, body: "- Algo: nuevo" };
const esperar = () => new Promise((r) => setTimeout(r, 0));

describe("verificador", () => {
  it("avisa la respuesta a los oyentes y al que se suscribe después, y guarda la hora", async () => {
    const r = relojFalso();
    const v = crearVerificador(async () => NUEVA, r.reloj);
    const vistas: unknown[] = [];
    v.suscribir((x) => vistas.push(x));
    expect(v.desdeUltimo()).toBe(Infinity);
    await v.verificar();
    expect(vistas).toEqual([NUEVA]);
    const tarde: unknown[] = [];
    v.suscribir((x) => tarde.push(x));
    expect(tarde).toEqual([NUEVA]);
    await r.avanzar(5000);
    expect(v.desdeUltimo()).toBe(5000);
  });

  it("una falla no cambia la respuesta ni la hora y llega a quien la pidió", async () => {
    let falla = false;
    const v = crearVerificador(async () => {
      if (falla) throw new Error("sin red");
      return null;
    }, relojFalso().reloj);
    await v.verificar();
    const vistas: unknown[] = [];
    v.suscribir((x) => vistas.push(x));
    falla = true;
    await expect(v.verificar()).rejects.toThrow("sin red");
    expect(vistas).toEqual([null]);
  });

  it("al arrancar busca enseguida, reintenta una vez a los 60 s tras una falla y busca cada 600 s", async () => {
    const r = relojFalso();
    const llamadas: number[] = [];
    let fallar = 1;
    const v = crearVerificador(async () => {
      llamadas.push(r.reloj.ahora());
      if (fallar-- > 0) throw new Error("caído");
      return null;
    }, r.reloj);
    const parar = v.arrancar(() => () => {});
    await esperar();
    expect(llamadas.length).toBe(1);
    await r.avanzar(REINTENTO_MS - 1);
    expect(llamadas.length).toBe(1);
    await r.avanzar(1);
    expect(llamadas.length).toBe(2);
    await r.avanzar(PERIODO_MS - REINTENTO_MS);
    expect(llamadas.length).toBe(3);
    parar();
    expect(r.pendientes()).toBe(0);
  });

  it("una búsqueda nueva cancela el reintento pendiente", async () => {
    const r = relojFalso();
    let n = 0;
    const v = crearVerificador(async () => {
      n++;
      if (n === 1) throw new Error("caído");
      return null;
    }, r.reloj);
    const parar = v.arrancar(() => () => {});
    await esperar();
    await v.verificar();
    expect(n).toBe(2);
    await r.avanzar(REINTENTO_MS);
    expect(n).toBe(2);
    parar();
  });

  it("al enfocar busca solo si pasaron más de 120 s desde la última buena, o si nunca hubo una", async () => {
    const r = relojFalso();
    let n = 0;
    let enfocar: () => void = () => {};
    const v = crearVerificador(async () => {
      n++;
      return null;
    }, r.reloj);
    const parar = v.arrancar((f) => ((enfocar = f), () => {}));
    await esperar();
    expect(n).toBe(1);
    await r.avanzar(FOCO_MS);
    enfocar();
    await esperar();
    expect(n).toBe(1);
    await r.avanzar(1);
    enfocar();
    await esperar();
    expect(n).toBe(2);
    parar();
  });

  it("posponer esconde esa versión hasta una búsqueda a mano", async () => {
    const v = crearVerificador(async () => NUEVA, relojFalso().reloj);
    const vistas: unknown[] = [];
    v.suscribir((x) => vistas.push(x));
    await v.verificar();
    v.posponer("0.2.0");
    await v.verificar();
    expect(vistas).toEqual([NUEVA, null, null]);
    await v.verificarAhora();
    expect(vistas.at(-1)).toEqual(NUEVA);
  });
});

describe("progreso de la descarga", () => {
  it.each([
    ["con largo", [{ evento: "Started", contentLength: 200 }, { evento: "Progress", chunkLength: 50 }], 25],
    ["redondea", [{ evento: "Started", contentLength: 3 }, { evento: "Progress", chunkLength: 2 }], 67],
    ["nunca pasa de 100", [{ evento: "Started", contentLength: 10 }, { evento: "Progress", chunkLength: 15 }], 100],
    ["sin largo no hay porcentaje", [{ evento: "Started" }, { evento: "Progress", chunkLength: 15 }], null],
    ["largo nulo tampoco", [{ evento: "Started", contentLength: null }, { evento: "Progress", chunkLength: 15 }], null],
    ["sin largo, al terminar 100", [{ evento: "Started" }, { evento: "Progress", chunkLength: 15 }, { evento: "Finished" }], 100],
  ] as const)("%s", (_, eventos, esperado) => {
    let p = PROGRESO_INICIAL;
    for (const e of eventos) p = avanzar(p, e);
    expect(porcentaje(p)).toBe(esperado);
  });
});
