import { describe, expect, it } from "vitest";
import type { Llamada } from "./faceit";
import {
  PREMIER_FALLO,
  PREMIER_INVALIDA,
  PREMIER_OTRA_CUENTA,
  alAcercarse,
  crearConsultasPremier,
  crearRegistroFaceit,
  cuerpoPremier,
  leerRespuestaPremier,
  perfilLeetify,
  rangosConConsultas,
  respuestaPremierValida,
  vistaPremier,
  type CrearObservador,
  type RespuestaPremier,
} from "./premier";

const ID = "76561197960287930";
const RANGO = { rating: 15234, steam64: ID, cuenta: "steam:gaben", consultado: "2026-12-18T10:00:00Z" };
const bien = (extra: Record<string, unknown> = {}) => ({ version: 1, cuenta: "steam:gaben", mensaje: "", estado: "ok", rango: RANGO, ...extra });
const rango = (extra: Record<string, unknown>) => bien({ rango: { ...RANGO, ...extra } });

describe("respuestaPremierValida", () => {
  it.each<[string, unknown, boolean]>([
    ["un ok completo", bien(), true],
    ["privado sin rango", bien({ estado: "privado", rango: null, mensaje: "El perfil es privado." }), true],
    ["sin Steam sin rango y cuenta vacía", bien({ estado: "sin_steam", cuenta: "", rango: null }), true],
    ["versión 2", bien({ version: 2 }), false],
    ["sin versión", { ...bien(), version: undefined }, false],
    ["cuenta que no es texto", bien({ cuenta: 7 }), false],
    ["mensaje que falta", { ...bien(), mensaje: undefined }, false],
    ["un estado desconocido", bien({ estado: "raro" }), false],
    ["un no disponible con rango", bien({ estado: "no_disponible" }), false],
    ["un error sin la clave rango", { ...bien({ estado: "error" }), rango: undefined }, false],
    ["un ok sin rango", bien({ rango: null }), false],
    ["rating 0", rango({ rating: 0 }), false],
    ["rating negativo", rango({ rating: -5 }), false],
    ["rating con decimales", rango({ rating: 1500.5 }), false],
    ["rating más allá de lo seguro", rango({ rating: 2 ** 53 }), false],
    ["rating en texto", rango({ rating: "15000" }), false],
    ["SteamID64 de 16 cifras", rango({ steam64: "7656119796028793" }), false],
    ["SteamID64 que no empieza con 7656", rango({ steam64: "12345678901234567" }), false],
    ["SteamID64 numérico", rango({ steam64: 76561197960287930 }), false],
    ["rango de otra cuenta", rango({ cuenta: "steam:otro" }), false],
    ["fecha que no se lee", rango({ consultado: "ayer" }), false],
    ["fecha que no es texto", rango({ consultado: 1734512345 }), false],
    ["una lista", [bien()], false],
    ["null", null, false],
  ])("%s → %s", (_, v, si) => expect(respuestaPremierValida(v)).toBe(si));
});

describe("leerRespuestaPremier", () => {
  it.each<[string, Llamada, string]>([
    ["el texto de error del cuerpo", { data: null, error: { estado: 502, cuerpo: { error: "Leetify no responde." } } }, "Leetify no responde."],
    ["un error en blanco", { data: null, error: { estado: 500, cuerpo: { error: "  " } } }, PREMIER_FALLO],
    ["sin conexión", { data: null, error: {} }, PREMIER_FALLO],
    ["401 sin texto", { data: null, error: { estado: 401, cuerpo: null } }, PREMIER_FALLO],
    ["una respuesta inválida", { data: bien({ version: 2 }), error: null }, PREMIER_INVALIDA],
    ["texto en vez de objeto", { data: "ok", error: null }, PREMIER_INVALIDA],
    ["otra cuenta", { data: bien({ cuenta: "steam:otro", rango: { ...RANGO, cuenta: "steam:otro" } }), error: null }, PREMIER_OTRA_CUENTA],
    ["otra cuenta sin rango", { data: bien({ cuenta: "steam:otro", estado: "privado", rango: null }), error: null }, PREMIER_OTRA_CUENTA],
  ])("falla con %s", (_, l, error) => expect(leerRespuestaPremier(l, "steam:gaben")).toEqual({ ok: false, error }));

  it("acepta la cuenta sin importar mayúsculas y devuelve la respuesta", () => {
    const r = leerRespuestaPremier({ data: bien({ cuenta: "Steam:GabeN", rango: { ...RANGO, cuenta: "Steam:GabeN" } }), error: null }, "steam:gaben");
    expect(r.ok && r.respuesta.rango?.rating).toBe(15234);
  });
});

// A function call that the test settles by hand.
function llamadasManuales() {
  const pendientes: { cuerpo: Record<string, unknown>; resolver: (l: Llamada) => void; fallar: (e: unknown) => void }[] = [];
  const llamar = (cuerpo: Record<string, unknown>) => new Promise<Llamada>((resolver, fallar) => pendientes.push({ cuerpo, resolver, fallar }));
  return { pendientes, llamar };
}

describe("pedidos compartidos", () => {
  const pedido = (extra = {}) => ({ usuario: "u1", vistaPrevia: false, clave: "steam:gaben", steam: "", ...extra });

  it("dos pedidos iguales mientras uno corre hacen una sola llamada y reciben la misma respuesta; después se olvida", async () => {
    const m = llamadasManuales();
    const c = crearConsultasPremier(m.llamar);
    const a = c.consultar(pedido());
    const b = c.consultar(pedido());
    expect(a).toBe(b);
    expect(m.pendientes).toHaveLength(1);
    m.pendientes[0].resolver({ data: bien(), error: null });
    const [ra, rb] = await Promise.all([a, b]);
    expect(ra).toEqual(rb);
    expect(ra.ok).toBe(true);
    expect(c.enCurso()).toBe(0);
    void c.consultar(pedido());
    expect(m.pendientes).toHaveLength(2);
  });

  it.each<[string, Record<string, unknown>]>([
    ["otro usuario", { usuario: "u2" }],
    ["la vista previa", { vistaPrevia: true, steam: "gaben" }],
    ["otra cuenta de Steam", { clave: "steam:otro" }],
  ])("%s es un pedido aparte", (_, cambio) => {
    const m = llamadasManuales();
    const c = crearConsultasPremier(m.llamar);
    void c.consultar(pedido());
    void c.consultar(pedido(cambio));
    expect(m.pendientes).toHaveLength(2);
  });

  it("una llamada que se rechaza responde el texto de falla y también se olvida", async () => {
    const m = llamadasManuales();
    const c = crearConsultasPremier(m.llamar);
    const a = c.consultar(pedido());
    m.pendientes[0].fallar(new Error("red caída"));
    expect(await a).toEqual({ ok: false, error: PREMIER_FALLO });
    expect(c.enCurso()).toBe(0);
  });

  it("el cuerpo manda la cuenta guardada, o en vista previa la cuenta de Steam que se está escribiendo", () => {
    expect(cuerpoPremier(pedido())).toEqual({ usuario_id: "u1" });
    expect(cuerpoPremier(pedido({ vistaPrevia: true, steam: "gaben" }))).toEqual({ usuario_id: "u1", modo: "vista_previa", steam: "gaben" });
  });
});

describe("qué muestra el rango Premier", () => {
  const ok = (r: Partial<RespuestaPremier>) => ({ ok: true as const, respuesta: { ...(bien() as RespuestaPremier), ...r } });
  it.each<[string, Parameters<typeof vistaPremier>, ReturnType<typeof vistaPremier>]>([
    ["el automático le gana al manual", [ok({}), 9000, true], { tipo: "automatico", rating: 15234, steam64: ID }],
    ["sin automático, el manual", [ok({ estado: "privado", rango: null, mensaje: "Privado." }), "12000", false], { tipo: "manual", rating: 12000 }],
    ["el manual mientras consulta", ["consultando", 12000, true], { tipo: "manual", rating: 12000 }],
    ["consultando, en grande", ["consultando", undefined, true], { tipo: "consultando" }],
    ["consultando, en chico no muestra nada", ["consultando", undefined, false], { tipo: "nada" }],
    ["no disponible con el mensaje del servidor", [ok({ estado: "no_disponible", rango: null, mensaje: "Leetify no tiene datos." }), "", true], { tipo: "no_disponible", mensaje: "Leetify no tiene datos." }],
    ["no disponible con el error", [{ ok: false, error: PREMIER_FALLO }, null, true], { tipo: "no_disponible", mensaje: PREMIER_FALLO }],
    ["un manual de 0 no cuenta", [{ ok: false, error: "x" }, 0, true], { tipo: "no_disponible", mensaje: "x" }],
  ])("%s", (_, args, vista) => expect(vistaPremier(...args)).toEqual(vista));

  it("el perfil de Leetify es solo para un SteamID64", () => {
    expect(perfilLeetify(ID)).toBe(`https://leetify.com/app/profile/${ID}`);
    expect(perfilLeetify("../../evil")).toBeNull();
  });
});

describe("la tarjeta chica consulta solo cerca de lo visible", () => {
  // A fake observer: the test says when the element intersects.
  function observadorFalso() {
    const o = { opciones: null as null | { root: Element | null; rootMargin: string }, observados: [] as Element[], desconectado: false, avisar: (_v: boolean) => {} };
    const crear: CrearObservador = (f, opciones) => {
      o.opciones = opciones;
      o.avisar = (v) => f([{ isIntersecting: v }]);
      return { observe: (e) => o.observados.push(e), disconnect: () => (o.desconectado = true) };
    };
    return { o, crear };
  }
  const elemento = {} as Element;

  it("espera a que entre a 100 px de lo visible, arranca una sola vez y deja de mirar", () => {
    const { o, crear } = observadorFalso();
    let vistas = 0;
    const caja = {} as Element;
    alAcercarse(elemento, () => vistas++, crear, caja);
    expect(o.opciones?.rootMargin).toBe("100px");
    expect(o.opciones?.root).toBe(caja);
    expect(o.observados).toEqual([elemento]);
    o.avisar(false);
    expect(vistas).toBe(0);
    o.avisar(true);
    o.avisar(true);
    expect(vistas).toBe(1);
    expect(o.desconectado).toBe(true);
  });

  it("si la tarjeta se va antes de acercarse no arranca nada", () => {
    const { o, crear } = observadorFalso();
    let vistas = 0;
    const soltar = alAcercarse(elemento, () => vistas++, crear);
    soltar();
    expect(o.desconectado).toBe(true);
    expect(vistas).toBe(0);
  });

  it("sin observador en el motor arranca enseguida", () => {
    let vistas = 0;
    alAcercarse(elemento, () => vistas++, null);
    expect(vistas).toBe(1);
  });
});

describe("una carga no pisa el rango de una consulta de FACEIT", () => {
  it.each<[string, (r: ReturnType<typeof crearRegistroFaceit>) => number, string[]]>([
    ["una consulta que terminó antes de la carga no cuenta", (r) => (r.empezar("a"), r.terminar("a"), r.marca()), []],
    ["una consulta que empezó durante la carga", (r) => { const m = r.marca(); r.empezar("a"); return m; }, ["a"]],
    ["una consulta que empezó antes y terminó durante la carga", (r) => { r.empezar("a"); const m = r.marca(); r.terminar("a"); return m; }, ["a"]],
    ["una consulta que sigue corriendo desde antes", (r) => { r.empezar("a"); r.empezar("b"); r.terminar("b"); return r.marca(); }, ["a"]],
    ["dos consultas del mismo usuario: sigue corriendo la segunda", (r) => { r.empezar("a"); r.empezar("a"); r.terminar("a"); return r.marca(); }, ["a"]],
  ])("%s", (_, armar, usuarios) => {
    const r = crearRegistroFaceit();
    const desde = armar(r);
    expect([...r.durante(desde)].sort()).toEqual(usuarios);
  });

  it("los usuarios ignorados conservan el rango que ya tenía la página, o ninguno", () => {
    const leidos = new Map([["a", "fila-a"], ["b", "fila-b"], ["c", "fila-c"]]);
    const actuales = new Map([["a", "consulta-a"]]);
    expect([...rangosConConsultas(leidos, actuales, new Set(["a", "c"]))].sort()).toEqual([["a", "consulta-a"], ["b", "fila-b"]]);
    expect([...rangosConConsultas(leidos, undefined, new Set())].sort()).toEqual([...leidos].sort());
  });
});
