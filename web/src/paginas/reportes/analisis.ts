// Session reports: reading them from the backend's answers, the conclusions
// with their remedies drawn from one report and the previous one of the same
// game, the seen mark and the text of the notice for a new report.
import { escribirJson, leerJson } from "../../almacen";
import { lista, num, obj, texto } from "../leer";

export interface Reporte {
  id: string;
  juego: string;
  inicio: number;
  minutos: number;
  fps: { prom: number | null; bajo: number | null; bajones: number | null } | null;
  ping: { prom: number | null; variacion: number | null; max: number | null } | null;
  cpu: { prom: number | null; max: number | null } | null;
  gpu: { prom: number | null; max: number | null } | null;
  ram: { max: number | null } | null;
  tempCpu: { prom: number | null; max: number | null } | null;
  tempGpu: { prom: number | null; max: number | null } | null;
}

export type Tono = "ok" | "aviso" | "mal";

export interface Conclusion {
  tono: Tono;
  texto: string;
  pasos?: string[];
}

// A group is absent (not measured) unless it is an object.
function grupo<K extends string>(v: unknown, claves: readonly K[]): Record<K, number | null> | null {
  if (v === null || typeof v !== "object" || Array.isArray(v)) return null;
  const o = v as Record<string, unknown>;
  const r = {} as Record<K, number | null>;
  for (const k of claves) r[k] = num(o[k]);
  return r;
}

// A report without an id or a start time cannot be listed or compared: dropped.
export function leerReporte(v: unknown): Reporte | null {
  const o = obj(v);
  const id = typeof o.id === "number" ? String(o.id) : texto(o.id);
  const inicio = num(o.inicio);
  if (!id || inicio === null) return null;
  return {
    id,
    juego: texto(o.juego),
    inicio,
    minutos: num(o.minutos) ?? 0,
    fps: grupo(o.fps, ["prom", "bajo", "bajones"] as const),
    ping: grupo(o.ping, ["prom", "variacion", "max"] as const),
    cpu: grupo(o.cpu, ["prom", "max"] as const),
    gpu: grupo(o.gpu, ["prom", "max"] as const),
    ram: grupo(o.ram, ["max"] as const),
    tempCpu: grupo(o.tempCpu, ["prom", "max"] as const),
    tempGpu: grupo(o.tempGpu, ["prom", "max"] as const),
  };
}

export function leerReportes(v: unknown): Reporte[] {
  return lista(v)
    .map(leerReporte)
    .filter((r): r is Reporte => r !== null);
}

// The report first, without an older copy of the same id.
export function ponerPrimero(reportes: readonly Reporte[], r: Reporte): Reporte[] {
  return [r, ...reportes.filter((x) => x.id !== r.id)];
}

// The list is newest first: the first one of the same game that started earlier.
export function previoDe(reportes: readonly Reporte[], r: Reporte): Reporte | null {
  return reportes.find((p) => p.juego === r.juego && p.inicio < r.inicio) ?? null;
}

const alMenos = (v: number | null | undefined, tope: number) => v !== null && v !== undefined && v >= tope;

export function analizar(r: Reporte, previo: Reporte | null): Conclusion[] {
  const c: Conclusion[] = [];
  const cpu = r.tempCpu?.max ?? null;
  const gpu = r.tempGpu?.max ?? null;
  const cpuCaliente = alMenos(cpu, 85);
  const gpuCaliente = alMenos(gpu, 80);
  const ramMax = r.ram?.max ?? null;
  const ramAlta = alMenos(ramMax, 85);

  if (alMenos(cpu, 95)) {
    c.push({
      tono: "mal",
      texto: `El procesador llegó a ${cpu} °C: a esa temperatura se frena solo.`,
      pasos: [
        "Fijate que el ventilador del procesador gire al jugar; si no gira o hace ruido, hay que cambiarlo.",
        "Limpiá el polvo del disipador con aire comprimido.",
        "Si la pasta térmica tiene más de 2 o 3 años, cambiala (o llevala a un técnico).",
      ],
    });
  } else if (cpuCaliente) {
    c.push({
      tono: "aviso",
      texto: `El procesador llegó a ${cpu} °C. Está en el límite.`,
      pasos: [
        "Limpiá el polvo de los ventiladores y del disipador.",
        "Dejá espacio libre atrás y a los costados del gabinete para que salga el aire caliente.",
        "En notebook, jugá enchufado y con la base elevada o sobre una base refrigerante.",
      ],
    });
  }

  if (alMenos(gpu, 87)) {
    c.push({
      tono: "mal",
      texto: `La placa de video llegó a ${gpu} °C: puede bajar su velocidad.`,
      pasos: [
        "Revisá que los ventiladores de la placa giren y no estén tapados de polvo.",
        "Asegurate de que el gabinete tenga al menos un ventilador metiendo aire y otro sacándolo.",
        "Limitá los FPS a la frecuencia de tu monitor: la placa trabaja menos y calienta menos.",
      ],
    });
  } else if (gpuCaliente) {
    c.push({
      tono: "aviso",
      texto: `La placa de video llegó a ${gpu} °C.`,
      pasos: [
        "Subí la curva de ventiladores desde el programa de la placa (MSI Afterburner, AMD Adrenalin).",
        "Limitá los FPS a la frecuencia de tu monitor para que no trabaje de más.",
      ],
    });
  }

  const bajones = r.fps?.bajones ?? null;
  if (alMenos(bajones, 3)) {
    const pasos: string[] = [];
    if (cpuCaliente || gpuCaliente)
      pasos.push("Coincide con temperaturas altas: arreglá primero el calor (mirá el aviso de arriba) y los bajones deberían irse con eso.");
    if (ramAlta)
      pasos.push(`La RAM llegó al ${Math.round(ramMax!)}%: cerrá el navegador, Discord con video y otros programas antes de jugar.`);
    pasos.push(
      "Limitá los FPS un poco por debajo de lo que promediás: la partida se siente más pareja aunque el número sea menor.",
      "Pausá las descargas y actualizaciones (Steam, Windows, Epic) mientras jugás.",
      "Si los bajones son solo en las primeras partidas después de actualizar el juego o los drivers, es la caché de sombreadores armándose: se van solos.",
    );
    c.push({ tono: "aviso", texto: `Los FPS cayeron de golpe ${bajones} veces (a menos del 60% de lo normal).`, pasos });
  }

  const variacion = r.ping?.variacion ?? null;
  const pingProm = r.ping?.prom ?? null;
  if (alMenos(variacion, 10)) {
    c.push({
      tono: "aviso",
      texto: `El ping saltó mucho (±${Math.round(variacion!)} ms entre mediciones).`,
      pasos: [
        "Si jugás por Wi-Fi, pasate a cable de red: es lo que más ayuda.",
        "Frená descargas, streams y videos en otros dispositivos de la casa mientras jugás.",
        "Reiniciá el router si hace días que no lo apagás.",
      ],
    });
  } else if (alMenos(pingProm, 90)) {
    c.push({
      tono: "aviso",
      texto: `Jugaste con ${pingProm} ms de ping promedio.`,
      pasos: ["Elegí en el juego el servidor más cercano a tu zona.", "Si estás por Wi-Fi, probá por cable."],
    });
  }

  if (alMenos(ramMax, 90)) {
    c.push({
      tono: "aviso",
      texto: `La RAM llegó al ${Math.round(ramMax!)}%.`,
      pasos: [
        "Cerrá el navegador y otros programas antes de jugar.",
        "Activá la Limpieza de RAM automática para que se libere sola al entrar al juego.",
        "Si pasa en todas las partidas, te conviene sumar memoria.",
      ],
    });
  }

  const gpuProm = r.gpu?.prom ?? null;
  if (r.fps && r.gpu && r.cpu && gpuProm !== null && gpuProm < 70 && alMenos(r.cpu.max, 90)) {
    c.push({
      tono: "aviso",
      texto: `La placa de video estuvo al ${Math.round(gpuProm)}% en promedio: si no limitaste los FPS, el procesador es el que pone el techo.`,
      pasos: [
        "Si tenés los FPS limitados a propósito, esto es normal y no hay nada que arreglar.",
        "Cerrá programas que usen el procesador de fondo (navegador, grabadores, antivirus escaneando).",
        "Usá el plan de energía de alto rendimiento en Windows.",
        "Subí resolución o calidad gráfica: la placa tiene margen y no vas a perder FPS.",
      ],
    });
  }

  // Percent change against the previous game: only against a previous
  // average above zero, since a session that drew no frames gives no base
  // (dividing by it would print "Infinity %").
  const ahora = r.fps?.prom ?? null;
  const antes = previo?.fps?.prom ?? null;
  if (ahora !== null && antes !== null && antes > 0) {
    const d = Math.round((100 * (ahora - antes)) / antes);
    if (d <= -10) {
      c.push({
        tono: "aviso",
        texto: `Promediaste ${-d}% menos FPS que en la partida anterior (${antes}).`,
        pasos: [
          "Si cambiaste de mapa o de modo, puede ser solo eso.",
          "Revisá el Guardián: puede que algún ajuste del juego o de Windows haya vuelto atrás.",
          "Si actualizaste drivers o el juego hace poco, esperá una o dos partidas a que se arme la caché.",
        ],
      });
    } else if (d >= 10) {
      c.push({ tono: "ok", texto: `Promediaste ${d}% más FPS que en la partida anterior.` });
    }
  }

  if (c.every((x) => x.tono === "ok"))
    c.unshift({ tono: "ok", texto: "Todo en orden: sin calor de más, sin cortes y con la conexión estable." });
  return c;
}

export function tonoDe(conclusiones: readonly Conclusion[]): Tono {
  if (conclusiones.some((c) => c.tono === "mal")) return "mal";
  if (conclusiones.some((c) => c.tono === "aviso")) return "aviso";
  return "ok";
}

export function tonoReporte(reportes: readonly Reporte[], r: Reporte): Tono {
  return tonoDe(analizar(r, previoDe(reportes, r)));
}

// The seen mark: the start of the newest report the user opened.
export const CLAVE_VISTOS = "reportes-vistos";

export function leerVisto(): number {
  const v = leerJson<unknown>(CLAVE_VISTOS, 0);
  return typeof v === "number" && Number.isFinite(v) ? v : 0;
}

// Only ever raised; open pages hear it through the window event.
export function subirVisto(inicio: number): void {
  if (!Number.isFinite(inicio) || inicio <= leerVisto()) return;
  escribirJson(CLAVE_VISTOS, inicio);
  window.dispatchEvent(new Event(CLAVE_VISTOS));
}

// The notice for a report that just arrived.
export function aviso(r: Reporte, previo: Reporte | null): { titulo: string; texto: string } {
  const n = analizar(r, previo).filter((c) => c.tono !== "ok").length;
  const partes: string[] = [];
  if (r.fps && r.fps.prom !== null) partes.push(`${r.fps.prom} FPS`);
  if (r.ping && r.ping.prom !== null) partes.push(`${r.ping.prom} ms de ping`);
  const veredicto =
    n === 0
      ? "Todo en orden."
      : n === 1
        ? `${n} cosa para revisar, con cómo solucionarlas.`
        : `${n} cosas para revisar, con cómo solucionarlas.`;
  const resumen = partes.join(" · ");
  return { titulo: `Reporte de tu partida de ${r.juego}`, texto: resumen ? `${resumen}. ${veredicto}` : veredicto };
}

const FECHA = new Intl.DateTimeFormat("es-AR", { day: "numeric", month: "short", hour: "2-digit", minute: "2-digit" });

export function fechaReporte(ms: number): string {
  return FECHA.format(new Date(ms));
}
