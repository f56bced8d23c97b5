// The tools of "Limpieza y tests" and their fixed tables.
export interface Herramienta {
  grupo: string;
  id: string;
  nombre: string;
  corto: string;
}

export const HERRAMIENTAS: readonly Herramienta[] = [
  { grupo: "Limpieza", id: "ram", nombre: "Limpiador de RAM", corto: "Libera la memoria en espera, a mano o solo" },
  { grupo: "Limpieza", id: "archivos", nombre: "Archivos residuales", corto: "Temporales, cachés y restos que ocupan lugar" },
  { grupo: "Limpieza", id: "disco", nombre: "Qué ocupa el disco", corto: "Las carpetas y archivos más pesados" },
  { grupo: "Internet", id: "latencia", nombre: "Latencia a juegos", corto: "Ping a los servidores de Valve, Riot y Epic" },
  { grupo: "Internet", id: "velocidad", nombre: "Velocidad de internet", corto: "Bajada, subida y ping de tu conexión" },
  { grupo: "Internet", id: "dns", nombre: "DNS más rápido", corto: "Compara los DNS públicos y usa el mejor" },
  { grupo: "Internet", id: "reparar-red", nombre: "Reparar internet", corto: "Caché de DNS y configuración de red" },
  { grupo: "Pruebas", id: "mouse", nombre: "Test de mouse", corto: "Frecuencia de sondeo real de tu mouse" },
  { grupo: "Pruebas", id: "teclado", nombre: "Test de teclado", corto: "Que todas las teclas respondan" },
  { grupo: "Pruebas", id: "bateria", nombre: "Salud de la batería", corto: "Cuánta capacidad le queda (notebooks)" },
  { grupo: "Sistema", id: "reparar-windows", nombre: "Reparar Windows", corto: "DISM y SFC para errores raros" },
];

export const CATEGORIAS_LIMPIEZA: readonly { id: string; nombre: string; tildada: boolean; ayuda: string }[] = [
  { id: "temp", nombre: "Archivos temporales", tildada: true, ayuda: "Lo que los programas dejan en tu carpeta temporal." },
  { id: "tempWindows", nombre: "Temporales de Windows", tildada: true, ayuda: "La carpeta temporal de Windows." },
  { id: "update", nombre: "Descargas de Windows Update", tildada: true, ayuda: "Actualizaciones que ya se instalaron." },
  { id: "errores", nombre: "Informes de errores", tildada: true, ayuda: "Informes de programas que se cerraron mal." },
  { id: "entrega", nombre: "Caché de actualizaciones compartidas", tildada: true, ayuda: "Partes de actualizaciones que Windows comparte con otras PCs." },
  { id: "navegadores", nombre: "Caché de navegadores", tildada: false, ayuda: "Las páginas van a tardar un poco más la primera vez." },
  { id: "shaders", nombre: "Caché de shaders", tildada: false, ayuda: "Los juegos la vuelven a armar: las primeras partidas pueden tener tirones." },
  { id: "papelera", nombre: "Papelera de reciclaje", tildada: false, ayuda: "Lo que ya mandaste a la papelera." },
];

export const INTERVALOS: readonly { dias: number; nombre: string; texto: string }[] = [
  { dias: 1, nombre: "Cada día", texto: "Para PCs que se usan muchas horas" },
  { dias: 7, nombre: "Cada semana", texto: "Lo justo para la mayoría. Recomendado" },
  { dias: 30, nombre: "Cada mes", texto: "Una limpieza de vez en cuando" },
];

export interface NivelRam {
  id: string;
  nombre: string;
  texto: string;
  umbralLibreMb: number;
  umbralEsperaMb: number;
  topeEsperaPct: number;
}

export const NIVELES_RAM: readonly NivelRam[] = [
  { id: "suave", nombre: "Suave", texto: "Solo cuando la PC se queda casi sin memoria libre", umbralLibreMb: 512, umbralEsperaMb: 2048, topeEsperaPct: 0 },
  { id: "equilibrado", nombre: "Equilibrado", texto: "Cuando queda poca memoria libre o se acumula mucha en espera. Recomendado", umbralLibreMb: 1024, umbralEsperaMb: 1024, topeEsperaPct: 50 },
  { id: "agresivo", nombre: "Agresivo", texto: "Más seguido, para tener siempre memoria de sobra", umbralLibreMb: 2048, umbralEsperaMb: 512, topeEsperaPct: 25 },
];

export function nivelDe(c: { umbralLibreMb?: unknown; umbralEsperaMb?: unknown; topeEsperaPct?: unknown }): NivelRam | undefined {
  return NIVELES_RAM.find((n) => n.umbralLibreMb === c.umbralLibreMb && n.umbralEsperaMb === c.umbralEsperaMb && n.topeEsperaPct === c.topeEsperaPct);
}

export const PASOS_REPARAR = [
  { id: "dism", nombre: "Reparar la imagen de Windows (DISM)", texto: "Baja de Windows Update los archivos dañados de la imagen del sistema.", ayuda: "DISM /Online /Cleanup-Image /RestoreHealth." },
  { id: "sfc", nombre: "Reparar archivos del sistema (SFC)", texto: "Compara cada archivo de Windows con la imagen y cambia los que estén mal.", ayuda: "sfc /scannow." },
] as const;

export const FRECUENCIAS = [125, 250, 500, 1000, 2000, 4000, 8000];

export function frecuenciaCercana(hz: number): number {
  return FRECUENCIAS.reduce((a, b) => (Math.abs(b - hz) < Math.abs(a - hz) ? b : a));
}

// GB with one decimal from MB.
export function gb(mb: number | null): string {
  if (mb === null) return "—";
  return new Intl.NumberFormat("es-AR", { maximumFractionDigits: 1, minimumFractionDigits: 1 }).format(mb / 1024) + " GB";
}

// Whole days from one day, else whole hours from one hour, else "unos minutos".
export function duracion(ms: number): string {
  const h = Math.floor(ms / 3_600_000);
  const d = Math.floor(h / 24);
  if (d >= 1) return `${d} ${d === 1 ? "día" : "días"}`;
  if (h >= 1) return `${h} ${h === 1 ? "hora" : "horas"}`;
  return "unos minutos";
}

// Battery health: current ÷ design capacity, rounded, at most 100.
export function saludBateria(actual: number, diseno: number): { pct: number; texto: string } | null {
  if (!(diseno > 0) || !(actual >= 0)) return null;
  const pct = Math.min(100, Math.round((actual / diseno) * 100));
  return { pct, texto: pct >= 80 ? "Está bien" : pct >= 60 ? "Gastada: dura bastante menos que nueva" : "Muy gastada: conviene cambiarla" };
}
