// The uninstaller's rules that do not draw anything: app records, filters,
// sorting, the texts of the notes and the progress percentage.
import { bool, num, obj, texto } from "../leer";

export interface App {
  id: string;
  nombre: string;
  editor: string;
  version: string;
  tipo: "store" | "programa";
  ruta: string;
  // A program's icon file as its uninstall entry names it ("" when none):
  // the icon batch takes it before looking in the install folder.
  icono: string;
  tamano: number | null;
  fecha: string | null;
  sugerida: boolean;
  pista: unknown;
}

export interface Detalle {
  icono?: string | null;
  tamano?: number | null;
  fecha?: string | null;
}

export interface Resto {
  tipo: string;
  ruta: string;
  detalle?: string;
  seguro: boolean;
}

export type Estado = "ok" | "abierto" | "error";
export interface Resultado {
  id: string;
  nombre: string;
  tipo: App["tipo"];
  estado: Estado;
  detalle: string;
  pista: unknown;
  notas: string[];
}

export const ETIQUETA_ESTADO: Record<Estado, string> = { ok: "Desinstalada", abierto: "No se terminó de desinstalar", error: "No se pudo desinstalar" };

export function leerApp(v: unknown): App {
  const o = obj(v);
  return {
    id: texto(o.id),
    nombre: texto(o.nombre),
    editor: texto(o.editor),
    version: texto(o.version),
    tipo: o.tipo === "store" ? "store" : "programa",
    ruta: texto(o.ruta),
    icono: texto(o.icono),
    tamano: num(o.tamano),
    fecha: typeof o.fecha === "string" && o.fecha ? o.fecha : null,
    sugerida: bool(o.sugerida),
    pista: o.pista ?? null,
  };
}

export function leerResto(v: unknown): Resto {
  const o = obj(v);
  return { tipo: texto(o.tipo), ruta: texto(o.ruta), detalle: typeof o.detalle === "string" ? o.detalle : undefined, seguro: bool(o.seguro) };
}

export type Filtro = "todas" | "sugeridas" | "store" | "programas";
export type Columna = "nombre" | "tamano" | "fecha";
export interface Orden {
  columna: Columna;
  asc: boolean;
}

export const ORDEN_INICIAL: Record<Columna, boolean> = { nombre: true, tamano: false, fecha: false };

// A click on the active column reverses it; another column starts with its own direction.
export function cambiarOrden(o: Orden, columna: Columna): Orden {
  return o.columna === columna ? { columna, asc: !o.asc } : { columna, asc: ORDEN_INICIAL[columna] };
}

export function filtrar(apps: readonly App[], filtro: Filtro, textoFiltro: string): App[] {
  const q = textoFiltro.trim().toLowerCase();
  return apps.filter(
    (a) =>
      (filtro === "todas" || (filtro === "sugeridas" && a.sugerida) || (filtro === "store" && a.tipo === "store") || (filtro === "programas" && a.tipo === "programa")) &&
      (!q || a.nombre.toLowerCase().includes(q) || a.editor.toLowerCase().includes(q)),
  );
}

// Missing values sort last, whichever the direction.
export function ordenar(apps: readonly App[], o: Orden, det: Record<string, Detalle>): App[] {
  const valor = (a: App): string | number | null => {
    if (o.columna === "nombre") return a.nombre.toLowerCase();
    if (o.columna === "tamano") return det[a.id]?.tamano ?? a.tamano;
    return det[a.id]?.fecha ?? a.fecha;
  };
  return [...apps].sort((x, y) => {
    const a = valor(x);
    const b = valor(y);
    if (a === null && b === null) return 0;
    if (a === null) return 1;
    if (b === null) return -1;
    const c = typeof a === "number" && typeof b === "number" ? a - b : String(a).localeCompare(String(b), "es");
    return o.asc ? c : -c;
  });
}

export const plural = (n: number, uno: string, varios: string) => (n === 1 ? uno : varios);

// Notes after an automatic deletion of the safe leftovers.
export function notasBorradoAutomatico(borrados: number, fallidos: number, dudosos: number): string[] {
  const n: string[] = [];
  if (borrados > 0) n.push(borrados === 1 ? "Se borró 1 resto" : `Se borraron ${borrados} restos`);
  if (fallidos > 0) n.push(`${fallidos} ${plural(fallidos, "no se pudo borrar", "no se pudieron borrar")}`);
  if (dudosos > 0) n.push(`${dudosos} ${plural(dudosos, "dudoso quedó", "dudosos quedaron")} sin tocar`);
  return n;
}

// Notes after the user's review of the leftovers.
export function notasRevision(borrados: number, fallas: { ruta: string; error: string }[], forzado: boolean): string[] {
  const n: string[] = [];
  if (borrados > 0)
    n.push(forzado ? `Desinstalación forzada: ${borrados} ${plural(borrados, "cosa borrada", "cosas borradas")}` : borrados === 1 ? "Se borró 1 resto" : `Se borraron ${borrados} restos`);
  if (fallas.length > 0) n.push(`${fallas.length} ${plural(fallas.length, "no se pudo borrar", "no se pudieron borrar")}: ${fallas[0].ruta}: ${fallas[0].error}`);
  if (n.length === 0) n.push("Los restos quedaron como estaban.");
  return n;
}

export function rutaVisible(ruta: string): string {
  return ruta.replace(/HKEY_CURRENT_USER/g, "HKCU").replace(/HKEY_LOCAL_MACHINE/g, "HKLM").replace("|", " → ");
}

// (app index − 1 + (stage index + 0.5) ÷ stages) ÷ apps × 100, with 1-based app index.
export function porcentaje(indiceApp: number, etapa: number, etapas: number, apps: number): number {
  return ((indiceApp - 1 + (etapa + 0.5) / etapas) / apps) * 100;
}

export const GRUPOS_RESTOS: readonly [string, readonly string[]][] = [
  ["Carpetas y archivos", ["carpeta", "archivo"]],
  ["Registro de Windows", ["registro"]],
  ["Arranque con Windows", ["inicio"]],
  ["Tareas programadas", ["tarea"]],
  ["Servicios", ["servicio"]],
];

export const REVISANDO = ["Carpetas del programa", "Datos en AppData", "Registro de Windows", "Accesos directos", "Arranque con Windows", "Tareas programadas", "Servicios"];

export function esperarAlMenos<T>(p: Promise<T>, ms: number): Promise<T> {
  const espera = new Promise((ok) => setTimeout(ok, ms));
  return Promise.allSettled([p, espera]).then(([r]) => (r.status === "fulfilled" ? r.value : Promise.reject(r.reason)));
}
