// The statistics client and the two overlay feeds of this window, on the
// real address setting, fetch, local storage, clock, hosted backend and
// window host.
import { escribirJson, leerJson } from "../almacen";
import { emitir, escuchar } from "../confianza";
import { backend } from "../servicios/backend";
import { conectarVecinosSuperposicion } from "../paginas/superposicion/vecinos";
import { comandos } from "../servicios/comandos";
import { leerCounters } from "../superposicion/eventos";
import { crearClienteDl, type RespuestaSteamId } from "./cliente";
import { crearCountersDl } from "./counters";
import { direccionDeadlock } from "./direccion";
import { crearSesionDl } from "./sesion";

async function steamId(nombre: string): Promise<RespuestaSteamId> {
  const { data, error } = await backend.functions.invoke("steam-id", { body: { nombre } });
  if (!error) return (data ?? {}) as RespuestaSteamId;
  // An error answer of the function may carry {error} in its JSON body.
  let cuerpo: unknown = null;
  try {
    const contexto = (error as { context?: Response }).context;
    if (contexto && typeof contexto.json === "function") cuerpo = await contexto.json();
  } catch {
    /* sin cuerpo legible */
  }
  throw cuerpo && typeof cuerpo === "object" ? cuerpo : {};
}

export const dl = crearClienteDl({
  base: direccionDeadlock,
  fetch: (...a) => fetch(...a),
  ahora: () => Date.now(),
  almacen: { leer: (c) => leerJson<unknown>(c, null), escribir: escribirJson },
  steamId,
});

const enviar = (evento: string, payload: unknown) => emitir("superposicion", evento, payload).catch(() => {});

const sesion = crearSesionDl({
  cliente: dl,
  deadlockAbierto: async () => (await comandos.deadlockAbierto()) === true,
  steamCuenta: () => comandos.steamCuenta(),
  enviar,
  escuchar,
  ahora: () => Date.now(),
  cadaTanto: (f, ms) => {
    const t = setInterval(f, ms);
    return () => clearInterval(t);
  },
});

const counters = crearCountersDl({
  cliente: dl,
  almacen: { leer: (c) => leerJson<unknown>(c, null), escribir: escribirJson },
  enviar,
  escuchar,
});

export const dlSesionIniciar = sesion.iniciar;
export const dlCountersIniciar = counters.iniciar;
export const dlSeleccionLeer = counters.seleccionLeer;
export const dlSeleccionPoner = counters.seleccionPoner;
export const dlCountersEscuchar = counters.escuchar;

// The overlay settings page shows the live counters and the rank of its
// sample session through these.
export function conectarDeadlockConSuperposicion(): void {
  conectarVecinosSuperposicion({
    counters: { escuchar: (f) => counters.escuchar((c) => f(leerCounters(c))) },
    rangoDeInsignia: (badge) => dl.dlRangoDeInsignia(badge),
  });
}
