// The competitive page's state changes, as pure functions of the stored
// preferences, the game list and the session view: what each control
// writes, what the page counts and the texts that depend on numbers.
import type { Prefs } from "../../servicios/comandos";
import { bool, lista, num, obj, texto, type Obj } from "../leer";
import type { Reporte } from "../reportes/analisis";

export type Prioridad = "normal" | "arriba" | "alta";
export type Nucleos = "todos" | "sin0" | "fisicos";

export interface ConfigSesion {
  prioridadCpu: Prioridad;
  prioridadGpu: Prioridad;
  prioridadEs: "normal" | "alta";
  nucleos: Nucleos;
  gpuAlta: boolean;
  pausarServicios: boolean;
  pausarBusqueda: boolean;
  minimizar: boolean;
  liberarMemoria: boolean;
  planJuego: boolean;
  frenarFondo: boolean;
}

export const RECOMENDADAS: Readonly<ConfigSesion> = {
  prioridadCpu: "alta",
  prioridadGpu: "alta",
  prioridadEs: "normal",
  nucleos: "todos",
  gpuAlta: false,
  pausarServicios: true,
  pausarBusqueda: false,
  minimizar: true,
  liberarMemoria: true,
  planJuego: true,
  frenarFondo: true,
};

const ELECCIONES: Partial<Record<keyof ConfigSesion, readonly string[]>> = {
  prioridadCpu: ["normal", "arriba", "alta"],
  prioridadGpu: ["normal", "arriba", "alta"],
  prioridadEs: ["normal", "alta"],
  nucleos: ["todos", "sin0", "fisicos"],
};

export interface Juego {
  id: string;
  nombre: string;
  tienda: string;
  proceso: string;
  exe: string;
  lanzar: unknown;
  tamano: number | null;
  portada: string | null;
  heroe: string | null;
  logo: string | null;
  icono: string | null;
}

const imagen = (v: unknown) => (typeof v === "string" && v ? v : null);

export function leerJuegos(v: unknown): Juego[] {
  return lista(v)
    .map((x) => {
      const o = obj(x);
      return {
        id: texto(o.id),
        nombre: texto(o.nombre),
        tienda: texto(o.tienda),
        proceso: texto(o.proceso),
        exe: texto(o.exe),
        lanzar: o.lanzar ?? null,
        tamano: num(o.tamano),
        portada: imagen(o.portada),
        heroe: imagen(o.heroe),
        logo: imagen(o.logo),
        icono: imagen(o.icono),
      };
    })
    .filter((j) => j.id !== "");
}

export const PREFS_VACIAS: Prefs = { automatico: false, apagados: [], configs: {}, procesos: {}, manuales: [], planJuegoGuid: "", migrado: false };

const mapa = (v: unknown): Obj => obj(v);

// Options of a game: the recommended ones overlaid by what is stored for it
// (a stored member of the wrong kind keeps the recommended value).
export function opcionesDe(prefs: Prefs, id: string): ConfigSesion {
  const guardadas = obj(mapa(prefs.configs)[id]);
  const r: ConfigSesion = { ...RECOMENDADAS };
  for (const k of Object.keys(RECOMENDADAS) as (keyof ConfigSesion)[]) {
    const v = guardadas[k];
    const elecciones = ELECCIONES[k];
    if (elecciones ? typeof v === "string" && elecciones.includes(v) : typeof v === "boolean") (r as unknown as Obj)[k] = v;
  }
  return r;
}

export function cambiarOpciones(prefs: Prefs, id: string, cambio: Partial<ConfigSesion>): Prefs {
  return { ...prefs, configs: { ...mapa(prefs.configs), [id]: { ...opcionesDe(prefs, id), ...cambio } } };
}

export function sonRecomendadas(o: ConfigSesion): boolean {
  return (Object.keys(RECOMENDADAS) as (keyof ConfigSesion)[]).every((k) => o[k] === RECOMENDADAS[k]);
}

export function prioridadPrendida(o: ConfigSesion): boolean {
  return o.prioridadCpu !== "normal" || o.prioridadGpu !== "normal";
}

export function accionesActivas(o: ConfigSesion): number {
  return [prioridadPrendida(o), o.pausarServicios, o.frenarFondo, o.liberarMemoria, o.planJuego, o.pausarBusqueda].filter(Boolean).length;
}

// The process by which the game is recognised.
export function procesoDe(prefs: Prefs, juego: Juego): string {
  const propio = mapa(prefs.procesos)[juego.id];
  return typeof propio === "string" && propio ? propio : juego.proceso;
}

// A typed name without blanks around it nor a final ".exe"; the detected
// name itself (or nothing) removes the override.
export function guardarProceso(prefs: Prefs, juego: Juego, escrito: string): Prefs {
  const limpio = escrito.trim().replace(/\.exe$/i, "");
  const procesos = { ...mapa(prefs.procesos) };
  if (limpio && limpio !== juego.proceso) procesos[juego.id] = limpio;
  else delete procesos[juego.id];
  return { ...prefs, procesos };
}

export function automaticoDe(prefs: Prefs, id: string): boolean {
  return prefs.automatico && !prefs.apagados.includes(id);
}

export function alternarAutomatico(prefs: Prefs, id: string, prendido: boolean): Prefs {
  const sin = prefs.apagados.filter((x) => x !== id);
  return { ...prefs, apagados: prendido ? sin : [...sin, id] };
}

export function agregarManual(prefs: Prefs, ruta: string): Prefs {
  return prefs.manuales.includes(ruta) ? prefs : { ...prefs, manuales: [...prefs.manuales, ruta] };
}

export function quitarManual(prefs: Prefs, id: string): Prefs {
  return { ...prefs, manuales: prefs.manuales.filter((r) => "manual:" + r !== id) };
}

// The one-time move of the settings the page used to keep in local storage.
export interface Almacen {
  claves(): string[];
  leer(clave: string): unknown;
}

export function migrar(prefs: Prefs, local: Almacen): Prefs {
  const viejas: Obj = {};
  for (const k of local.claves()) if (k.startsWith("competitivo:")) viejas[k.slice("competitivo:".length)] = local.leer(k);
  const manualesLocales = lista(local.leer("juegos-manuales")).filter((x): x is string => typeof x === "string");
  const plan = local.leer("plan-juego");
  return {
    ...prefs,
    configs: { ...viejas, ...mapa(prefs.configs) },
    procesos: { ...obj(local.leer("procesos-juegos")), ...mapa(prefs.procesos) },
    manuales: prefs.manuales.length > 0 ? prefs.manuales : manualesLocales,
    planJuegoGuid: prefs.planJuegoGuid ? prefs.planJuegoGuid : typeof plan === "string" ? plan : "",
    migrado: true,
  };
}

// The session as the page shows it.
export interface VistaSesion {
  activo: boolean;
  juego: string;
  estado: string;
  automatico: boolean;
  avisos: string[];
  error: string;
  reporte: string | null;
}

export const SIN_SESION: VistaSesion = { activo: false, juego: "", estado: "", automatico: false, avisos: [], error: "", reporte: null };

const textos = (v: unknown) => lista(v).filter((x): x is string => typeof x === "string");

export function vistaDeEstado(v: unknown): VistaSesion {
  const o = obj(v);
  if (!bool(o.activo)) return SIN_SESION;
  return { ...SIN_SESION, activo: true, juego: texto(o.juego), estado: texto(o.estado), automatico: bool(o.automatico) };
}

export function vistaDeEvento(previa: VistaSesion, payload: unknown): VistaSesion {
  const p = obj(payload);
  const estado = texto(p.estado);
  const avisos = textos(p.avisos);
  const reporte = obj(p.reporte);
  return {
    activo: estado === "esperando" || estado === "jugando",
    juego: typeof p.juego === "string" ? p.juego : previa.juego,
    estado,
    automatico: typeof p.automatico === "boolean" ? p.automatico : previa.automatico,
    avisos: avisos.length > 0 ? avisos : previa.avisos,
    error: texto(p.error),
    reporte: typeof reporte.id === "string" ? reporte.id : typeof reporte.id === "number" ? String(reporte.id) : null,
  };
}

export function nuevos(reportes: readonly Reporte[], visto: number): number {
  return reportes.filter((r) => r.inicio > visto).length;
}

export function insignia(n: number): string {
  return n > 9 ? "9+" : String(n);
}

export function textoReportes(n: number): { etiqueta: string; consejo: string | null } {
  if (n === 0) return { etiqueta: "Reportes de tus partidas", consejo: null };
  return {
    etiqueta: `Reportes de tus partidas, ${n} sin ver`,
    consejo: n === 1 ? `Tenés ${n} reporte nuevo de tus partidas` : `Tenés ${n} reportes nuevos de tus partidas`,
  };
}

const DIA_MES = new Intl.DateTimeFormat("es-AR", { day: "numeric", month: "short" });

export function tiempoRelativo(inicio: number, ahora: number): string {
  const minutos = Math.round((ahora - inicio) / 60_000);
  if (minutos < 1) return "recién";
  if (minutos < 60) return `hace ${minutos} min`;
  if (minutos < 1440) return `hace ${Math.round(minutos / 60)} h`;
  return DIA_MES.format(new Date(inicio));
}

// The Steam application id of a "steam:" game, else null.
export function appSteam(id: string): string | null {
  const m = /^steam:(\d+)$/.exec(id);
  return m ? m[1] : null;
}

const SERVIDOR_IMAGENES = "https://cdn.cloudflare.steamstatic.com";

export function portadaDe(j: Juego): string | null {
  const app = appSteam(j.id);
  return j.portada ?? j.heroe ?? (app ? `${SERVIDOR_IMAGENES}/steam/apps/${app}/header.jpg` : null);
}

export function fondoDe(j: Juego): string | null {
  const app = appSteam(j.id);
  return j.heroe ?? j.portada ?? (app ? `${SERVIDOR_IMAGENES}/steam/apps/${app}/library_hero.jpg` : null);
}

// The Deadlock graphics dialog's frame-rate cap.
export function leerLimite(entrada: string): number {
  const n = Number(entrada);
  return entrada.trim() !== "" && Number.isFinite(n) ? Math.max(0, Math.round(n)) : 0;
}

export function limiteValido(n: number): boolean {
  return n === 0 || (n >= 30 && n <= 1000);
}

export type Nivel = "normal" | "rendimiento" | "carton";

export interface GraficosDeadlock {
  nivel: Nivel;
  fps_max: number;
}

export const GRAFICOS_NORMALES: GraficosDeadlock = { nivel: "normal", fps_max: 0 };

export function leerGraficos(v: unknown): { carpeta: string | null; config: GraficosDeadlock | null } {
  const o = obj(v);
  const c = obj(o.config);
  const nivel = c.nivel === "rendimiento" || c.nivel === "carton" || c.nivel === "normal" ? c.nivel : null;
  const fps = num(c.fps_max);
  return {
    carpeta: typeof o.carpeta === "string" && o.carpeta ? o.carpeta : null,
    config: nivel !== null && fps !== null ? { nivel, fps_max: fps } : null,
  };
}

export function estadoGraficos(edicion: GraficosDeadlock, guardada: GraficosDeadlock | null): string {
  const base = guardada ?? GRAFICOS_NORMALES;
  if (edicion.nivel !== base.nivel || edicion.fps_max !== base.fps_max) return "Cambios sin aplicar. Deadlock tiene que estar cerrado.";
  if (guardada) return "Aplicado. Si actualizaste la app, volvé a aplicar.";
  return "Con Deadlock cerrado.";
}

export function hayCambiosGraficos(edicion: GraficosDeadlock, guardada: GraficosDeadlock | null): boolean {
  const base = guardada ?? GRAFICOS_NORMALES;
  return edicion.nivel !== base.nivel || edicion.fps_max !== base.fps_max;
}
