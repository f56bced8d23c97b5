import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

type Falsa = { mensajes: Record<string, unknown>[]; ventana: Record<string, unknown> };

// A window with the host's WebKit handler that records what the page posts.
function ventanaConHost(): Falsa {
  const mensajes: Record<string, unknown>[] = [];
  const ventana: Record<string, unknown> = {
    __LUMO__: { ventana: "main" },
    webkit: { messageHandlers: { lumo: { postMessage: (m: string) => mensajes.push(JSON.parse(m)) } } },
  };
  return { mensajes, ventana };
}

async function cargar(ventana: Record<string, unknown>) {
  vi.resetModules();
  vi.stubGlobal("window", ventana);
  const puente = await import("../confianza/puente");
  const servicios = await import("./comandos");
  return { puente, ...servicios };
}

describe("pedido de comandos", () => {
  // The first import of the bridge and the command module transforms them
  // (the generated command module with its answer checks): hundreds of
  // milliseconds here, seconds while the whole suite runs on a loaded
  // machine. The transform is cached across vi.resetModules, so it is paid
  // once here, under the hook's own time, and every test's fresh import is
  // only an evaluation.
  beforeAll(async () => {
    await cargar({});
    vi.unstubAllGlobals();
  }, 30_000);
  beforeEach(() => vi.unstubAllGlobals());

  it("manda el comando con sus claves por el puente y devuelve la respuesta", async () => {
    const { mensajes, ventana } = ventanaConHost();
    const { comandos } = await cargar(ventana);
    const p = comandos.inicioWindowsConfigurar(true, false);
    expect(mensajes).toEqual([{ tipo: "invocar", id: expect.any(Number), comando: "inicio_windows_configurar", args: { activo: true, minimizada: false } }]);
    (ventana.__lumoPuente as { responder: (i: number, ok: boolean, v: unknown) => void }).responder(mensajes[0].id as number, true, { ok: true });
    await expect(p).resolves.toEqual({ ok: true });
  });

  it("una falla del comando llega con su texto sin cambios", async () => {
    const { mensajes, ventana } = ventanaConHost();
    const { comandos, FalloComando, textoDeFallo } = await cargar(ventana);
    const texto = "Abrí la aplicación como administrador.";
    const p = comandos.registroAbrirCarpeta();
    (ventana.__lumoPuente as { responder: (i: number, ok: boolean, v: unknown) => void }).responder(mensajes[0].id as number, false, texto);
    const e = await p.catch((x: unknown) => x);
    expect(e).toBeInstanceOf(FalloComando);
    expect(textoDeFallo(e)).toBe(texto);
    expect(String(e)).toBe(texto);
  });

  it("cada respuesta va a su pedido aunque lleguen desordenadas", async () => {
    const { mensajes, ventana } = ventanaConHost();
    const { comandos } = await cargar(ventana);
    const a = comandos.configLeer();
    const b = comandos.esAdmin();
    const responder = (ventana.__lumoPuente as { responder: (i: number, ok: boolean, v: unknown) => void }).responder;
    responder(mensajes[1].id as number, true, false);
    responder(mensajes[0].id as number, true, { cerrarABandeja: true });
    responder(mensajes[0].id as number, true, "repetida: se ignora");
    await expect(a).resolves.toEqual({ cerrarABandeja: true });
    await expect(b).resolves.toBe(false);
  });

  it("una respuesta de otra forma falla con un texto que nombra el comando y el miembro", async () => {
    const { mensajes, ventana } = ventanaConHost();
    const { comandos, RespuestaInesperada, FalloComando } = await cargar(ventana);
    const p = comandos.inicioWindowsEstado();
    (ventana.__lumoPuente as { responder: (i: number, ok: boolean, v: unknown) => void }).responder(mensajes[0].id as number, true, { activo: "sí", minimizada: false, exe: "" });
    const e = await p.catch((x: unknown) => x);
    expect(e).toBeInstanceOf(RespuestaInesperada);
    expect(e).toBeInstanceOf(FalloComando);
    expect(String(e)).toBe('La app contestó algo inesperado a inicio_windows_estado: la respuesta.activo debía ser true o false y es el texto "sí".');
  });

  it("fuera de la app el pedido falla con un texto claro", async () => {
    const { comandos, puente } = await cargar({});
    await expect(comandos.esAdmin()).rejects.toThrow(puente.SIN_APP);
  });

  it("los eventos del host llegan a quien escucha hasta que deja de escuchar", async () => {
    const { mensajes, ventana } = ventanaConHost();
    const { puente } = await cargar(ventana);
    const vistos: unknown[] = [];
    const dejar = await puente.ventanaActual.alCambiarFoco((f) => vistos.push(f));
    expect(mensajes).toEqual([{ tipo: "escuchar", evento: "ventana-foco" }]);
    const evento = (ventana.__lumoPuente as { evento: (n: string, p: unknown) => void }).evento;
    evento("ventana-foco", { enfocada: true });
    evento("otro", { enfocada: false });
    dejar();
    evento("ventana-foco", { enfocada: false });
    expect(vistos).toEqual([true]);
    await puente.emitir("superposicion", "superposicion-partida", { x: 1 });
    await puente.ventanaActual.minimizar();
    expect(mensajes.slice(1)).toEqual([
      { tipo: "emitir", ventana: "superposicion", evento: "superposicion-partida", payload: { x: 1 } },
      { tipo: "ventana", accion: "minimizar" },
    ]);
  });

  it("abrir espera lo que contesta el host y rechaza con su falla", async () => {
    const { mensajes, ventana } = ventanaConHost();
    const { puente } = await cargar(ventana);
    const responder = (ventana.__lumoPuente as { responder: (i: number, ok: boolean, v: unknown) => void }).responder;
    let resuelto = false;
    const bien = puente.abrir("https://ombrevale.com").then(() => (resuelto = true));
    expect(mensajes).toEqual([{ tipo: "abrir", id: expect.any(Number), destino: "https://ombrevale.com" }]);
    await Promise.resolve();
    expect(resuelto).toBe(false); // not before the host acted
    responder(mensajes[0].id as number, true, null);
    await bien;
    expect(resuelto).toBe(true);

    const texto = "No existe /home/ana/.config/com.ombrevale.lumo.";
    const mal = puente.abrir("/home/ana/.config/com.ombrevale.lumo");
    responder(mensajes[1].id as number, false, texto);
    await expect(mal).rejects.toBe(texto);
  });

  it("abrir fuera de la app falla con el texto claro", async () => {
    const { puente } = await cargar({});
    await expect(puente.abrir("https://ombrevale.com")).rejects.toThrow(puente.SIN_APP);
  });
});
