// The frame-rate page's figures, as pure functions: the game's
// measurements, before and after, changes in percent, the frame-time
// analysis (stutters, culprits, a frame cap to try), the evolution chart,
// and the comparison with other users' PCs.
import { lista, num, obj, texto } from "../leer";

export interface Tiron {
  segundo: number;
  ms: number;
  culpable: string | null;
}

export interface Medicion {
  id: string;
  fecha: number;
  juego: string;
  proceso: string;
  etapa: string;
  segundos: number;
  fps: number;
  low1: number;
  low01: number;
  mediana: number;
  grafico: number[];
  tirones: Tiron[];
  hz: number;
}

export function leerMediciones(v: unknown): Medicion[] {
  return lista(v).map((x) => {
    const m = obj(x);
    return {
      id: texto(m.id),
      fecha: num(m.fecha) ?? 0,
      juego: texto(m.juego),
      proceso: texto(m.proceso),
      etapa: texto(m.etapa),
      segundos: num(m.segundos) ?? 0,
      fps: num(m.fps) ?? 0,
      low1: num(m.low1) ?? 0,
      low01: num(m.low01) ?? 0,
      mediana: num(m.mediana) ?? 0,
      grafico: lista(m.grafico).filter((g): g is number => typeof g === "number" && Number.isFinite(g)),
      tirones: lista(m.tirones).map((t) => {
        const o = obj(t);
        return { segundo: num(o.segundo) ?? 0, ms: num(o.ms) ?? 0, culpable: typeof o.culpable === "string" ? o.culpable : null };
      }),
      hz: num(m.hz) ?? 0,
    };
  });
}

// The game's measurements (its process ignoring case), oldest first; the
// last "antes" and the last "despues".
export function delJuego(todas: Medicion[], proceso: string) {
  const propias = todas.filter((m) => m.proceso.toLowerCase() === proceso.toLowerCase());
  const ultima = (etapa: string) => [...propias].reverse().find((m) => m.etapa === etapa) ?? null;
  return { propias, antes: ultima("antes"), despues: ultima("despues") };
}

// round((b − a) / a × 100) with its sign: "+12%", "-3%". Null when a is
// not a positive number (a change from 0 has no percent).
export function cambio(a: number, b: number): number | null {
  if (!(a > 0) || !Number.isFinite(b)) return null;
  return Math.round(((b - a) / a) * 100);
}
export function textoCambio(a: number, b: number): string {
  const c = cambio(a, b);
  if (c === null) return "—";
  return `${c >= 0 ? "+" : ""}${c}%`;
}

// "6,9 ms" below 10 ms, else rounded: "13 ms".
export function textoMs(v: number): string {
  if (v < 10) return `${(Math.round(v * 10) / 10).toLocaleString("es-AR", { minimumFractionDigits: 1, maximumFractionDigits: 1 })} ms`;
  return `${Math.round(v)} ms`;
}

export const fechaCorta = (ms: number) =>
  new Date(ms).toLocaleString("es-AR", { day: "numeric", month: "short", hour: "2-digit", minute: "2-digit" });
export const diaMes = (ms: number) => new Date(ms).toLocaleDateString("es-AR", { day: "numeric", month: "short" });

// ------------------------------------------------------------ stutters

const AMIGABLES: Record<string, string> = {
  msmpeng: "Antivirus de Windows",
  mpdefendercoreservice: "Antivirus de Windows",
  searchindexer: "Indexado de búsqueda",
  searchprotocolhost: "Indexado de búsqueda",
  searchfilterhost: "Indexado de búsqueda",
  tiworker: "Windows Update",
  trustedinstaller: "Windows Update",
  usoclient: "Windows Update",
  mousocoreworker: "Windows Update",
  svchost: "Servicios de Windows",
  system: "Sistema (drivers)",
  "memory compression": "Compresión de memoria",
  dwm: "Escritorio de Windows",
  explorer: "Explorador de Windows",
  audiodg: "Audio de Windows",
  onedrive: "OneDrive",
  chrome: "Chrome",
  msedge: "Edge",
  firefox: "Firefox",
  opera: "Opera",
  opera_gx: "Opera GX",
  brave: "Brave",
  discord: "Discord",
  spotify: "Spotify",
  steam: "Steam",
  steamwebhelper: "Steam",
  epicgameslauncher: "Epic Games",
  obs64: "OBS",
  nvcontainer: "NVIDIA",
  "nvidia share": "NVIDIA",
  "nvidia overlay": "Superposición de NVIDIA",
  "ombrevale-lumo": "Ombrevale Lumo",
};

// Programs competitive mode can slow down while playing.
const DE_FONDO = new Set([
  "chrome", "msedge", "firefox", "opera", "opera_gx", "brave", "vivaldi", "steamwebhelper", "epicgameslauncher", "epicwebhelper",
  "battle.net", "eadesktop", "upc", "ubisoftconnect", "galaxyclient", "onedrive", "dropbox", "googledrivefs", "ms-teams", "msteams",
  "slack", "whatsapp", "telegram",
]);

export function nombreAmigable(proceso: string): string {
  const p = proceso.toLowerCase().replace(/\.exe$/, "");
  return AMIGABLES[p] ?? (proceso ? proceso[0].toUpperCase() + proceso.slice(1) : proceso);
}

export const porMinuto = (m: Pick<Medicion, "tirones" | "segundos">) => m.tirones.length / Math.max(m.segundos / 60, 0.1);

export interface Culpables {
  frase: string | null;
  deFondo: boolean;
  sinCulpables: boolean;
  muchos: number | null;
}

export function culpables(m: Medicion): Culpables {
  const total = m.tirones.length;
  const cuenta = new Map<string, number>();
  let deFondo = false;
  for (const t of m.tirones) {
    if (!t.culpable) continue;
    const n = nombreAmigable(t.culpable);
    cuenta.set(n, (cuenta.get(n) ?? 0) + 1);
    if (DE_FONDO.has(t.culpable.toLowerCase().replace(/\.exe$/, ""))) deFondo = true;
  }
  const top = [...cuenta].sort((a, b) => b[1] - a[1]).slice(0, 3);
  const partes = top.map(([n, k]) => (k === total ? `todos coincidieron con ${n}` : k === 1 ? `1 de ${total} coincidió con ${n}` : `${k} de ${total} coincidieron con ${n}`));
  const pm = porMinuto(m);
  return {
    frase: total > 0 && partes.length > 0 ? `En ese momento ${partes.join(" · ")}.` : null,
    deFondo,
    sinCulpables: total > 0 && partes.length === 0,
    muchos: total > 0 && pm >= 3 ? Math.round(pm) : null,
  };
}

export interface Sugerencia {
  n: number;
  motivo: "hz" | "saltos";
}

// A frame cap to try: just under the monitor's rate when the PC never
// drops below it, else, when the frame rate jumps, the middle of average
// and 1% low in steps of 5.
export function sugerencia(m: Pick<Medicion, "fps" | "low1" | "hz" | "tirones" | "segundos">): Sugerencia | null {
  const inestable = (m.fps > 0 && m.low1 / m.fps < 0.6) || porMinuto(m) >= 3;
  if (m.hz >= 50 && m.low1 >= m.hz - 3) return { n: m.hz - 3, motivo: "hz" };
  if (!inestable) return null;
  let n = Math.floor((m.fps + m.low1) / 2 / 5) * 5;
  if (m.hz >= 50) n = Math.min(n, m.hz - 3);
  return n >= 30 && n < 0.97 * m.fps ? { n, motivo: "saltos" } : null;
}

const DONDE = " Ponelo en las opciones del juego si lo tiene, o en el panel de NVIDIA (Velocidad máxima de fotogramas) o de AMD (Frame Rate Target Control).";
export function textoSugerencia(s: Sugerencia, m: Pick<Medicion, "fps" | "low1" | "hz">): string {
  const cuerpo =
    s.motivo === "hz"
      ? `Tu PC da más que los ${m.hz} Hz del monitor sin bajar de ahí. Si tenés G-Sync o FreeSync, con ${s.n} FPS cada cuadro tarda lo mismo y no hay cortes en la imagen. Sin eso, en juegos competitivos podés dejarlo libre.`
      : `Los FPS saltan mucho entre ${Math.round(m.low1)} y ${Math.round(m.fps)}. Con un límite cada cuadro tarda parecido y se siente más fluido, aunque el promedio baje.`;
  return cuerpo + DONDE;
}

// Frame-time chart, 600 × 150 units.
export function graficoCuadros(m: Pick<Medicion, "grafico" | "mediana" | "tirones" | "segundos">) {
  const g = m.grafico;
  const top = Math.max(Math.max(0, ...g), 3 * m.mediana) * 1.1 || 1;
  const y = (v: number) => 150 - (v / top) * 150;
  const x = (i: number) => (g.length > 1 ? (i / (g.length - 1)) * 600 : 0);
  const puntos = g.map((v, i) => `${x(i).toFixed(1)},${y(v).toFixed(1)}`);
  return {
    linea: puntos.join(" "),
    area: g.length ? `0,150 ${puntos.join(" ")} 600,150` : "",
    yMediana: y(m.mediana),
    marcas: m.tirones.map((t) => ({
      x: Math.min(100, m.segundos > 0 ? (t.segundo / m.segundos) * 100 : 0),
      y: y(t.ms),
      titulo: `Segundo ${Math.round(t.segundo)}: ${textoMs(t.ms)}` + (t.culpable ? ` · coincidió con ${nombreAmigable(t.culpable)}` : ""),
    })),
    maximo: g.length ? Math.max(...g) : 0,
  };
}

// ------------------------------------------------------------ evolution

export function evolucion(ms: Medicion[]) {
  const orden = [...ms].sort((a, b) => a.fecha - b.fecha);
  const n = orden.length;
  const vals = orden.map((m) => m.fps);
  const min = Math.min(...vals);
  const max = Math.max(...vals);
  const rango = max - min || 1;
  const x = (i: number) => 14 + (n > 1 ? i / (n - 1) : 0) * 572;
  const y = (v: number) => 14 + (1 - (v - min) / rango) * 112;
  const puntos = orden.map((m, i) => ({ x: x(i), y: y(m.fps), etapa: m.etapa, titulo: `${diaMes(m.fecha)} · ${m.etapa === "antes" ? "Antes" : "Después"} · ${Math.round(m.fps)} FPS` }));
  let caida: { p: number; mejor: Medicion } | null = null;
  if (n >= 2) {
    const previas = orden.slice(0, -1);
    const mejor = previas.reduce((a, b) => (b.fps > a.fps ? b : a));
    const ultima = orden[n - 1];
    if (ultima.fps < 0.9 * mejor.fps) caida = { p: Math.round((1 - ultima.fps / mejor.fps) * 100), mejor };
  }
  return { orden, puntos, min, max, yMin: y(min), yMax: y(max), caida };
}

// ------------------------------------------------------------ other PCs

// Hardware names compared loosely: no brands, marks, core counts or clock.
export function normalizarHardware(nombre: string): string {
  return nombre
    .toLowerCase()
    .replace(/@.*$/, "")
    .replace(/\((r|tm)\)/g, " ")
    .replace(/\b\d+-core\b/g, " ")
    .replace(/\b(nvidia|geforce|amd|intel|core|radeon|graphics|processor|cpu)\b/g, " ")
    .replace(/\s+/g, " ")
    .trim();
}

export function mediana(vals: number[]): number {
  const s = [...vals].sort((a, b) => a - b);
  const m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

export interface FilaComparable {
  usuario_id: string;
  gpu: string | null;
  cpu: string | null;
  fps_despues: number;
  resolucion?: string | null;
}

export type Veredicto = "abajo" | "arriba" | "igual";

export interface Comparacion {
  etiqueta: string;
  pares: number[];
  m: number;
  b: number;
  supera: number;
  veredicto: Veredicto;
  titulo: string;
  nota: string;
}

// Peers: the rows with the same GPU, else with the same CPU. Null without peers.
export function comparar(filas: FilaComparable[], propioId: string | null, mio: number, gpu: string, cpu: string): Comparacion | null {
  const otras = filas.filter((f) => f.usuario_id !== propioId && typeof f.fps_despues === "number");
  const g = normalizarHardware(gpu);
  const c = normalizarHardware(cpu);
  let pares = g ? otras.filter((f) => normalizarHardware(f.gpu ?? "") === g) : [];
  let etiqueta = gpu;
  if (pares.length === 0 && c) {
    pares = otras.filter((f) => normalizarHardware(f.cpu ?? "") === c);
    etiqueta = cpu;
  }
  if (pares.length === 0) return null;
  const v = pares.map((p) => p.fps_despues);
  const m = mediana(v);
  const b = m > 0 ? Math.round(((mio - m) / m) * 100) : 0;
  const supera = Math.round((100 * v.filter((x) => x < mio).length) / v.length);
  const veredicto: Veredicto = b <= -10 ? "abajo" : b >= 5 ? "arriba" : "igual";
  const titulo =
    veredicto === "abajo" ? `Estás ${-b}% abajo de las PCs con tu ${etiqueta}` : veredicto === "arriba" ? `Estás ${b}% arriba de las PCs con tu ${etiqueta}` : `Rendís como las PCs con tu ${etiqueta}`;
  const mr = Math.round(m);
  let nota =
    v.length === 1
      ? `Vos ${Math.round(mio)} FPS · la mitad de la otra PC saca más de ${mr} FPS`
      : `Vos ${Math.round(mio)} FPS · la mitad de las ${v.length} PCs saca más de ${mr} FPS · superás al ${supera}%`;
  nota += ". Puede variar por la resolución y la calidad gráfica.";
  if (veredicto === "abajo") nota += " Revisá que estén aplicadas las optimizaciones y que no haya programas de fondo.";
  return { etiqueta, pares: v, m, b, supera, veredicto, titulo, nota };
}

// ------------------------------------------------------------ community

export interface FilaComunidad {
  id: string;
  usuario_id: string;
  alias: string | null;
  juego: string;
  cpu: string | null;
  gpu: string | null;
  ram: string | null;
  resolucion: string | null;
  segundos: number | null;
  fps_antes: number;
  low1_antes: number;
  low01_antes: number;
  fps_despues: number;
  low1_despues: number;
  low01_despues: number;
  creado: string;
}

export const mejora = (f: Pick<FilaComunidad, "fps_antes" | "fps_despues">) => (f.fps_antes > 0 ? ((f.fps_despues - f.fps_antes) / f.fps_antes) * 100 : 0);

export type Orden = "mejora" | "fps" | "nuevos";

export function filtrarComunidad(
  filas: FilaComunidad[],
  f: { juego: string; buscar: string; parecidas: boolean; orden: Orden; gpu: string; cpu: string },
): FilaComunidad[] {
  const q = f.buscar.trim().toLowerCase();
  const g = normalizarHardware(f.gpu);
  const c = normalizarHardware(f.cpu);
  const r = filas.filter((x) => {
    if (f.juego && x.juego !== f.juego) return false;
    if (q && ![x.gpu, x.cpu, x.ram, x.juego, x.alias].map((v) => v ?? "").join(" ").toLowerCase().includes(q)) return false;
    if (f.parecidas && !((g && normalizarHardware(x.gpu ?? "") === g) || (c && normalizarHardware(x.cpu ?? "") === c))) return false;
    return true;
  });
  const clave = f.orden === "mejora" ? (x: FilaComunidad) => mejora(x) : f.orden === "fps" ? (x: FilaComunidad) => x.fps_despues : (x: FilaComunidad) => Date.parse(x.creado) || 0;
  return r.sort((a, b) => clave(b) - clave(a));
}

// The published row, before the backend adds the user.
export function filaPublicada(
  p: { juego: string; alias: string | null; pc: PcDescrita; ancho: number; alto: number; antes: Medicion; despues: Medicion; ahora: Date },
) {
  const d1 = (v: number) => Math.round(v * 10) / 10;
  const ram = [p.pc.totalGb !== null ? `${p.pc.totalGb} GB` : "", p.pc.tipo, p.pc.velocidad !== null ? `${p.pc.velocidad} MT/s` : ""].filter(Boolean).join(" ");
  return {
    alias: p.alias,
    juego: p.juego,
    cpu: p.pc.cpu,
    gpu: p.pc.gpu,
    ram,
    resolucion: `${p.ancho}×${p.alto}`,
    segundos: Math.round(Math.min(p.antes.segundos, p.despues.segundos)),
    fps_antes: d1(p.antes.fps),
    low1_antes: d1(p.antes.low1),
    low01_antes: d1(p.antes.low01),
    fps_despues: d1(p.despues.fps),
    low1_despues: d1(p.despues.low1),
    low01_despues: d1(p.despues.low01),
    creado: p.ahora.toISOString(),
  };
}

export interface PcDescrita {
  cpu: string;
  gpu: string;
  totalGb: number | null;
  tipo: string;
  velocidad: number | null;
}

export function leerPc(v: unknown): PcDescrita {
  const o = obj(v);
  const cpu = o.cpu;
  const gpus = lista(o.gpus ?? o.gpu);
  const ram = obj(o.ram);
  return {
    cpu: typeof cpu === "string" ? cpu : texto(obj(cpu).nombre),
    gpu: texto(obj(gpus[0]).nombre) || (typeof o.gpu === "string" ? o.gpu : ""),
    totalGb: num(ram.totalGb) ?? num(o.totalGb),
    tipo: texto(ram.tipo) || texto(o.tipo),
    velocidad: num(ram.velocidad) ?? num(o.velocidad),
  };
}
