// The CS2 tracker and pages over the real window: the hosted backend's
// client, the command module, the bridge's events, local storage and timers.
import { FunctionsHttpError } from "@supabase/supabase-js";
import { leerJson, escribirJson } from "../almacen";
import { emitir, escuchar } from "../confianza";
import { backend } from "../servicios/backend";
import { comandos } from "../servicios/comandos";
import { crearRastreo, type Dependencias, type RespuestaFuncion } from "./rastreo";

// One hosted function: its JSON, or the error body's `error` text.
export async function llamarFuncion(nombre: string, cuerpo: Record<string, unknown>): Promise<RespuestaFuncion> {
  const { data, error } = await backend.functions.invoke(nombre, { body: cuerpo });
  if (!error) return { ok: true, datos: data };
  if (error instanceof FunctionsHttpError) {
    try {
      const c = (await (error.context as Response).json()) as { error?: unknown };
      if (typeof c?.error === "string" && c.error) return { ok: false, error: c.error };
    } catch {
      /* a body that is not JSON */
    }
  }
  return { ok: false, error: null };
}

export async function rpc(nombre: string, args: Record<string, unknown>): Promise<{ data: unknown; error: { message: string } | null }> {
  const { data, error } = await backend.rpc(nombre, args);
  return { data, error: error ? { message: error.message } : null };
}

export const dependencias: Dependencias = {
  funcion: llamarFuncion,
  rpc,
  haySesion: async () => (await backend.auth.getSession()).data.session !== null,
  cs2Abierto: async () => (await comandos.cs2Abierto()) === true,
  steamCuenta: () => comandos.steamCuenta(),
  superposicionLeer: () => comandos.superposicionLeer(),
  emitir: (ventana, evento, payload) => emitir(ventana, evento, payload),
  escuchar: (evento, f) => escuchar(evento, f),
  ahora: () => Date.now(),
  leer: leerJson,
  escribir: escribirJson,
  cadaTanto: (f, ms) => {
    const id = setInterval(f, ms);
    return () => clearInterval(id);
  },
};

// The main window's one tracker.
export const rastreo = crearRastreo(dependencias);
