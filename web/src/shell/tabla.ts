// The page table: one row per page, in menu order, with the menus and groups
// the sidebar, the tab bar, the search and the guide read.
import {
  BarChart3,
  Bolt,
  Crosshair,
  Download,
  Gamepad2,
  Gauge,
  Globe,
  HardDrive,
  History,
  Home,
  Layers,
  ListChecks,
  type LucideIcon,
  Power,
  Search,
  Settings,
  Shield,
  ShieldCheck,
  Swords,
  Trash2,
  Trophy,
  User,
  UserCircle,
  Users,
  Wrench,
  Flag,
  Cpu,
  Sparkles,
  Package,
} from "lucide-react";

export type IdMenu = "optimizar" | "utilidades" | "proteccion" | "jugar" | "misJuegos";
export type IdGrupo = "optimizar" | "utilidades" | "proteccion" | "jugar" | "cs2" | "deadlock";

export interface EntradaPagina {
  id: string;
  titulo: string;
  bajada: string;
  icono: LucideIcon;
  grupo?: IdGrupo;
  claves: string;
  corte?: boolean;
}

export interface Menu {
  id: IdMenu;
  titulo: string;
  icono: LucideIcon;
  grupos: IdGrupo[];
}

export interface Grupo {
  id: IdGrupo;
  titulo: string;
  icono: LucideIcon;
  menu: IdMenu;
  insignia?: string;
}

export const MENUS: readonly Menu[] = [
  { id: "optimizar", titulo: "Optimizar", icono: Gauge, grupos: ["optimizar"] },
  { id: "utilidades", titulo: "Limpieza y programas", icono: Wrench, grupos: ["utilidades"] },
  { id: "proteccion", titulo: "Copias y deshacer", icono: Shield, grupos: ["proteccion"] },
  { id: "jugar", titulo: "Mientras jugás", icono: Gamepad2, grupos: ["jugar"] },
  { id: "misJuegos", titulo: "CS2 y Deadlock", icono: Trophy, grupos: ["cs2", "deadlock"] },
];

export const GRUPOS: Readonly<Record<IdGrupo, Grupo>> = {
  optimizar: { id: "optimizar", titulo: "Optimizar", icono: Gauge, menu: "optimizar" },
  utilidades: { id: "utilidades", titulo: "Limpieza y programas", icono: Wrench, menu: "utilidades" },
  proteccion: { id: "proteccion", titulo: "Copias y deshacer", icono: Shield, menu: "proteccion" },
  jugar: { id: "jugar", titulo: "Mientras jugás", icono: Gamepad2, menu: "jugar" },
  cs2: { id: "cs2", titulo: "Counter-Strike 2", icono: Crosshair, menu: "misJuegos", insignia: "CS2" },
  deadlock: { id: "deadlock", titulo: "Deadlock", icono: Swords, menu: "misJuegos", insignia: "DL" },
};

// The Deadlock pages' subtitles and search words belong to their own pages;
// the rows carry them here so that the header and the search can show them.
export const PAGINAS: readonly EntradaPagina[] = [
  { id: "inicio", titulo: "Inicio", icono: Home, bajada: "Tu PC, cómo viene la optimización y accesos rápidos.", claves: "resumen, principal, mi pc, componentes, hardware" },
  { id: "revision", titulo: "Revisar la PC", icono: ListChecks, grupo: "optimizar", bajada: "Encontrá los errores de configuración y lo que le da tirones a tu PC.", claves: "revisión, errores, diagnóstico, problemas, tirones, stutter, congelamientos, cierres, paginación, whea, pantallazo, hz, monitor, xmp, expo, bios, nota" },
  { id: "ajustes", titulo: "Ajustes", icono: Settings, grupo: "optimizar", corte: true, bajada: "Configurá Windows y conocé qué modifica cada opción.", claves: "windows, registro, gpu, hags, modo juego, game mode, aceleración del mouse, animaciones, privacidad" },
  { id: "servicios", titulo: "Servicios", icono: Layers, grupo: "optimizar", bajada: "Apagá los servicios de Windows que no hacen falta.", claves: "telemetría, procesos, segundo plano, servicios de windows" },
  { id: "red", titulo: "Internet", icono: Globe, grupo: "optimizar", bajada: "Ajustes de conexión para jugar con menos latencia.", claves: "internet, ping, latencia, nagle, tcp, wifi, red" },
  { id: "energia", titulo: "Energía", icono: Bolt, grupo: "optimizar", bajada: "Elegí el plan de energía de tu PC.", claves: "plan de energía, rendimiento máximo, batería" },
  { id: "inicioWindows", titulo: "Programas al prender", icono: Power, grupo: "optimizar", bajada: "Los programas que se abren solos al prender la PC: sacá los que no hacen falta y arrancá más rápido.", claves: "inicio de windows, arranque, al iniciar, programas al iniciar, startup, gestor de inicio, se abren solos, tareas programadas, arranca lento" },
  { id: "herramientas", titulo: "Limpieza y tests", icono: HardDrive, grupo: "utilidades", bajada: "Limpiá la RAM y el disco, probá tu internet, mouse y teclado, y reparaciones de Windows.", claves: "herramientas, mantenimiento, limpieza, ram, memoria, archivos residuales, temporales, basura, disco, espacio, velocidad de internet, dns, reparar internet, test de mouse, test de teclado, batería, reparar windows, sfc, dism" },
  { id: "descargas", titulo: "Descargas", icono: Download, grupo: "utilidades", corte: true, bajada: "Instalá los programas de siempre en un clic.", claves: "instalar, programas, drivers, chrome, discord, nvidia, amd" },
  { id: "desinstalador", titulo: "Desinstalador", icono: Trash2, grupo: "utilidades", bajada: "Sacá las apps que vienen con Windows y las que ya no usás.", claves: "desinstalar, apps, bloatware, programas, restos" },
  { id: "guardian", titulo: "Guardián", icono: ShieldCheck, grupo: "proteccion", bajada: "Vigila que Windows no deshaga tus optimizaciones y las vuelve a aplicar.", claves: "protección, vigilar, windows update, deshacer, proteger" },
  { id: "restauracion", titulo: "Restauración", icono: History, grupo: "proteccion", bajada: "Puntos de restauración y deshacer cualquier cambio de la app.", claves: "protección, punto de restauración, deshacer, volver atrás, respaldo, nube, backup" },
  { id: "competitivo", titulo: "Modo Competitivo", icono: Sparkles, grupo: "jugar", bajada: "Se activa solo cuando abrís un juego: todo el rendimiento mientras jugás y, al cerrarlo, la PC queda como estaba.", claves: "jugar, mientras jugás, rendimiento, automático, juego" },
  { id: "superposicion", titulo: "Superposición", icono: Layers, grupo: "jugar", bajada: "Tus datos arriba del juego, con un diseño para cada juego.", claves: "overlay, hud, fps en pantalla, arriba del juego, tab" },
  { id: "fps", titulo: "Medir FPS", icono: BarChart3, grupo: "jugar", corte: true, bajada: "Medí los FPS de tus juegos antes y después de optimizar, y compartí el resultado.", claves: "fps, benchmark, antes y después, comparar, rendimiento" },
  { id: "juegos", titulo: "Perfiles de juego", icono: Cpu, grupo: "jugar", corte: true, bajada: "La configuración de otros jugadores de Valorant, CS2, Fortnite y Deadlock: sensibilidad, mira, video y periféricos. Subí la tuya.", claves: "sensibilidad, mira, crosshair, config, dpi, valorant, fortnite, perfiles" },
  { id: "jugadores", titulo: "Buscar jugador", icono: Search, grupo: "cs2", bajada: "La ficha de cualquier jugador de CS2: confianza, bans y estadísticas.", claves: "cs2, counter, buscar, tramposos, ban, faceit, steam" },
  { id: "partidas", titulo: "Mis partidas", icono: Users, grupo: "cs2", bajada: "Los jugadores de tus partidas, los sospechosos y quién recibió un ban después de jugar con vos.", claves: "cs2, counter, historial, sospechosos, bans, premier" },
  { id: "reportados", titulo: "Más reportados", icono: Flag, grupo: "cs2", bajada: "Los jugadores de CS2 que más reportaron por trampas los usuarios de Ombrevale Lumo.", claves: "cs2, counter, reportes, tramposos, cheaters" },
  { id: "deadlockJugadores", titulo: "Buscar jugador", icono: Search, grupo: "deadlock", bajada: "La ficha de cualquier jugador de Deadlock: rango, héroes más jugados y últimas partidas.", claves: "deadlock, buscar, rango, héroes" },
  { id: "deadlockPartidas", titulo: "Mis partidas", icono: Users, grupo: "deadlock", bajada: "Tus últimas partidas de Deadlock con los 12 jugadores de cada una y lo que hizo cada uno.", claves: "deadlock, historial, partidas" },
  { id: "deadlockBuilds", titulo: "Builds", icono: Package, grupo: "deadlock", corte: true, bajada: "Las builds más jugadas de cada héroe de Deadlock, con su winrate real y los ítems en orden.", claves: "deadlock, ítems, items, build, héroes" },
  { id: "deadlockCounters", titulo: "Counters", icono: Swords, grupo: "deadlock", bajada: "Elegí a los héroes rivales y mirá qué ítems comprar contra cada uno y quién les gana. En el juego, con TAB.", claves: "deadlock, ítems, items, counter, rivales, héroes" },
];

// The account menu's pages: reached from the account box, searchable too.
export const PAGINAS_CUENTA: readonly EntradaPagina[] = [
  { id: "cuenta", titulo: "Cuenta", icono: UserCircle, bajada: "Tu cuenta de Ombrevale Lumo.", claves: "cuenta, usuario, contraseña, mail, sesión, cerrar sesión" },
  { id: "perfil", titulo: "Mi perfil", icono: User, bajada: "Tus horas en cada juego, contadas solas mientras jugás, y los perfiles de otros jugadores.", claves: "horas, horas de juego, tiempo jugado, estadísticas, biblioteca, perfil, buscar jugadores, usuarios, amigos" },
  { id: "configuracion", titulo: "Configuración", icono: Settings, bajada: "Opciones de la app.", claves: "opciones, ajustes de la app, iniciar con windows" },
];

export const TODAS: readonly EntradaPagina[] = [...PAGINAS, ...PAGINAS_CUENTA];

export function pagina(id: string): EntradaPagina | undefined {
  return TODAS.find((p) => p.id === id);
}

export function paginasDeGrupo(g: IdGrupo): EntradaPagina[] {
  return PAGINAS.filter((p) => p.grupo === g);
}

export function menuDeGrupo(g: IdGrupo): Menu {
  return MENUS.find((m) => m.id === GRUPOS[g].menu)!;
}

// The menu path shown by the search and the guide: "Menú › Grupo", or the
// menu alone when both carry the same title.
export function rutaMenu(p: EntradaPagina): string | null {
  if (!p.grupo) return null;
  const g = GRUPOS[p.grupo];
  const m = menuDeGrupo(p.grupo);
  return m.titulo === g.titulo ? m.titulo : `${m.titulo} › ${g.titulo}`;
}
