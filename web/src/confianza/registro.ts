// The interface error log: sends the page's own failures into the program's
// daily log (command registro_anotar) without flooding it.

export type Nivel = "error" | "aviso";
export type Anotar = (nivel: Nivel, origen: string, mensaje: string) => void;
type Enviar = (nivel: Nivel, origen: string, mensaje: string) => Promise<unknown>;

export const MEMORIA_MS = 60_000;
export const MAX_CLAVES = 200;

// The same level|origin|message is sent at most once a minute; the memory is
// emptied, not trimmed, once it passes 200 keys.
export function crearRegistro(opciones: { enviar: Enviar; ahora?: () => number }): { anotar: Anotar } {
  const ahora = opciones.ahora ?? Date.now;
  const enviados = new Map<string, number>();
  const anotar: Anotar = (nivel, origen, mensaje) => {
    const clave = `${nivel}|${origen}|${mensaje}`;
    const t = ahora();
    const antes = enviados.get(clave);
    if (antes !== undefined && t - antes < MEMORIA_MS) return;
    enviados.set(clave, t);
    if (enviados.size > MAX_CLAVES) enviados.clear();
    // The log never fails its caller.
    try {
      opciones.enviar(nivel, origen, mensaje).catch(() => {});
    } catch {
      /* ignorado */
    }
  };
  return { anotar };
}

// An error as its message plus, when it has a stack, lines 2 to 4 of it.
export function describirFallo(valor: unknown): string {
  if (valor instanceof Error) {
    const pila = typeof valor.stack === "string" ? valor.stack.split("\n").slice(1, 4).map((l) => l.trim()).filter(Boolean) : [];
    return pila.length ? `${valor.message} ⏎ ${pila.join(" ⏎ ")}` : valor.message;
  }
  if (typeof valor === "string") return valor;
  if (valor !== null && typeof valor === "object") {
    try {
      return JSON.stringify(valor);
    } catch {
      /* cae a String */
    }
  }
  return String(valor);
}

export function mensajeError(ev: { error?: unknown; message?: string; filename?: string; lineno?: number }): string {
  if (ev.error !== undefined && ev.error !== null) return describirFallo(ev.error);
  return `${ev.message ?? ""} (${ev.filename ?? ""}:${ev.lineno ?? 0})`;
}

let instalado = false;

// Uncaught errors and unhandled rejections of the window, once per page.
export function instalarRegistroInterfaz(ventana: Window, anotar: Anotar): void {
  if (instalado) return;
  instalado = true;
  ventana.addEventListener("error", (ev) => anotar("error", "interfaz", mensajeError(ev)));
  ventana.addEventListener("unhandledrejection", (ev) => anotar("error", "promesa", describirFallo(ev.reason)));
}

function presente(v: unknown): boolean {
  return v !== undefined && v !== null && v !== "";
}

// Wraps the hosted backend client's fetch: failed answers (except 401) and
// requests without an answer go to the log; the response passes unchanged.
export function envolverPeticiones(base: typeof fetch, anotar: Anotar): typeof fetch {
  return async (entrada: RequestInfo | URL, init?: RequestInit) => {
    const pedido = typeof Request !== "undefined" && entrada instanceof Request ? entrada : undefined;
    const metodo = (init?.method ?? pedido?.method ?? "GET").toUpperCase();
    const direccion = typeof entrada === "string" ? entrada : entrada instanceof URL ? entrada.href : (pedido?.url ?? String(entrada));
    let ruta: string;
    try {
      ruta = new URL(direccion).pathname;
    } catch {
      ruta = direccion;
    }
    let respuesta: Response;
    try {
      respuesta = await base(entrada, init);
    } catch (e) {
      const motivo = e instanceof Error ? e.message : String(e);
      anotar("aviso", "supabase", `${metodo} ${ruta} → sin respuesta (${motivo})`);
      throw e;
    }
    if (!respuesta.ok && respuesta.status !== 401) {
      let detalle = "";
      try {
        const cuerpo = (await respuesta.clone().json()) as Record<string, unknown> | null;
        if (cuerpo && typeof cuerpo === "object") {
          const texto = [cuerpo.message, cuerpo.error, cuerpo.msg].find(presente);
          detalle = [cuerpo.code, texto]
            .filter(presente)
            .map((v) => (typeof v === "string" ? v : JSON.stringify(v)))
            .join(": ");
          detalle = Array.from(detalle).slice(0, 300).join("");
        }
      } catch {
        // A body that is not JSON gives no detail.
      }
      anotar("error", "supabase", `${metodo} ${ruta} → ${respuesta.status}${detalle ? ` (${detalle})` : ""}`);
    }
    return respuesta;
  };
}
