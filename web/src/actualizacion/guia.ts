// The guide: one item per section (plus the whole app), in blocks, and where
// each section is reached from.
import { GRUPOS, MENUS, TODAS, pagina, type EntradaPagina } from "../shell/tabla";

export interface ItemGuia {
  id: string;
  titulo: string;
  que: string;
  puntos: string[];
  consejo?: string;
}

export interface BloqueGuia {
  titulo: string;
  items: string[];
}

const CONTENIDO: Record<string, Omit<ItemGuia, "id" | "titulo">> = {
  app: {
    que: "Lo que está en toda la app, no en una sección: el menú, el buscador, estas novedades y las actualizaciones.",
    puntos: [
      "El menú de la izquierda agrupa las secciones; con Ctrl+B lo contraés y queda solo con íconos.",
      "Arriba de cada sección con hermanas, las pestañas te llevan de una a otra (también con las flechas).",
      "El buscador (Ctrl+K) encuentra secciones, ajustes, servicios y opciones de internet por nombre.",
      "Esta guía explica cada sección y junta todo lo que fue cambiando en cada versión.",
      "Los primeros pasos te acompañan a medir, revisar y optimizar la PC la primera vez.",
      "Cuando sale una versión nueva la app te avisa sola y se instala encima, sin perder nada.",
    ],
  },
  inicio: { que: "El resumen de tu PC y de cómo viene la optimización.", puntos: ["Mirá los componentes de tu PC.", "Entrá rápido a lo que más se usa."] },
  revision: { que: "Revisa la configuración de Windows y de tu PC y te marca lo que le da tirones.", puntos: ["Corré la revisión y mirá cada problema con su explicación.", "Ignorá lo que no te importa."] },
  ajustes: { que: "Los ajustes de Windows para jugar, cada uno explicado.", puntos: ["Aplicá o sacá cada ajuste con un clic.", "Todo queda en Restauración para deshacerlo."] },
  servicios: { que: "Los servicios de Windows que corren en segundo plano y no hacen falta para jugar.", puntos: ["Apagá los que no usás.", "Volvé atrás desde Restauración."] },
  red: { que: "Ajustes de la conexión para jugar con menos latencia.", puntos: ["Aplicá los ajustes de red.", "Elegí el DNS más rápido.", "Repará internet si algo quedó mal."] },
  energia: { que: "El plan de energía que usa tu PC.", puntos: ["Activá un plan o agregá el de máximo rendimiento.", "Exportá e importá planes."] },
  inicioWindows: { que: "Los programas que arrancan solos al prender la PC.", puntos: ["Sacá los que no hacen falta.", "Cada programa trae su explicación."] },
  herramientas: { que: "Limpieza de RAM y disco, pruebas de internet, mouse y teclado, y reparaciones de Windows.", puntos: ["Liberá RAM y borrá archivos que sobran.", "Probá tu conexión, tu mouse y tu teclado.", "Repará Windows con sus propias herramientas."] },
  descargas: { que: "Los programas de siempre, listos para instalar.", puntos: ["Instalá con un clic."] },
  desinstalador: { que: "Las apps que vienen con Windows y las que ya no usás.", puntos: ["Desinstalá y buscá los restos que quedan."] },
  guardian: { que: "Vigila que Windows no deshaga tus optimizaciones.", puntos: ["Mirá qué está vigilado.", "Revisá y reparalo cuando quieras."] },
  restauracion: { que: "Los puntos de restauración y el historial de todo lo que cambió la app.", puntos: ["Creá un punto de restauración.", "Deshacé cualquier cambio de la app."] },
  competitivo: { que: "Todo el rendimiento mientras jugás, y la PC como estaba al cerrar el juego.", puntos: ["Se activa solo al abrir un juego.", "Al terminar te deja un reporte de la sesión."] },
  superposicion: { que: "Tus datos arriba del juego.", puntos: ["Elegí qué datos ver y el diseño para cada juego."] },
  fps: { que: "Medí los FPS de tus juegos.", puntos: ["Medí antes y después de optimizar.", "Compartí el resultado."] },
  juegos: { que: "La configuración de otros jugadores.", puntos: ["Mirá sensibilidad, mira, video y periféricos.", "Subí la tuya."] },
  jugadores: { que: "La ficha de cualquier jugador de CS2.", puntos: ["Confianza, bans y estadísticas."] },
  partidas: { que: "Los jugadores de tus partidas de CS2.", puntos: ["Mirá los sospechosos y quién recibió un ban."] },
  reportados: { que: "Los jugadores de CS2 más reportados por los usuarios de la app.", puntos: ["Mirá la lista y sus fichas."] },
  deadlockJugadores: { que: "La ficha de cualquier jugador de Deadlock.", puntos: ["Rango, héroes más jugados y últimas partidas.", "Buscador y búsquedas recientes a la izquierda, ficha sin scroll."] },
  deadlockPartidas: { que: "Tus últimas partidas de Deadlock con los 12 jugadores de cada una y lo que hizo cada uno.", puntos: ["Barras para comparar daño y almas, el MVP marcado y tu fila resaltada.", "Abre sola tu última partida al entrar."] },
  deadlockBuilds: { que: "Las builds más jugadas de cada héroe de Deadlock en los últimos 30 días.", puntos: ["Winrate real y los ítems en orden, en español.", "Copiás el nombre y la buscás en el juego."] },
  deadlockCounters: { que: "Elegí a los héroes rivales y mirá qué ítems comprar contra cada uno y quién les gana.", puntos: ["Ubicá a los rivales en su línea y marcá la tuya: te resalta el paso que toca.", "Ítems contra los de tu línea, contra el equipo entero y qué héroes les ganan.", "En el juego se ve todo el tiempo a la izquierda (se mueve o apaga desde Superposición)."] },
  cuenta: { que: "Tu cuenta de la app.", puntos: ["Mirá tu mail y tu nombre de usuario.", "Cerrá la sesión."] },
  perfil: { que: "Tus horas en cada juego y los perfiles de otros jugadores.", puntos: ["Las horas se cuentan solas mientras jugás.", "Buscá a otros jugadores."] },
  configuracion: { que: "Las opciones de la app.", puntos: ["Abrí la app con Windows.", "Elegí qué pasa al tocar la X y qué sección se abre primero.", "Buscá actualizaciones a mano."], consejo: "Si algo falla, abrí los registros de errores y mandanos el de ese día." },
};

export const ITEMS: ItemGuia[] = [
  { id: "app", titulo: "Toda la app", ...CONTENIDO.app! },
  ...TODAS.map((p) => ({ id: p.id, titulo: p.titulo, ...CONTENIDO[p.id]! })),
];

export function item(id: string): ItemGuia | undefined {
  return ITEMS.find((i) => i.id === id);
}

const deGrupos = (...g: string[]) => TODAS.filter((p) => p.grupo && g.includes(p.grupo)).map((p) => p.id);

export const BLOQUES: BloqueGuia[] = [
  { titulo: "Para empezar", items: ["app", "inicio"] },
  ...MENUS.filter((m) => m.id !== "misJuegos").map((m) => ({ titulo: m.titulo, items: deGrupos(...m.grupos) })),
  { titulo: "Counter-Strike 2", items: deGrupos("cs2") },
  { titulo: "Deadlock", items: deGrupos("deadlock") },
  { titulo: "Tu cuenta", items: ["cuenta", "perfil", "configuracion"] },
];

export const ORDEN: string[] = BLOQUES.flatMap((b) => b.items);

// Where a section is: "Menú › Inicio"; the account pages from the box at
// the bottom left; the rest by menu (and game) and title.
export function donde(id: string): string {
  if (id === "app") return "Menú, barra de arriba y buscador";
  if (id === "inicio") return "Menú › Inicio";
  const p: EntradaPagina | undefined = pagina(id);
  if (!p) return "";
  if (!p.grupo) return "Tu cuenta (abajo a la izquierda) › " + p.titulo;
  const g = GRUPOS[p.grupo];
  const m = MENUS.find((x) => x.id === g.menu)!;
  return m.titulo + (m.id === "misJuegos" ? " › " + g.titulo : "") + " › " + p.titulo;
}
