import { describe, expect, it } from "vitest";
import { FALLO_CONEXION, OTRA_CUENTA, OTRA_CUENTA_VISTA, RESPUESTA_INVALIDA, SESION_VENCIDA, VERSION_VIEJA, conRespuesta, crearTurnos, leerRespuesta, mostrarEstado, type RespuestaFaceit } from "./faceit";

const RANGO = { nickname: "s1mple", cuenta: "steam:gaben", nivel: 10, elo: 3200 };
const bien = (extra: Partial<RespuestaFaceit> = {}) => ({ version: 2, cuenta: "steam:gaben", mensaje: "", estado: "ok", rango: RANGO, desactualizado: false, persistido: true, ...extra });

describe("leerRespuesta", () => {
  it.each<[string, Parameters<typeof leerRespuesta>[0], string]>([
    ["el texto de error del cuerpo", { data: null, error: { estado: 500, cuerpo: { error: "FACEIT no responde." } } }, "FACEIT no responde."],
    ["401 sin texto", { data: null, error: { estado: 401, cuerpo: {} } }, SESION_VENCIDA],
    ["sin conexión", { data: null, error: {} }, FALLO_CONEXION],
    ["una versión vieja", { data: { ...bien(), version: 1 }, error: null }, VERSION_VIEJA],
    ["un ok sin rango", { data: bien({ rango: null }), error: null }, RESPUESTA_INVALIDA],
    ["nivel 11", { data: bien({ rango: { ...RANGO, nivel: 11 } }), error: null }, RESPUESTA_INVALIDA],
    ["ELO con decimales", { data: bien({ rango: { ...RANGO, elo: 1.5 } }), error: null }, RESPUESTA_INVALIDA],
    ["un rango de otra cuenta", { data: bien({ rango: { ...RANGO, cuenta: "steam:otro" } }), error: null }, RESPUESTA_INVALIDA],
    ["un estado desconocido", { data: bien({ estado: "raro" as never }), error: null }, RESPUESTA_INVALIDA],
    ["otra cuenta que la del perfil", { data: bien({ cuenta: "steam:otro", rango: { ...RANGO, cuenta: "steam:otro" } }), error: null }, OTRA_CUENTA],
  ])("falla con %s", (_, llamada, error) => {
    expect(leerRespuesta(llamada, "steam:gaben", false)).toEqual({ ok: false, error });
  });

  it("en vista previa otra cuenta dice que la cuenta cambió; la clave se compara sin mayúsculas", () => {
    expect(leerRespuesta({ data: bien({ cuenta: "steam:x", rango: null, estado: "no_encontrado" }), error: null }, "steam:gaben", true)).toEqual({ ok: false, error: OTRA_CUENTA_VISTA });
    expect(leerRespuesta({ data: bien(), error: null }, "STEAM:GabeN", false).ok).toBe(true);
  });
});

describe("mapa de rangos y aviso", () => {
  it("pone el rango nuevo, guarda el viejo si hubo error y lo saca en los otros estados", () => {
    const viejo = new Map([["u", { ...RANGO, elo: 100 }]]);
    expect(conRespuesta(viejo, "u", bien() as RespuestaFaceit).get("u")?.elo).toBe(3200);
    expect(conRespuesta(viejo, "u", bien({ estado: "error", rango: null }) as RespuestaFaceit).get("u")?.elo).toBe(100);
    expect(conRespuesta(viejo, "u", bien({ estado: "sin_cs2", rango: null }) as RespuestaFaceit).has("u")).toBe(false);
  });

  it.each<[string, Parameters<typeof mostrarEstado>[0], boolean]>([
    ["ok guardado", { ok: true, respuesta: bien() as RespuestaFaceit }, false],
    ["sin cuenta", { ok: true, respuesta: bien({ estado: "sin_cuenta", rango: null }) as RespuestaFaceit }, false],
    ["desactualizado", { ok: true, respuesta: bien({ desactualizado: true }) as RespuestaFaceit }, true],
    ["no guardado", { ok: true, respuesta: bien({ persistido: false }) as RespuestaFaceit }, true],
    ["no encontrado", { ok: true, respuesta: bien({ estado: "no_encontrado", rango: null }) as RespuestaFaceit }, true],
    ["falla", { ok: false, error: "x" }, true],
    ["nada", null, false],
  ])("%s → %s", (_, c, si) => expect(mostrarEstado(c)).toBe(si));

  it("solo cuenta el pedido más nuevo de cada usuario", () => {
    const t = crearTurnos();
    const a1 = t.tomar("a");
    const b1 = t.tomar("b");
    const a2 = t.tomar("a");
    expect([a1(), b1(), a2()]).toEqual([false, true, true]);
  });
});
