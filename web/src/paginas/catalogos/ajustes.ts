// The thirty Windows tweaks as the pages show them: names, texts, the
// recommendation and the values each switch writes. The backend gets only
// the id and the value.
export type Etiqueta = "reiniciar" | "sesion" | "juego" | "avanzado" | "experimental";
export type Recomendacion = "si" | "depende" | "no" | "neutro";

export interface Interruptor {
  si: string; // written when turned on
  no: string; // written when turned off
  registro: string; // what the state reads back while on
  texto: string;
  textoNo?: string;
}

export interface Ajuste {
  id: string;
  grupo: string;
  nombre: string;
  en: string;
  corto: string;
  etiquetas: readonly Etiqueta[];
  recomendacion: Recomendacion;
  motivo: string;
  descripcion: string;
  aviso?: string;
  opciones?: ReadonlyArray<readonly [string, string]>;
  nativo: boolean;
  interruptor?: Interruptor;
}

export const GRUPOS_AJUSTES = ["Video y pantalla", "Procesador", "Mouse, teclado y audio", "Explorador", "Disco y sistema"] as const;

const s = (si: string, no: string, registro: string, texto: string, textoNo?: string): Interruptor =>
  textoNo === undefined ? { si, no, registro, texto } : { si, no, registro, texto, textoNo };

export const AJUSTES: readonly Ajuste[] = [
  { id: "hags", grupo: "Video y pantalla", nombre: "Programación de GPU por hardware", en: "HAGS", etiquetas: ["reiniciar"], recomendacion: "si", nativo: true, interruptor: s("2", "1", "2", "Activado"),
    corto: "La placa de video organiza sus propias tareas",
    motivo: "Con placas RTX 2000 / RX 5000 o más nuevas. Hace falta para Frame Generation (DLSS 3 y FSR 3).",
    descripcion: "La placa de video administra su memoria y su cola de trabajo sin pasar por el procesador, lo que baja un poco la latencia." },
  { id: "vrr", grupo: "Video y pantalla", nombre: "Frecuencia de actualización variable", en: "Variable Refresh Rate", etiquetas: ["juego"], recomendacion: "si", nativo: false, interruptor: s("1", "0", "1", "Activado (configurado)", "Desactivado (configurado)"),
    corto: "El monitor sigue los FPS del juego",
    motivo: "Con monitores G-Sync o FreeSync: menos cortes de imagen sin el retraso de la sincronización vertical.",
    descripcion: "Deja que Windows use la frecuencia variable también en juegos que no la piden por su cuenta." },
  { id: "fullscreen", grupo: "Video y pantalla", nombre: "Optimizaciones de pantalla completa", en: "Fullscreen Optimizations", etiquetas: ["juego"], recomendacion: "depende", nativo: true, interruptor: s("1", "0", "1", "Optimizaciones desactivadas"),
    corto: "Pantalla completa de verdad para un juego",
    motivo: "Conviene en juegos viejos o con DirectX 9 a 11 que dan tirones en pantalla completa.",
    descripcion: "Apaga, para el juego que elijas, el modo en que Windows trata la pantalla completa como una ventana sin bordes." },
  { id: "mpo", grupo: "Video y pantalla", nombre: "Superposición multiplano (MPO)", en: "Multi-Plane Overlay (MPO)", etiquetas: ["reiniciar"], recomendacion: "depende", nativo: false, interruptor: s("0", "default", "5", "Desactivado"),
    corto: "Evita parpadeos con varios monitores",
    motivo: "Solo si ves parpadeos, pantallas negras o tirones con dos monitores o con el navegador abierto.",
    descripcion: "Apaga la composición por planos del escritorio, que con algunos drivers da parpadeos y tirones." },
  { id: "windowed", grupo: "Video y pantalla", nombre: "Optimizaciones para juegos en ventana", en: "Optimizations for windowed games", etiquetas: ["juego"], recomendacion: "si", nativo: false, interruptor: s("1", "0", "1", "Activado (configurado)"),
    corto: "Menos latencia en ventana sin bordes",
    motivo: "En casi todas las PCs con Windows 11: los juegos en ventana se presentan como en pantalla completa.",
    descripcion: "Windows cambia el modo de presentación de los juegos DirectX 10 y 11 en ventana para bajar la latencia." },
  { id: "tdr", grupo: "Video y pantalla", nombre: "Tiempo de espera de la GPU", en: "Extended GPU Timeout", etiquetas: ["avanzado"], recomendacion: "no", nativo: false, interruptor: s("10", "default", "10", "10 segundos"),
    corto: "Más tiempo antes de reiniciar el driver",
    motivo: "Solo si un programa pesado hace que el driver de video se reinicie solo.",
    descripcion: "Sube de 2 a 10 segundos el tiempo que Windows espera a la placa de video antes de reiniciar su driver.",
    aviso: "Si la placa se cuelga de verdad, la pantalla queda congelada más tiempo." },
  { id: "gamebar", grupo: "Procesador", nombre: "Game Bar con el mando", en: "Xbox Game Bar", etiquetas: [], recomendacion: "neutro", nativo: true, interruptor: s("1", "0", "1", "Acceso del mando activado"),
    corto: "El botón Xbox abre la Game Bar",
    motivo: "A gusto: si no usás la Game Bar, apagarlo evita que se abra sin querer.",
    descripcion: "Decide si el botón central del mando de Xbox abre la Game Bar." },
  { id: "fth", grupo: "Procesador", nombre: "Montón tolerante a fallos (FTH)", en: "Fault Tolerant Heap", etiquetas: ["avanzado", "reiniciar"], recomendacion: "no", nativo: false, interruptor: s("0", "1", "0", "Desactivado"),
    corto: "Windows deja de parchar programas que se cierran",
    motivo: "Solo para diagnosticar un juego que se cierra solo.",
    descripcion: "Apaga el mecanismo con el que Windows aplica arreglos de memoria a los programas que se cerraron varias veces.",
    aviso: "Un programa que se cerraba y Windows mantenía andando puede volver a cerrarse." },
  { id: "foreground", grupo: "Procesador", nombre: "Prioridad del primer plano", en: "Foreground app boost", etiquetas: ["avanzado", "reiniciar"], recomendacion: "no", nativo: false,
    opciones: [["default", "Default"], ["36", "No boost"], ["37", "Double Boost"], ["38", "Triple Boost"], ["22", "Long Quantum"], ["38", "Short Quantum"], ["42", "Variable Quantum"], ["custom", "Custom Value"]],
    corto: "Cuánto tiempo de procesador recibe la ventana activa",
    motivo: "El valor de Windows ya favorece al juego; cambiarlo rara vez se nota.",
    descripcion: "Cambia el reparto de tiempo del procesador entre el programa en primer plano y los de fondo (Win32PrioritySeparation).",
    aviso: "Un valor malo puede hacer que todo vaya más lento." },
  { id: "gamemode", grupo: "Procesador", nombre: "Modo de juego", en: "Windows Game Mode", etiquetas: [], recomendacion: "si", nativo: true, interruptor: s("1", "0", "1", "Activado"),
    corto: "Windows le da prioridad al juego",
    motivo: "Siempre: frena las actualizaciones y las tareas de fondo mientras jugás.",
    descripcion: "Con el Modo de juego, Windows deja los recursos para el juego y no instala actualizaciones mientras jugás." },
  { id: "timer", grupo: "Procesador", nombre: "Resolución del temporizador", en: "Configure Timer Resolution", etiquetas: ["experimental"], recomendacion: "no", nativo: true,
    corto: "Pide un reloj de 1 ms mientras la app está abierta",
    motivo: "Los juegos actuales ya lo piden solos; solo sirve en algunos juegos viejos.",
    descripcion: "Mientras la app está abierta, le pide a Windows que su reloj interno avance cada 1 ms.",
    aviso: "Gasta un poco más de batería en notebooks." },
  { id: "paging", grupo: "Procesador", nombre: "Kernel siempre en RAM", en: "Kernel Paging Executive", etiquetas: ["reiniciar"], recomendacion: "no", nativo: false, interruptor: s("1", "0", "1", "Kernel en RAM"),
    corto: "El núcleo de Windows no va al disco",
    motivo: "Con mucha RAM puede ayudar un poco; con poca, empeora.",
    descripcion: "Impide que Windows mande al archivo de paginación partes de su núcleo y de los drivers." },
  { id: "standby", grupo: "Procesador", nombre: "Desactivar Modern Standby", en: "Modern Standby Fix", etiquetas: ["experimental", "reiniciar"], recomendacion: "no", nativo: false, interruptor: s("0", "default", "0", "Desactivado", "Otro valor"),
    corto: "Suspensión clásica en lugar de la moderna",
    motivo: "Solo en notebooks que gastan batería o se calientan suspendidas.",
    descripcion: "Vuelve a la suspensión S3 en equipos que la soportan, en lugar de la suspensión conectada.",
    aviso: "En algunos equipos la suspensión deja de funcionar." },
  { id: "mouse", grupo: "Mouse, teclado y audio", nombre: "Aceleración del mouse", en: "Mouse Acceleration", etiquetas: [], recomendacion: "si", nativo: true, interruptor: s("0", "1", "0", "Aceleración desactivada"),
    corto: "El puntero se mueve siempre lo mismo",
    motivo: "Siempre para jugar: la puntería depende solo de cuánto movés el mouse.",
    descripcion: "Apaga \"Mejorar precisión del puntero\", que cambia la distancia según la velocidad del movimiento." },
  { id: "menus", grupo: "Mouse, teclado y audio", nombre: "Menús rápidos", en: "Snappy Menus", etiquetas: ["sesion"], recomendacion: "neutro", nativo: false, interruptor: s("100", "400", "100", "Menús rápidos"),
    corto: "Los menús se abren sin esperar",
    motivo: "A gusto: baja la espera al pasar el mouse por un menú.",
    descripcion: "Baja de 400 a 100 ms la espera antes de abrir un submenú." },
  { id: "throttling", grupo: "Mouse, teclado y audio", nombre: "Agrupación de eventos del mouse", en: "Mouse Throttling", etiquetas: ["experimental", "reiniciar"], recomendacion: "no", nativo: false, interruptor: s("1", "0", "1", "Throttling habilitado", "Throttling desactivado"),
    corto: "Cómo agrupa Windows los movimientos del mouse",
    motivo: "Solo para probar con mouse de muchos Hz si notás diferencia.",
    descripcion: "Cambia el agrupamiento de los eventos del mouse cuando la ventana activa no los pide en crudo." },
  { id: "ctfmon", grupo: "Mouse, teclado y audio", nombre: "Entrada de texto (ctfmon)", en: "Text Input Service (ctfmon)", etiquetas: ["experimental", "sesion"], recomendacion: "no", nativo: false, interruptor: s("0", "1", "0", "Entrada permitida (config.)", "Desactivación solicitada"),
    corto: "El servicio de teclado táctil y escritura",
    motivo: "Casi nunca: sin él fallan la búsqueda y algunos campos de texto.",
    descripcion: "Controla si Windows arranca el servicio de entrada de texto que usan el teclado táctil y los métodos de escritura.",
    aviso: "Si lo apagás, el menú Inicio y la búsqueda pueden dejar de aceptar texto." },
  { id: "audio", grupo: "Mouse, teclado y audio", nombre: "Mejoras de audio", en: "Audio Enhancements", etiquetas: [], recomendacion: "depende", nativo: false, interruptor: s("0", "1", "0", "Mejoras habilitadas", "Mejoras desactivadas"),
    corto: "Los efectos de sonido de cada dispositivo",
    motivo: "Apagalas si el sonido se escucha raro o llega con retraso.",
    descripcion: "Los efectos de Windows y del fabricante (ecualizador, sonido envolvente) de un dispositivo de audio." },
  { id: "sticky", grupo: "Mouse, teclado y audio", nombre: "Atajo de Teclas especiales", en: "Sticky Keys shortcut", etiquetas: [], recomendacion: "si", nativo: true, interruptor: s("0", "1", "0", "Atajo desactivado"),
    corto: "Apretar Shift cinco veces no hace nada",
    motivo: "Siempre para jugar: evita que el aviso te saque del juego.",
    descripcion: "Apaga el atajo que activa las Teclas especiales al apretar Shift cinco veces seguidas." },
  { id: "legacy", grupo: "Explorador", nombre: "Menú contextual clásico", en: "Legacy context menu", etiquetas: ["sesion"], recomendacion: "neutro", nativo: false, interruptor: s("1", "default", "", "Menú clásico"),
    corto: "El clic derecho de Windows 10 en Windows 11",
    motivo: "A gusto: muestra todas las opciones sin \"Mostrar más opciones\".",
    descripcion: "Vuelve al menú contextual completo del Explorador." },
  { id: "thispc", grupo: "Explorador", nombre: "Explorador en Este equipo", en: "Open Explorer to This PC", etiquetas: [], recomendacion: "neutro", nativo: false, interruptor: s("1", "2", "1", "Este equipo"),
    corto: "El Explorador abre en tus discos",
    motivo: "A gusto.",
    descripcion: "El Explorador abre en Este equipo en lugar de Inicio." },
  { id: "longpaths", grupo: "Explorador", nombre: "Rutas de archivo largas", en: "Long File Paths", etiquetas: [], recomendacion: "neutro", nativo: false, interruptor: s("1", "0", "1", "Habilitado"),
    corto: "Permite rutas de más de 260 caracteres",
    motivo: "Útil si instalás mods o programas con carpetas muy anidadas.",
    descripcion: "Habilita las rutas largas de archivo para los programas que las soportan." },
  { id: "desktop", grupo: "Explorador", nombre: "Accesos en el clic derecho del escritorio", en: "Safe mode and power plans in the desktop menu", etiquetas: [], recomendacion: "neutro", nativo: false, interruptor: s("1", "default", "Inicio avanzado (Ombrevale)", "Accesos agregados"),
    corto: "Modo seguro y planes de energía a mano",
    motivo: "A gusto.",
    descripcion: "Agrega al clic derecho del escritorio el inicio avanzado y el cambio de plan de energía." },
  { id: "indexing", grupo: "Disco y sistema", nombre: "Indexación de búsqueda", en: "Search indexing", etiquetas: [], recomendacion: "depende", nativo: true, interruptor: s("0", "1", "0", "Indexación desactivada"),
    corto: "Windows deja de catalogar tus archivos",
    motivo: "En PCs con disco rígido o poca RAM; con SSD casi no se nota.",
    descripcion: "Apaga el servicio Windows Search, que lee los archivos en segundo plano para que la búsqueda sea instantánea.",
    aviso: "La búsqueda de archivos va a tardar más." },
  { id: "lastaccess", grupo: "Disco y sistema", nombre: "Fecha de último acceso (NTFS)", en: "NTFS Last access updates", etiquetas: ["reiniciar"], recomendacion: "neutro", nativo: false, interruptor: s("1", "0", "1", "Actualizaciones desactivadas"),
    corto: "Menos escrituras al leer archivos",
    motivo: "Ayuda un poco en discos rígidos.",
    descripcion: "NTFS deja de anotar la fecha de último acceso cada vez que se lee un archivo." },
  { id: "maintenance", grupo: "Disco y sistema", nombre: "Mantenimiento automático", en: "Automatic Maintenance", etiquetas: [], recomendacion: "no", nativo: false, interruptor: s("1", "0", "1", "Mantenimiento desactivado"),
    corto: "Windows no hace tareas de mantenimiento solas",
    motivo: "Casi nunca: el mantenimiento desfragmenta y revisa el disco.",
    descripcion: "Apaga el mantenimiento automático que Windows corre cuando la PC está quieta." },
  { id: "bsod", grupo: "Disco y sistema", nombre: "Reinicio tras pantalla azul", en: "Auto-Reboot after BSOD", etiquetas: [], recomendacion: "neutro", nativo: false, interruptor: s("0", "1", "0", "Reinicio desactivado"),
    corto: "La pantalla azul queda a la vista",
    motivo: "Útil para leer el código de error de una pantalla azul.",
    descripcion: "Después de una pantalla azul, Windows espera en lugar de reiniciar solo." },
  { id: "sleep", grupo: "Disco y sistema", nombre: "Hibernación y suspensión", en: "Hibernation y Sleep", etiquetas: [], recomendacion: "depende", nativo: false, interruptor: s("1", "0", "1", "Perfil habilitado", "Perfil desactivado"),
    corto: "Apaga la hibernación y el inicio rápido",
    motivo: "En PCs de escritorio: libera espacio y evita arranques raros.",
    descripcion: "Apaga la hibernación (y con ella el inicio rápido) y libera el archivo hiberfil.sys." },
  { id: "sysmain", grupo: "Disco y sistema", nombre: "SysMain", en: "SysMain", etiquetas: [], recomendacion: "depende", nativo: true, interruptor: s("0", "1", "0", "Servicio desactivado"),
    corto: "Windows deja de precargar programas",
    motivo: "En PCs con SSD y tirones al abrir juegos.",
    descripcion: "Apaga el servicio que carga en la RAM los programas que más usás antes de que los abras." },
  { id: "compression", grupo: "Disco y sistema", nombre: "Compresión de memoria", en: "Memory Compression", etiquetas: ["reiniciar"], recomendacion: "no", nativo: false, interruptor: s("1", "0", "1", "Compresión activada"),
    corto: "Windows comprime la RAM que no usa",
    motivo: "Dejala como viene: con poca RAM evita que se use el disco.",
    descripcion: "La compresión de memoria guarda comprimidas en la RAM las páginas que se usan poco." },
];

export const TEXTO_ETIQUETA: Readonly<Record<Etiqueta, string>> = {
  reiniciar: "Requiere reiniciar",
  sesion: "Requiere cerrar sesión",
  juego: "Reabrí el juego",
  avanzado: "Avanzado",
  experimental: "Experimental",
};

export const TEXTO_RECOMENDACION: Readonly<Record<Recomendacion, string | null>> = {
  si: "Recomendado",
  depende: "Depende",
  no: "No recomendado",
  neutro: null,
};

export function ajustePorId(id: string): Ajuste | undefined {
  return AJUSTES.find((a) => a.id === id);
}

// The recommended set: recommended, with switch values, but not the per-game one.
export const RECOMENDADOS = AJUSTES.filter((a) => a.recomendacion === "si" && a.interruptor && a.id !== "fullscreen");
