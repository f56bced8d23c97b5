// The four games of the game profiles page: their sections and fields, the
// peripherals, the social networks and the countries of the player card.

export type Campo =
  | { id: string; nombre: string; tipo: "numero"; paso: number; min: number; max: number; ejemplo?: string; ayuda?: string }
  | { id: string; nombre: string; tipo: "eleccion"; opciones: readonly string[]; ayuda?: string }
  | { id: string; nombre: string; tipo: "texto"; copiar?: boolean; ejemplo?: string; ayuda?: string };

export interface Seccion {
  titulo: string;
  donde: string;
  campos: readonly Campo[];
  rango?: boolean;
}

export interface Juego {
  id: string;
  nombre: string;
  bajada: string;
  color: string;
  sens: string;
  porcentaje: boolean;
  secciones: readonly Seccion[];
}

const SI_NO = ["Activado", "Desactivado"] as const;
const DPI: Campo = {
  id: "dpi",
  nombre: "DPI",
  tipo: "numero",
  paso: 50,
  min: 100,
  max: 32000,
  ejemplo: "800",
  ayuda: "No está en el juego: se ve en el programa de tu mouse (Logitech G Hub, Razer Synapse…). Si nunca lo cambiaste, casi siempre es 800.",
};
const HZ: Campo = {
  id: "hz",
  nombre: "Polling rate",
  tipo: "eleccion",
  opciones: ["125 Hz", "500 Hz", "1000 Hz", "2000 Hz", "4000 Hz", "8000 Hz"],
  ayuda: "Cuántas veces por segundo el mouse le avisa a la PC. También está en el programa del mouse; si no sabés, dejalo vacío.",
};
const RESOLUCION: Campo = { id: "resolucion", nombre: "Resolución", tipo: "texto", ejemplo: "1920x1080" };
const RELACION: Campo = { id: "relacion", nombre: "Relación de aspecto", tipo: "eleccion", opciones: ["16:9", "16:10", "4:3", "5:4"] };
const LIMITE: Campo = { id: "limite", nombre: "Límite de FPS", tipo: "numero", paso: 1, min: 0, max: 1000, ejemplo: "240", ayuda: "Poné 0 si no tiene límite." };
const CALIDAD: Campo = { id: "calidad", nombre: "Calidad gráfica", tipo: "eleccion", opciones: ["Baja", "Media", "Alta", "Personalizada"] };
const num = (id: string, nombre: string, paso: number, min: number, max: number, extra: { ejemplo?: string; ayuda?: string } = {}): Campo => ({ id, nombre, tipo: "numero", paso, min, max, ...extra });
const elec = (id: string, nombre: string, opciones: readonly string[]): Campo => ({ id, nombre, tipo: "eleccion", opciones });

export const JUEGOS: readonly Juego[] = [
  {
    id: "valorant",
    nombre: "Valorant",
    bajada: "Shooter táctico 5 contra 5",
    color: "#ff4655",
    sens: "sens",
    porcentaje: false,
    secciones: [
      { titulo: "Mouse", donde: "En Valorant: Configuración → General → Mouse.", campos: [DPI, num("sens", "Sensibilidad", 0.001, 0.001, 10), num("zoom", "Sensibilidad con mira", 0.01, 0.01, 10, { ayuda: "Multiplicador al apuntar con zoom" }), HZ] },
      { titulo: "Mira", donde: "Configuración → Mira → tocá el ícono de exportar: el código se copia solo. Pegalo acá.", campos: [{ id: "mira", nombre: "Código de mira", tipo: "texto", copiar: true, ejemplo: "0;P;c;5;h;0;…" }] },
      { titulo: "Video", donde: "Configuración → Video → General y Calidad gráfica.", campos: [RESOLUCION, RELACION, CALIDAD, LIMITE] },
    ],
  },
  {
    id: "cs2",
    nombre: "Counter-Strike 2",
    bajada: "El shooter táctico de Valve",
    color: "#f0a43a",
    sens: "sens",
    porcentaje: false,
    secciones: [
      { titulo: "Mouse", donde: "En CS2: Configuración → Teclado y mouse → Mouse.", campos: [DPI, num("sens", "Sensibilidad", 0.01, 0.01, 20), num("zoom", "Zoom sensitivity", 0.01, 0.01, 5), HZ] },
      { titulo: "Mira", donde: "Configuración → Juego → Mira → Compartir o importar → Copiar. El código empieza con CSGO-.", campos: [{ id: "mira", nombre: "Código de mira", tipo: "texto", copiar: true, ejemplo: "CSGO-xxxxx-xxxxx-xxxxx-xxxxx-xxxxx" }] },
      {
        titulo: "Video",
        donde: "Configuración → Video → Video.",
        campos: [
          RESOLUCION,
          RELACION,
          elec("escalado", "Escalado", ["Nativo", "Barras negras", "Estirado"]),
          elec("modo", "Modo de presentación", ["Pantalla completa", "Ventana a pantalla completa", "Ventana"]),
          num("brillo", "Brillo", 1, 0, 133, { ejemplo: "93", ayuda: "En %, de 0 a 133." }),
        ],
      },
      {
        titulo: "Video avanzado",
        donde: "Configuración → Video → Video avanzado.",
        campos: [
          elec("contraste", "Aumentar contraste de los jugadores", SI_NO),
          elec("vsync", "Sincronización vertical", SI_NO),
          elec("gsync", "NVIDIA G-Sync", SI_NO),
          elec("reflex", "NVIDIA Reflex baja latencia", ["Desactivado", "Activado", "Activado + Boost"]),
          { ...LIMITE, nombre: "Máximo de FPS en el juego" },
          num("limiteMenu", "Máximo de FPS en menús", 1, 0, 1000, { ejemplo: "200", ayuda: "Poné 0 si no tiene límite." }),
          elec("msaa", "Suavizado con muestreo múltiple", ["Ninguno", "CMAA2", "2x MSAA", "4x MSAA", "8x MSAA"]),
          elec("sombras", "Calidad de sombras global", ["Baja", "Media", "Alta", "Muy alta"]),
          elec("sombrasDinamicas", "Sombras dinámicas", ["Solo del sol", "Todas"]),
          elec("texturas", "Detalle de modelos y texturas", ["Bajo", "Medio", "Alto"]),
          elec("filtrado", "Modo de filtrado de texturas", ["Bilineal", "Trilineal", "Anisotrópico 2x", "Anisotrópico 4x", "Anisotrópico 8x", "Anisotrópico 16x"]),
          elec("sombreador", "Detalles del sombreador", ["Bajo", "Alto"]),
          elec("particulas", "Detalle de partículas", ["Bajo", "Medio", "Alto", "Muy alto"]),
          elec("oclusion", "Oclusión ambiental", ["Desactivada", "Media", "Alta"]),
          elec("hdr", "Alto rango dinámico", ["Rendimiento", "Calidad"]),
          elec("fsr", "FidelityFX Super Resolution", ["Desactivado (máxima calidad)", "Ultra calidad", "Calidad", "Equilibrado", "Rendimiento"]),
        ],
      },
      {
        titulo: "Tu rango",
        donde: "Pegá tu perfil de Steam para consultar FACEIT y Premier. Premier se obtiene de Leetify cuando tiene datos disponibles de tu cuenta; podés completar un valor manual como alternativa.",
        rango: true,
        campos: [
          num("premier", "Premier manual (opcional)", 1, 0, 40000, {
            ejemplo: "15000",
            ayuda: "Alternativa si Leetify no tiene tu rating. Se muestra identificado como manual y no reemplaza un dato automático disponible.",
          }),
        ],
      },
    ],
  },
  {
    id: "fortnite",
    nombre: "Fortnite",
    bajada: "Battle royale con construcción",
    color: "#9b6bff",
    sens: "sensX",
    porcentaje: true,
    secciones: [
      {
        titulo: "Mouse",
        donde: "En Fortnite: Configuración → Mouse y teclado → Sensibilidad.",
        campos: [
          DPI,
          num("sensX", "Sensibilidad X", 0.1, 0.1, 100, { ayuda: "En %" }),
          num("sensY", "Sensibilidad Y", 0.1, 0.1, 100, { ayuda: "En %" }),
          num("apuntar", "Sensibilidad al apuntar", 1, 1, 100, { ayuda: "En %" }),
          num("mira", "Sensibilidad con mira", 1, 1, 100, { ayuda: "En %" }),
          HZ,
        ],
      },
      {
        titulo: "Video",
        donde: "Configuración → Video y Gráficos.",
        campos: [RESOLUCION, elec("render", "Modo de renderizado", ["Rendimiento", "DirectX 11", "DirectX 12"]), elec("distancia", "Distancia de visión", ["Cerca", "Media", "Lejos", "Épica"]), CALIDAD, LIMITE],
      },
    ],
  },
  {
    id: "deadlock",
    nombre: "Deadlock",
    bajada: "Shooter MOBA en tercera persona",
    color: "#3fc6b0",
    sens: "sens",
    porcentaje: false,
    secciones: [
      { titulo: "Mouse", donde: "En Deadlock: Configuración → Controles → Mouse.", campos: [DPI, num("sens", "Sensibilidad", 0.01, 0.01, 20), num("zoom", "Sensibilidad con zoom", 0.01, 0.01, 5, { ayuda: "Multiplicador al apuntar" }), HZ] },
      {
        titulo: "Video",
        donde: "Configuración → Video.",
        campos: [RESOLUCION, RELACION, elec("fsr", "FidelityFX Super Resolution", ["Desactivado", "Calidad", "Equilibrado", "Rendimiento", "Ultra rendimiento"]), CALIDAD, LIMITE],
      },
    ],
  },
];

export const juegoPorId = (id: string) => JUEGOS.find((j) => j.id === id);

export const PERIFERICOS: readonly Campo[] = [
  { id: "mouse", nombre: "Mouse", tipo: "texto" },
  { id: "mousepad", nombre: "Mousepad", tipo: "texto" },
  { id: "teclado", nombre: "Teclado", tipo: "texto" },
  { id: "auriculares", nombre: "Auriculares", tipo: "texto" },
  { id: "monitor", nombre: "Monitor", tipo: "texto" },
  num("monitorHz", "Hz del monitor", 1, 30, 1000),
];

export interface Red {
  id: string;
  nombre: string;
  pista: string;
  host: string;
  // The profile address of a valid handle; null: no link (a click copies it).
  direccion: ((h: string) => string) | null;
}

const e = encodeURIComponent;
export const REDES: readonly Red[] = [
  { id: "x", nombre: "X", pista: "usuario", host: "x.com", direccion: (h) => `https://x.com/${e(h)}` },
  { id: "twitch", nombre: "Twitch", pista: "canal", host: "twitch.tv", direccion: (h) => `https://www.twitch.tv/${e(h)}` },
  { id: "youtube", nombre: "YouTube", pista: "@canal", host: "youtube.com", direccion: (h) => `https://www.youtube.com/@${e(h)}` },
  { id: "kick", nombre: "Kick", pista: "canal", host: "kick.com", direccion: (h) => `https://kick.com/${e(h)}` },
  { id: "tiktok", nombre: "TikTok", pista: "@usuario", host: "tiktok.com", direccion: (h) => `https://www.tiktok.com/@${e(h)}` },
  { id: "instagram", nombre: "Instagram", pista: "usuario", host: "instagram.com", direccion: (h) => `https://www.instagram.com/${e(h)}` },
  {
    id: "steam",
    nombre: "Steam",
    pista: "id personalizado o número",
    host: "steamcommunity.com",
    direccion: (h) => (/^\d{17}$/.test(h) ? `https://steamcommunity.com/profiles/${h}` : `https://steamcommunity.com/id/${e(h)}`),
  },
  { id: "discord", nombre: "Discord", pista: "usuario", host: "discord.com", direccion: null },
  { id: "faceit", nombre: "FACEIT", pista: "usuario de FACEIT", host: "faceit.com", direccion: (h) => `https://www.faceit.com/es/players/${e(h)}` },
];
export const redPorId = (id: string) => REDES.find((r) => r.id === id);

export const PAISES = (
  "AR BO BR CL CO CR CU DO EC SV GT HN MX NI PA PY PE PR UY VE US CA ES PT FR DE IT GB IE NL BE CH AT SE NO DK FI IS PL CZ SK HU RO BG GR TR UA RU BY LT LV EE RS HR SI BA MK AL MD GE AM AZ KZ UZ IL SA AE QA KW EG MA DZ TN ZA NG KE IN PK BD CN JP KR TW HK SG MY TH VN PH ID AU NZ MN"
).split(" ");

const regiones = new Intl.DisplayNames(["es-AR", "es"], { type: "region" });
export function nombrePais(codigo: string | null | undefined): string {
  if (!codigo || !/^[A-Z]{2}$/.test(codigo)) return "";
  try {
    return regiones.of(codigo) ?? codigo;
  } catch {
    return codigo;
  }
}
export const PAISES_ORDENADOS = PAISES.map((c) => [c, nombrePais(c)] as const).sort((a, b) => a[1].localeCompare(b[1], "es"));
