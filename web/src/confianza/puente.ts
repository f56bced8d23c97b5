// Page side of the bridge to the window host. The host injects
// window.__LUMO__ = { ventana } before any script and answers through
// window.__lumoPuente; messages to it are JSON strings posted to WebKitGTK's
// or WebView2's message handler. Outside the host (a plain browser) there is
// no handler and every request fails with a clear text.

export type Escucha = (payload: unknown) => void;

type Mensaje =
  | { tipo: "invocar"; id: number; comando: string; args: Record<string, unknown> }
  | { tipo: "emitir"; ventana: string; evento: string; payload: unknown }
  | { tipo: "escuchar"; evento: string }
  | { tipo: "ventana"; accion: AccionVentana }
  | { tipo: "abrir"; id: number; destino: string }
  | { tipo: "salir" }
  | { tipo: "reiniciar" };

export type AccionVentana = "minimizar" | "maximizar" | "cerrar" | "mostrar" | "ocultar" | "enfocar";

interface Receptor {
  responder(id: number, ok: boolean, valor: unknown): void;
  evento(nombre: string, payload: unknown): void;
}


export const SIN_APP = "Esta ventana no está conectada con la app. Abrila desde su ícono.";

const pendientes = new Map<number, { ok: (v: unknown) => void; mal: (e: unknown) => void }>();
const escuchas = new Map<string, Set<Escucha>>();
let proximoId = 1;

function enviar(m: Mensaje): boolean {
  const texto = JSON.stringify(m);
  const wk = window.webkit?.messageHandlers?.lumo;
  if (wk) {
    wk.postMessage(texto);
    return true;
  }
  const wv = window.chrome?.webview;
  if (wv) {
    wv.postMessage(texto);
    return true;
  }
  return false;
}

const receptor: Receptor = {
  responder(id, ok, valor) {
    const p = pendientes.get(id);
    if (!p) return;
    pendientes.delete(id);
    if (ok) p.ok(valor);
    else p.mal(typeof valor === "string" ? valor : JSON.stringify(valor));
  },
  evento(nombre, payload) {
    for (const f of [...(escuchas.get(nombre) ?? [])]) {
      try {
        f(payload);
      } catch (e) {
        // One listener's fault must not stop the others; the error log sees it.
        queueMicrotask(() => {
          throw e;
        });
      }
    }
  },
};

export function instalarPuente(): void {
  window.__lumoPuente = receptor;
}
instalarPuente();

export function etiquetaVentana(): string {
  const v = window.__LUMO__?.ventana;
  return typeof v === "string" && v ? v : "main";
}

// Rejects with the host's failure text unchanged.
export function invocar<T>(comando: string, args: Record<string, unknown> = {}): Promise<T> {
  return new Promise<T>((ok, mal) => {
    const id = proximoId++;
    pendientes.set(id, { ok: ok as (v: unknown) => void, mal });
    if (!enviar({ tipo: "invocar", id, comando, args })) {
      pendientes.delete(id);
      mal(SIN_APP);
    }
  });
}

// Answers the function that stops listening.
export async function escuchar(evento: string, f: Escucha): Promise<() => void> {
  let grupo = escuchas.get(evento);
  if (!grupo) {
    grupo = new Set();
    escuchas.set(evento, grupo);
    enviar({ tipo: "escuchar", evento });
  }
  grupo.add(f);
  return () => {
    escuchas.get(evento)?.delete(f);
  };
}

export async function emitir(ventana: string, evento: string, payload: unknown = null): Promise<void> {
  if (!enviar({ tipo: "emitir", ventana, evento, payload })) throw new Error(SIN_APP);
}

// Resolves once the host opened it; rejects with the host's failure text
// (a folder that is not there, no program to open it).
export function abrir(destino: string): Promise<void> {
  return new Promise<void>((ok, mal) => {
    const id = proximoId++;
    pendientes.set(id, { ok: () => ok(), mal });
    if (!enviar({ tipo: "abrir", id, destino })) {
      pendientes.delete(id);
      mal(new Error(SIN_APP));
    }
  });
}

export async function salir(): Promise<void> {
  if (!enviar({ tipo: "salir" })) throw new Error(SIN_APP);
}

export async function reiniciar(): Promise<void> {
  if (!enviar({ tipo: "reiniciar" })) throw new Error(SIN_APP);
}

function accion(a: AccionVentana) {
  return async () => {
    if (!enviar({ tipo: "ventana", accion: a })) throw new Error(SIN_APP);
  };
}

export const ventanaActual = {
  get etiqueta() {
    return etiquetaVentana();
  },
  minimizar: accion("minimizar"),
  maximizar: accion("maximizar"),
  cerrar: accion("cerrar"),
  mostrar: accion("mostrar"),
  ocultar: accion("ocultar"),
  enfocar: accion("enfocar"),
  // Window focus arrives as the event "ventana-foco" with {enfocada}.
  alCambiarFoco(f: (enfocada: boolean) => void): Promise<() => void> {
    return escuchar("ventana-foco", (p) => f(Boolean((p as { enfocada?: unknown } | null)?.enfocada)));
  },
};
