import { describe, expect, it } from "vitest";
import { ajustePorId, RECOMENDADOS } from "./catalogos/ajustes";
import { estaActivo, estadoOptimista, leerDispositivos, textoEstado, valorForeground } from "./ajustes-estado";

const a = (id: string) => ajustePorId(id)!;

describe("estado de un ajuste", () => {
  it.each([
    ["mpo prendido cuando Windows lee 5", "mpo", { existe: true, valor: 5 }, true, "Desactivado"],
    ["mpo con otro valor", "mpo", { existe: true, valor: 0 }, false, "Otro valor"],
    ["mpo sin valor", "mpo", { existe: false, valor: null }, false, "Predeterminado"],
    ["vrr apagado con su texto", "vrr", { existe: true, valor: 0 }, false, "Desactivado (configurado)"],
    ["windowed apagado", "windowed", { existe: true, valor: 0 }, false, "Desactivado (configurado)"],
    ["sleep mixto", "sleep", { existe: true, valor: 2 }, false, "Configuración mixta"],
    ["legacy prendido lee vacío", "legacy", { existe: true, valor: "" }, true, "Menú clásico"],
    ["un fallo", "hags", { error: true, motivo: "No se pudo leer." }, false, "No disponible"],
    ["sin lectura", "audio", null, false, "No disponible"],
  ])("%s", (_, id, e, activo, texto) => {
    expect(estaActivo(a(id), e)).toBe(activo);
    expect(textoEstado(a(id), e)).toBe(texto);
  });

  it.each([
    [{ leyendo: true }, "Leyendo…"],
    [{ aplicando: true }, "Aplicando…"],
  ])("%j", (o, texto) => expect(textoEstado(a("hags"), { existe: true, valor: 2 }, o)).toBe(texto));

  it("pantalla completa sin juego pide elegir uno; el temporizador sigue su respuesta", () => {
    expect(textoEstado(a("fullscreen"), null, { sinJuego: true })).toBe("Elegí un juego");
    expect([null, 0, 1].map((t) => textoEstado(a("timer"), null, { timer: t }))).toEqual(["Sin consultar", "Sin pedir", "1 ms pedido"]);
    expect(estaActivo(a("timer"), null, 1)).toBe(true);
  });

  it("prender mpo manda 0 y se muestra prendido en seguida; default se muestra sin valor", () => {
    const mpo = a("mpo");
    expect(mpo.interruptor!.si).toBe("0");
    expect(estaActivo(mpo, estadoOptimista(mpo, "0"))).toBe(true);
    expect(estadoOptimista(mpo, "default")).toEqual({ existe: false, valor: null });
  });

  it.each([
    ["default", "", "default"],
    ["36", "", "36"],
    ["custom", "0", "0"],
    ["custom", "63", "63"],
    ["custom", " 07 ", "7"],
    ["custom", "64", null],
    ["custom", "3a", null],
    ["custom", "-1", null],
    ["custom", "", null],
    ["custom", "1.5", null],
  ])("foreground %s %j → %j", (elegido, texto, v) => expect(valorForeground(elegido, texto)).toBe(v));

  it("el conjunto recomendado", () => expect(RECOMENDADOS.map((x) => x.id)).toEqual(["hags", "vrr", "windowed", "gamemode", "mouse", "sticky"]));

  it("lee los dispositivos de audio", () => {
    expect(leerDispositivos([{ id: "Render/{1}", nombre: "Parlantes", flujo: "Render", estado: { existe: false } }, "basura"])).toEqual([
      { id: "Render/{1}", nombre: "Parlantes", flujo: "Render", estado: { existe: false } },
    ]);
    expect(leerDispositivos(null)).toEqual([]);
  });
});
