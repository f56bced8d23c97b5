// What the window host injects before any page script, and the bridge's ends.
interface Window {
  __LUMO__?: { ventana?: string; version?: string; dirDatos?: string };
  __lumoPuente?: {
    responder(id: number, ok: boolean, valor: unknown): void;
    evento(nombre: string, payload: unknown): void;
  };
  webkit?: { messageHandlers?: { lumo?: { postMessage(m: string): void } } };
  chrome?: { webview?: { postMessage(m: string): void } };
}

// The program version, set by the build.
declare const __LUMO_VERSION__: string;
