// The 36 Windows services the services page lets the user switch off, with
// the start type each one ships with. The backend gets only the name, the
// start type and the delayed flag.
export type Nivel = "recomendado" | "gamer" | "opcional";

export interface Servicio {
  id: string; // the Windows service name
  grupo: string;
  nombre: string;
  corto: string;
  ayuda: string;
  nivel: Nivel;
  windows: { start: 2 | 3 | 4; delayed: boolean };
  xbox?: boolean;
}

export const GRUPOS_SERVICIOS = ["Telemetría y diagnóstico", "Xbox y juegos", "Conexiones remotas", "Tarjetas y pagos", "Sistema"] as const;

const auto = { start: 2, delayed: false } as const;
const demorado = { start: 2, delayed: true } as const;
const manual = { start: 3, delayed: false } as const;
const apagado = { start: 4, delayed: false } as const;

const T = "Telemetría y diagnóstico";
const X = "Xbox y juegos";
const R = "Conexiones remotas";
const P = "Tarjetas y pagos";
const S = "Sistema";

export const SERVICIOS: readonly Servicio[] = [
  { id: "DiagTrack", grupo: T, nombre: "Telemetría de Windows", nivel: "recomendado", windows: auto, corto: "Manda datos de uso a Microsoft", ayuda: "Junta y envía datos de uso y diagnóstico. Windows funciona igual sin él." },
  { id: "dmwappushservice", grupo: T, nombre: "Mensajes push de empresa", nivel: "recomendado", windows: manual, corto: "Mensajes de administración de empresas", ayuda: "Recibe mensajes de sistemas de administración de empresas; en casa no se usa." },
  { id: "diagsvc", grupo: T, nombre: "Ejecución de diagnósticos", nivel: "recomendado", windows: manual, corto: "Corre diagnósticos que pide Microsoft", ayuda: "Ejecuta diagnósticos para el soporte técnico de Microsoft." },
  { id: "troubleshootingsvc", grupo: T, nombre: "Solución de problemas recomendada", nivel: "recomendado", windows: manual, corto: "Aplica soluciones automáticas", ayuda: "Aplica soluciones de problemas que Microsoft recomienda sin que las pidas." },
  { id: "WerSvc", grupo: T, nombre: "Informe de errores", nivel: "recomendado", windows: manual, corto: "Envía los cierres de programas", ayuda: "Arma y envía informes cuando un programa se cierra solo." },
  { id: "wercplsupport", grupo: T, nombre: "Panel de informes de problemas", nivel: "recomendado", windows: manual, corto: "El historial de informes de errores", ayuda: "Muestra y administra los informes de problemas en el Panel de control." },
  { id: "InventorySvc", grupo: T, nombre: "Inventario de compatibilidad", nivel: "recomendado", windows: demorado, corto: "Hace una lista de tus programas", ayuda: "Recorre los programas instalados para los informes de compatibilidad." },
  { id: "PcaSvc", grupo: T, nombre: "Asistente de compatibilidad", nivel: "gamer", windows: auto, corto: "Vigila programas viejos", ayuda: "Detecta problemas de compatibilidad de programas viejos; algunos juegos viejos lo usan." },
  { id: "XblAuthManager", grupo: X, nombre: "Inicio de sesión de Xbox", nivel: "gamer", xbox: true, windows: manual, corto: "La cuenta de Xbox en los juegos", ayuda: "Inicia sesión con la cuenta de Xbox en los juegos de Microsoft Store y Game Pass." },
  { id: "XblGameSave", grupo: X, nombre: "Partidas guardadas de Xbox", nivel: "gamer", xbox: true, windows: manual, corto: "Sube las partidas a la nube", ayuda: "Sincroniza las partidas guardadas de los juegos de Xbox." },
  { id: "XboxNetApiSvc", grupo: X, nombre: "Red de Xbox", nivel: "gamer", xbox: true, windows: manual, corto: "El multijugador de Xbox", ayuda: "La conexión de red de los juegos de Xbox Live." },
  { id: "BcastDVRUserService", grupo: X, nombre: "Grabación de la Game Bar", nivel: "opcional", windows: manual, corto: "Graba clips y transmite", ayuda: "Graba clips y transmisiones desde la Game Bar." },
  { id: "RemoteRegistry", grupo: R, nombre: "Registro remoto", nivel: "recomendado", windows: apagado, corto: "Cambiar el registro desde otra PC", ayuda: "Deja que otra PC de la red lea y cambie el registro de esta." },
  { id: "RemoteAccess", grupo: R, nombre: "Enrutamiento y acceso remoto", nivel: "recomendado", windows: apagado, corto: "Usar la PC como router", ayuda: "Servicios de enrutamiento para empresas." },
  { id: "lmhosts", grupo: R, nombre: "Ayuda de NetBIOS", nivel: "recomendado", windows: manual, corto: "Nombres de red antiguos", ayuda: "Resuelve nombres de red con NetBIOS, un sistema viejo." },
  { id: "WMPNetworkSvc", grupo: R, nombre: "Compartir Windows Media Player", nivel: "recomendado", windows: manual, corto: "Comparte tu música en la red", ayuda: "Comparte la biblioteca de Windows Media Player con otros equipos." },
  { id: "MapsBroker", grupo: R, nombre: "Mapas descargados", nivel: "recomendado", windows: demorado, corto: "Actualiza mapas sin conexión", ayuda: "Descarga y actualiza los mapas de la app Mapas." },
  { id: "SCardSvr", grupo: P, nombre: "Tarjeta inteligente", nivel: "opcional", windows: manual, corto: "Lectores de tarjetas con chip", ayuda: "Hace falta si usás un lector de tarjetas o un DNI electrónico." },
  { id: "ScDeviceEnum", grupo: P, nombre: "Detección de lectores de tarjetas", nivel: "opcional", windows: manual, corto: "Reconoce lectores al enchufarlos", ayuda: "Detecta los lectores de tarjetas inteligentes." },
  { id: "SEMgrSvc", grupo: P, nombre: "Pagos y NFC", nivel: "recomendado", windows: manual, corto: "Pagos por NFC", ayuda: "Pagos y elementos seguros por NFC, casi sin uso en PC." },
  { id: "TrkWks", grupo: S, nombre: "Seguimiento de vínculos", nivel: "recomendado", windows: auto, corto: "Sigue accesos directos en la red", ayuda: "Mantiene los vínculos a archivos que se movieron dentro de una red." },
  { id: "CscService", grupo: S, nombre: "Archivos sin conexión", nivel: "recomendado", windows: manual, corto: "Copias de carpetas de red", ayuda: "Guarda copias de archivos de la red para usarlos sin conexión." },
  { id: "AppVClient", grupo: S, nombre: "Apps virtualizadas (App-V)", nivel: "recomendado", windows: apagado, corto: "Programas virtualizados de empresas", ayuda: "Corre aplicaciones virtualizadas de empresas." },
  { id: "AssignedAccessManagerSvc", grupo: S, nombre: "Modo quiosco", nivel: "recomendado", windows: manual, corto: "Una PC con una sola app", ayuda: "El acceso asignado de las PCs de exhibición." },
  { id: "shpamsvc", grupo: S, nombre: "PC compartida", nivel: "recomendado", windows: apagado, corto: "Cuentas de PCs compartidas", ayuda: "Administra cuentas de PCs compartidas en escuelas y empresas." },
  { id: "DialogBlockingService", grupo: S, nombre: "Bloqueo de ventanas", nivel: "recomendado", windows: apagado, corto: "Bloqueo de diálogos", ayuda: "Un servicio de Windows sin uso en una PC de casa." },
  { id: "Wecsvc", grupo: S, nombre: "Recolector de eventos", nivel: "recomendado", windows: manual, corto: "Eventos de otras PCs", ayuda: "Junta eventos de otras PCs de la red." },
  { id: "wisvc", grupo: S, nombre: "Windows Insider", nivel: "recomendado", windows: manual, corto: "Versiones de prueba de Windows", ayuda: "Solo hace falta si participás del programa Insider." },
  { id: "RetailDemo", grupo: S, nombre: "Modo demo de tienda", nivel: "recomendado", windows: manual, corto: "Las PCs de exhibición", ayuda: "El modo de demostración de las tiendas." },
  { id: "PimIndexMaintenanceSvc", grupo: S, nombre: "Datos de contactos", nivel: "recomendado", windows: manual, corto: "Índice de contactos", ayuda: "Indexa los contactos para la búsqueda." },
  { id: "MessagingService", grupo: S, nombre: "Mensajes de texto", nivel: "recomendado", windows: manual, corto: "SMS desde la PC", ayuda: "Mensajes de texto para equipos con módem." },
  { id: "WpnService", grupo: S, nombre: "Notificaciones", nivel: "opcional", windows: auto, corto: "Las notificaciones de Windows", ayuda: "Sin él no llegan las notificaciones de Windows ni de las apps." },
  { id: "WPCMonSvc", grupo: S, nombre: "Control parental", nivel: "opcional", windows: manual, corto: "Controles de Microsoft Family", ayuda: "Hace falta si usás el control parental de Microsoft." },
  { id: "EFS", grupo: S, nombre: "Cifrado de archivos (EFS)", nivel: "opcional", windows: manual, corto: "Archivos cifrados de NTFS", ayuda: "Hace falta si tenés archivos cifrados con EFS." },
  { id: "svsvc", grupo: S, nombre: "Verificador de disco", nivel: "opcional", windows: manual, corto: "Revisa el disco en segundo plano", ayuda: "Verifica el estado de los volúmenes." },
  { id: "DevQueryBroker", grupo: S, nombre: "Búsqueda de dispositivos", nivel: "opcional", windows: manual, corto: "Encuentra dispositivos", ayuda: "Permite a las apps encontrar dispositivos; sin él algunas fallan." },
];

export const NOMBRES_SERVICIOS: readonly string[] = SERVICIOS.map((s) => s.id);

export function servicioPorId(id: string): Servicio | undefined {
  return SERVICIOS.find((s) => s.id === id);
}
