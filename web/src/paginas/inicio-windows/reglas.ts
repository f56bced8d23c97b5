// What starts with Windows, judged: a table of known programs, each with a
// verdict (remove it, leave it, it depends), how much it weighs on start-up
// and why. The first rule that matches wins.

export type Veredicto = "sacar" | "dejar" | "depende";
export type Impacto = "alto" | "medio" | "bajo";

export interface Juicio {
  veredicto: Veredicto;
  impacto: Impacto;
  motivo: string;
}

// One entry of `inicio_listar`, as far as the page reads it.
export interface EntradaInicio {
  id: string;
  nombre: string;
  exe: string;
  fabricante: string;
  descripcion: string;
  origen: string;
  tipo: string;
  ambito: string;
  clave: string;
  activo: boolean;
  existe: boolean;
  microsoft: boolean;
  propio: boolean;
  bloqueado?: boolean;
  icono?: string | null;
}

interface Regla extends Juicio {
  patron: RegExp;
  // A catch-all rule that must not judge Windows' own entries: their names
  // are full of "update" and none of them is safe to switch off.
  noParaWindows?: boolean;
}

const r = (patron: RegExp, veredicto: Veredicto, impacto: Impacto, motivo: string, noParaWindows = false): Regla => ({
  patron,
  veredicto,
  impacto,
  motivo,
  noParaWindows,
});

export const REGLAS: readonly Regla[] = [
  r(/securityhealth|windows security|windowsdefender/i, "dejar", "bajo", "Seguridad de Windows: es el antivirus, dejalo prendido."),
  r(/vanguard|vgtray|vgc\b/i, "dejar", "bajo", "Antitrampas de Riot: sin él no podés jugar Valorant ni LoL."),
  r(/faceit/i, "depende", "medio", "Antitrampas de FACEIT: si jugás en FACEIT, dejalo; si no, sacalo."),
  r(/realtek|rtkaud|rthdvcpl|audio ?console|waves ?maxx|nahimic|sonic studio|dolby/i, "dejar", "bajo", "Controla el audio de tu PC: sin él pueden dejar de andar los auriculares o los efectos de sonido."),
  r(/synaptics|elan ?(smart)?pad|precision ?touchpad|syntp/i, "dejar", "bajo", "Driver del touchpad: sin él pueden dejar de andar los gestos."),
  r(/keepass|bitwarden|1password|nordpass|dashlane/i, "depende", "bajo", "Gestor de contraseñas: si lo usás todo el día dejalo; si no, se abre cuando lo necesitás."),
  r(/ombrevale/i, "dejar", "bajo", "Ombrevale Lumo: hace falta para el Modo Competitivo automático, el Guardián y las horas de juego."),
  r(/lghub|logitech g ?hub/i, "depende", "medio", "Logitech G HUB: guarda el DPI y las luces del mouse y el teclado. Si usás perfiles guardados en el mouse, podés sacarlo."),
  r(/razer|synapse/i, "depende", "alto", "Razer Synapse: pesa bastante. Si tus periféricos guardan la configuración en su memoria, sacalo."),
  r(/icue|corsair/i, "depende", "alto", "Corsair iCUE: pesa bastante. Hace falta para las luces y los ventiladores; si no los cambiás, sacalo."),
  r(/steelseries/i, "depende", "medio", "SteelSeries GG: configura tus periféricos. Si no usás sus funciones, sacalo."),
  r(/inzone/i, "depende", "bajo", "Sony INZONE Hub: configura tus auriculares o monitor INZONE."),
  r(/hyperx|ngenuity/i, "depende", "medio", "HyperX NGENUITY: configura tus periféricos HyperX; si no cambiás nada, sacalo."),
  r(/wooting/i, "depende", "bajo", "Wootility: el teclado guarda su configuración, así que casi nunca hace falta al prender."),
  r(/armoury ?crate|asus ?(framework|optimization)|rog ?live/i, "sacar", "alto", "Armoury Crate: muy pesado y casi nunca hace falta que arranque solo."),
  r(/a-?tuning|asrock/i, "sacar", "medio", "Programa de la placa ASRock: no hace falta que arranque solo."),
  r(/msi ?center|dragon ?center|mystic ?light/i, "sacar", "alto", "MSI Center: muy pesado y casi nunca hace falta que arranque solo."),
  r(/gigabyte|aorus|rgb ?fusion/i, "sacar", "medio", "Programa de la placa Gigabyte: no hace falta que arranque solo."),
  r(/afterburner/i, "depende", "bajo", "MSI Afterburner: si tenés un overclock o una curva de ventiladores, dejalo; si no, sacalo."),
  r(/rtss|rivatuner/i, "depende", "bajo", "RivaTuner: hace falta si usás su límite de FPS o su overlay."),
  r(/nvidia ?broadcast/i, "depende", "medio", "NVIDIA Broadcast: dejalo si lo usás para el micrófono o la cámara."),
  r(/nvidia ?app|geforce ?experience|nvcontainer|nvbackend|shadowplay/i, "depende", "medio", "App de NVIDIA: hace falta para grabar clips y el overlay; los drivers andan igual sin ella."),
  r(/radeon|amd ?software|cncmd/i, "depende", "medio", "Software de AMD: hace falta para grabar y el overlay; el driver anda igual sin él."),
  r(/discord/i, "sacar", "alto", "Discord: se abre en segundos cuando lo necesitás."),
  r(/steam(?!vr)/i, "sacar", "alto", "Steam: se abre solo cuando abrís un juego."),
  r(/epic ?games|epicgameslauncher/i, "sacar", "alto", "Epic Games: se abre solo cuando abrís un juego."),
  r(/battle\.?net|blizzard/i, "sacar", "medio", "Battle.net: abrilo cuando vayas a jugar."),
  r(/ea ?desktop|eadesktop|origin\b/i, "sacar", "alto", "EA app: pesada y no hace falta hasta que jugás."),
  r(/ubisoft|uplay|upc\.exe/i, "sacar", "medio", "Ubisoft Connect: se abre solo cuando abrís un juego."),
  r(/riot ?client|riotclientservices/i, "sacar", "medio", "Cliente de Riot: abrilo cuando vayas a jugar."),
  r(/gog ?galaxy/i, "sacar", "medio", "GOG Galaxy: abrilo cuando vayas a jugar."),
  r(/xbox|gamingapp/i, "sacar", "medio", "App de Xbox: no hace falta que arranque sola."),
  r(/lunar ?client|badlion|feather ?client|curseforge|overwolf|medal|outplayed/i, "sacar", "medio", "Cliente o grabador para juegos: abrilo cuando lo vayas a usar."),
  r(/spotify/i, "sacar", "medio", "Spotify: se abre en un segundo cuando querés música."),
  r(/onedrive/i, "depende", "alto", "OneDrive: si guardás archivos en la nube, dejalo; si no, sacalo."),
  r(/dropbox|google ?drive|googledrivesync|mega ?sync|icloud/i, "depende", "medio", "Sincroniza archivos con la nube: dejalo si lo usás todos los días."),
  r(/\bteams\b|ms-teams|skype|\bzoom\b|slack/i, "sacar", "alto", "Programa de reuniones: abrilo cuando tengas una."),
  r(/whatsapp|telegram|messenger/i, "sacar", "medio", "Mensajería: la abrís cuando la necesitás."),
  r(/edge.*autolaunch|msedge|chrome|brave|opera|firefox|vivaldi/i, "sacar", "alto", "Navegador: no hace falta que quede abierto en segundo plano."),
  r(/copilot|cortana/i, "sacar", "medio", "Asistente de Windows: no hace falta que arranque solo."),
  r(/chatgpt|claude|perplexity/i, "sacar", "medio", "App de inteligencia artificial: abrila cuando la uses."),
  r(/jusched|java ?update/i, "sacar", "bajo", "Busca actualizaciones de Java: no hace falta al prender."),
  r(/adobe|creative ?cloud|acrobat|adobegcinvoker|ccxprocess/i, "sacar", "alto", "Adobe: varios procesos pesados que no hacen falta hasta que abrís un programa de Adobe."),
  r(/ccleaner|iobit|advanced ?systemcare|driver ?booster|avast ?cleanup|wise ?care/i, "sacar", "medio", "Programa de limpieza: no hace falta que quede vigilando la PC."),
  r(/utorrent|bittorrent|qbittorrent/i, "sacar", "medio", "Torrent: usa internet en segundo plano. Abrilo cuando descargues algo."),
  r(/lightshot|greenshot|sharex|gyazo/i, "depende", "bajo", "Capturas de pantalla: si usás su tecla rápida, dejalo."),
  r(/wallpaper ?engine|lively/i, "depende", "medio", "Fondos animados: usan GPU mientras jugás. Si no te importa el fondo, sacalo."),
  r(/\bobs(64)?\b|streamlabs/i, "sacar", "medio", "Programa para transmitir: abrilo cuando vayas a transmitir."),
  r(/anydesk|teamviewer|parsec|rustdesk/i, "depende", "bajo", "Escritorio remoto: dejalo solo si te conectás a esta PC desde otra."),
  r(/itunes|ipod|apple ?mobile/i, "sacar", "bajo", "Ayudante de iTunes: solo hace falta cuando conectás un iPhone."),
  r(/crosshair ?x|prosight/i, "depende", "bajo", "Mira superpuesta: dejala si la usás en todos los juegos."),
  r(/update|updater|actualiza/i, "sacar", "bajo", "Busca actualizaciones: el programa se actualiza igual cuando lo abrís.", true),
];

export const SIN_PROGRAMA: Juicio = {
  veredicto: "sacar",
  impacto: "bajo",
  motivo: "El programa ya no está en la PC: esta entrada quedó de una desinstalación y no hace nada.",
};

export const TAREA_WINDOWS: Juicio = { veredicto: "dejar", impacto: "bajo", motivo: "Tarea de Windows: mejor no tocarla." };

export function juzgar(e: Pick<EntradaInicio, "nombre" | "exe" | "fabricante" | "descripcion" | "existe" | "microsoft">): Juicio | null {
  if (!e.existe && !e.microsoft) return SIN_PROGRAMA;
  const texto = [e.nombre, e.exe, e.fabricante, e.descripcion].join(" ");
  for (const regla of REGLAS) {
    if (regla.noParaWindows && e.microsoft) continue;
    if (regla.patron.test(texto)) return { veredicto: regla.veredicto, impacto: regla.impacto, motivo: regla.motivo };
  }
  return e.microsoft ? TAREA_WINDOWS : null;
}

export const ETIQUETA_VEREDICTO: Record<Veredicto, string> = { sacar: "Se puede sacar", dejar: "Dejalo", depende: "Depende" };
export const ETIQUETA_IMPACTO: Record<Impacto, string> = { alto: "Impacto alto", medio: "Impacto medio", bajo: "Impacto bajo" };

// Entries that "Sacar lo recomendado" switches off.
export function sePuedeSacar(e: EntradaInicio, j: Juicio | null): boolean {
  return e.activo && j?.veredicto === "sacar" && !e.propio && !e.bloqueado;
}

const PESO: Record<Impacto, number> = { alto: 0, medio: 1, bajo: 2 };

// Starting entries first, then by impact (none counts as low), then by name.
export function ordenar<T extends { e: EntradaInicio; j: Juicio | null }>(lista: readonly T[]): T[] {
  return [...lista].sort(
    (a, b) =>
      Number(b.e.activo) - Number(a.e.activo) ||
      PESO[a.j?.impacto ?? "bajo"] - PESO[b.j?.impacto ?? "bajo"] ||
      a.e.nombre.localeCompare(b.e.nombre, "es"),
  );
}

export type ColorAnillo = "rojo" | "dorado" | "verde";
export function colorAnillo(sacables: number): ColorAnillo {
  return sacables > 5 ? "rojo" : sacables >= 1 ? "dorado" : "verde";
}
