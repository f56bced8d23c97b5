// The home page's rules over the backend's answers: the hardware rows, the
// three indicators and the news lines.
import { bool, lista, num, obj, texto, type Obj } from "../leer";

const es = (d: number) => new Intl.NumberFormat("es-AR", { maximumFractionDigits: d });

// "AMD Ryzen 7 5800X 8-Core Processor" → "AMD Ryzen 7 5800X"; "(R)" and "(TM)" go.
export function nombreCpu(cpu: string): string {
  return cpu
    .replace(/\((R|TM)\)/gi, "")
    .replace(/\s+\d+-Core Processor\s*$/i, "")
    .replace(/\s{2,}/g, " ")
    .trim();
}

export function detalleCpu(pc: Obj): string {
  return `${num(pc.nucleos) ?? "?"} núcleos · ${num(pc.hilos) ?? "?"} hilos · ${es(2).format(num(pc.ghz) ?? 0)} GHz`;
}

export function windows(pc: Obj): string {
  const v = texto(pc.version);
  return texto(pc.windows).replace(/^Microsoft /, "") + (v ? " · " + v : "");
}

export function filaGpu(pc: Obj): { nombre: string; detalle: string; mas: string | null } | null {
  const gpus = lista(pc.gpus).map(obj);
  if (!gpus.length) return null;
  const g = gpus[0];
  const partes = [num(g.vramGb) !== null ? `${es(1).format(num(g.vramGb)!)} GB VRAM` : "", texto(g.driver) ? "driver " + texto(g.driver) : ""].filter(Boolean);
  return { nombre: texto(g.nombre), detalle: partes.join(" · "), mas: gpus.length > 1 ? `+${gpus.length - 1} más` : null };
}

export function filaRam(pc: Obj): { nombre: string; detalle: string } {
  const r = obj(pc.ram);
  const nombre = [num(r.totalGb) !== null ? `${es(1).format(num(r.totalGb)!)} GB` : "", texto(r.tipo)].filter(Boolean).join(" ");
  const detalle = [num(r.velocidad) !== null ? `${num(r.velocidad)} MT/s` : "", texto(r.modulos)].filter(Boolean).join(" · ");
  return { nombre, detalle };
}

export function filaPlaca(pc: Obj): { nombre: string; detalle: string } {
  const b = obj(pc.bios);
  const f = texto(b.fecha);
  const m = /^(\d{4})-(\d{1,2})-(\d{1,2})/.exec(f);
  const fechaBios = m ? `${Number(m[3])}/${Number(m[2])}/${m[1]}` : f;
  return { nombre: texto(pc.placa), detalle: texto(b.version) ? "BIOS " + texto(b.version) + (fechaBios ? " · " + fechaBios : "") : "" };
}

export function filaDisco(pc: Obj): { nombre: string; detalle: string; usado: number; lleno: boolean; chip: string } | null {
  const discos = lista(pc.discos).map(obj);
  if (!discos.length) return null;
  const conC = discos.find((d) => lista(d.volumenes).some((v) => texto(obj(v).letra).toUpperCase().startsWith("C")));
  const d = conC ?? discos[0];
  const vols = lista(d.volumenes).map(obj);
  const v = vols.find((x) => texto(x.letra).toUpperCase().startsWith("C")) ?? vols[0];
  const total = num(v?.totalGb) ?? 0;
  const libre = num(v?.libreGb) ?? 0;
  const usado = total > 0 ? Math.round(((total - libre) / total) * 100) : 0;
  const otros = discos.length - 1;
  return {
    nombre: texto(d.nombre),
    detalle: v ? `${texto(v.letra)} ${es(0).format(libre)} GB libres de ${es(0).format(total)} GB` : "",
    usado,
    lleno: usado > 90,
    chip: otros > 0 ? `+${otros} ${otros === 1 ? "disco" : "discos"}` : texto(d.tipo),
  };
}

export interface Mejora {
  valor: string;
  bueno: boolean;
  detalle: string;
}

// The newest "despues"; the newest "antes" of the same game taken before it.
export function mejoraFps(mediciones: unknown): Mejora | null {
  const ms = lista(mediciones).map(obj);
  const despues = ms.filter((m) => m.etapa === "despues").sort((a, b) => (num(b.fecha) ?? 0) - (num(a.fecha) ?? 0))[0];
  if (!despues) return null;
  const antes = ms
    .filter((m) => m.etapa === "antes" && texto(m.juego) === texto(despues.juego) && (num(m.fecha) ?? 0) < (num(despues.fecha) ?? 0))
    .sort((a, b) => (num(b.fecha) ?? 0) - (num(a.fecha) ?? 0))[0];
  const fa = num(antes?.fps);
  const fd = num(despues.fps);
  if (!antes || fa === null || fd === null || fa <= 0) return null;
  const cambio = ((fd - fa) / fa) * 100;
  const redondo = Math.round(cambio);
  return {
    valor: (redondo > 0 || (redondo === 0 && cambio >= 0) ? "+" : "") + redondo + "%",
    bueno: cambio >= 0,
    detalle: `${texto(despues.juego)} · ${Math.round(fa)} → ${Math.round(fd)} FPS`,
  };
}

export function cambiosAplicados(historial: unknown): { cantidad: number; ultimo: number | null } {
  const vivos = lista(historial).map(obj).filter((c) => !bool(c.deshecho) && c.tipo !== "punto");
  const ultimo = vivos.reduce<number | null>((m, c) => (num(c.fecha) !== null && (m === null || num(c.fecha)! > m) ? num(c.fecha) : m), null);
  return { cantidad: vivos.length, ultimo };
}

// The newest restore point, counted only while restore is on.
export function respaldo(estado: unknown): string | null {
  const o = obj(estado);
  if (!bool(o.activa)) return null;
  const puntos = lista(o.puntos).map(obj);
  return puntos.length ? texto(puntos[0].fecha) || null : null;
}

// News lines: each change's text before the first ":", trimmed.
export function lineasNovedad(textos: readonly string[]): { lineas: string[]; resto: number } {
  const lineas = textos.map((t) => t.split(":")[0].trim()).filter(Boolean);
  return { lineas: lineas.slice(0, 3), resto: Math.max(0, lineas.length - 3) };
}

export type Nivel = "" | "alto" | "limite";
export const nivelCarga = (pct: number | null): Nivel => (pct === null ? "" : pct >= 90 ? "limite" : pct >= 70 ? "alto" : "");
export const nivelTemp = (c: number | null): "" | "tibia" | "caliente" => (c === null ? "" : c >= 85 ? "caliente" : c >= 70 ? "tibia" : "");
