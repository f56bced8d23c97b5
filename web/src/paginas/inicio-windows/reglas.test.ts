import { describe, expect, it } from "vitest";
import { colorAnillo, juzgar, ordenar, sePuedeSacar, type EntradaInicio } from "./reglas";

function entrada(o: Partial<EntradaInicio>): EntradaInicio {
  return {
    id: o.nombre ?? "x",
    nombre: "",
    exe: "C:\\Programas\\x.exe",
    fabricante: "",
    descripcion: "",
    origen: "Registro (tu usuario)",
    tipo: "reg",
    ambito: "HKCU",
    clave: o.nombre ?? "x",
    activo: true,
    existe: true,
    microsoft: false,
    propio: false,
    bloqueado: false,
    ...o,
  };
}

// entry → verdict, impact (null: no verdict), and whether it is removable.
const CASOS: [string, Partial<EntradaInicio>, string | null, string | null, boolean][] = [
  ["Seguridad de Windows", { nombre: "SecurityHealth", exe: "C:\\Windows\\System32\\SecurityHealthSystray.exe" }, "dejar", "bajo", false],
  ["Vanguard", { nombre: "Riot Vanguard", exe: "C:\\Program Files\\Riot Vanguard\\vgtray.exe" }, "dejar", "bajo", false],
  ["vgc como palabra", { nombre: "vgc", exe: "" , existe: true }, "dejar", "bajo", false],
  ["FACEIT", { nombre: "FACEIT AC" }, "depende", "medio", false],
  ["audio Realtek", { nombre: "RtkAudUService" }, "dejar", "bajo", false],
  ["touchpad", { nombre: "SynTPEnh", fabricante: "Synaptics Incorporated" }, "dejar", "bajo", false],
  ["Bitwarden", { nombre: "Bitwarden" }, "depende", "bajo", false],
  ["Dashlane", { nombre: "Dashlane" }, "depende", "bajo", false],
  ["la propia app", { nombre: "Ombrevale Lumo", propio: true }, "dejar", "bajo", false],
  ["G HUB por su descripción", { nombre: "lghub", descripcion: "Logitech G HUB" }, "depende", "medio", false],
  ["Razer", { nombre: "Razer Synapse 3" }, "depende", "alto", false],
  ["iCUE", { nombre: "iCUE", fabricante: "Corsair Memory, Inc." }, "depende", "alto", false],
  ["SteelSeries", { nombre: "SteelSeriesGG" }, "depende", "medio", false],
  ["INZONE", { nombre: "INZONE Hub" }, "depende", "bajo", false],
  ["NGENUITY", { nombre: "NGENUITY" }, "depende", "medio", false],
  ["Wootility", { nombre: "Wootility", fabricante: "Wooting" }, "depende", "bajo", false],
  ["Armoury Crate", { nombre: "ArmouryCrate" }, "sacar", "alto", true],
  ["ASRock", { nombre: "A-Tuning" }, "sacar", "medio", true],
  ["MSI Center", { nombre: "MSI Center" }, "sacar", "alto", true],
  ["RGB Fusion", { nombre: "RGBFusion" }, "sacar", "medio", true],
  ["Afterburner", { nombre: "MSIAfterburner" }, "depende", "bajo", false],
  ["RTSS", { nombre: "RTSS" }, "depende", "bajo", false],
  ["NVIDIA Broadcast antes que la app de NVIDIA", { nombre: "NVIDIA Broadcast" }, "depende", "medio", false],
  ["GeForce Experience", { nombre: "NvBackend" }, "depende", "medio", false],
  ["Radeon", { nombre: "AMD Software" }, "depende", "medio", false],
  ["Discord", { nombre: "Discord", exe: "C:\\Users\\ana\\AppData\\Local\\Discord\\Update.exe" }, "sacar", "alto", true],
  ["Steam", { nombre: "Steam" }, "sacar", "alto", true],
  ["SteamVR no es Steam y no coincide con nada más", { nombre: "SteamVR", exe: "C:\\VR\\vrmonitor.exe" }, null, null, false],
  ["Epic", { nombre: "EpicGamesLauncher" }, "sacar", "alto", true],
  ["Battle.net", { nombre: "Battle.net" }, "sacar", "medio", true],
  ["EA", { nombre: "EADesktop" }, "sacar", "alto", true],
  ["Origin como palabra", { nombre: "Origin" }, "sacar", "alto", true],
  ["Ubisoft", { nombre: "Ubisoft Connect" }, "sacar", "medio", true],
  ["Riot Client", { nombre: "Riot Client" }, "sacar", "medio", true],
  ["GOG", { nombre: "GOG Galaxy" }, "sacar", "medio", true],
  ["Xbox", { nombre: "GamingApp" }, "sacar", "medio", true],
  ["Overwolf", { nombre: "Overwolf" }, "sacar", "medio", true],
  ["Spotify", { nombre: "Spotify" }, "sacar", "medio", true],
  ["OneDrive", { nombre: "OneDrive" }, "depende", "alto", false],
  ["Google Drive", { nombre: "GoogleDriveFS", descripcion: "Google Drive" }, "depende", "medio", false],
  ["Teams como palabra", { nombre: "Microsoft Teams" }, "sacar", "alto", true],
  ["WhatsApp", { nombre: "WhatsApp" }, "sacar", "medio", true],
  ["Edge al iniciar", { nombre: "MicrosoftEdgeAutoLaunch_0123" }, "sacar", "alto", true],
  ["Copilot", { nombre: "Copilot" }, "sacar", "medio", true],
  ["ChatGPT", { nombre: "ChatGPT" }, "sacar", "medio", true],
  ["Java", { nombre: "SunJavaUpdateSched", exe: "C:\\Java\\jusched.exe" }, "sacar", "bajo", true],
  ["Adobe", { nombre: "Adobe Creative Cloud" }, "sacar", "alto", true],
  ["CCleaner", { nombre: "CCleaner Monitoring" }, "sacar", "medio", true],
  ["qBittorrent", { nombre: "qBittorrent" }, "sacar", "medio", true],
  ["ShareX", { nombre: "ShareX" }, "depende", "bajo", false],
  ["Wallpaper Engine", { nombre: "Wallpaper Engine" }, "depende", "medio", false],
  ["OBS como palabra", { nombre: "obs64" }, "sacar", "medio", true],
  ["jobs no es OBS", { nombre: "jobs", exe: "C:\\x\\jobs.exe" }, null, null, false],
  ["AnyDesk", { nombre: "AnyDesk" }, "depende", "bajo", false],
  ["iTunes", { nombre: "iTunesHelper" }, "sacar", "bajo", true],
  ["Crosshair X", { nombre: "Crosshair X" }, "depende", "bajo", false],
  ["termina en updater", { nombre: "Contoso Updater" }, "sacar", "bajo", true],
  ["actualizador en castellano", { nombre: "Actualizador de Contoso" }, "sacar", "bajo", true],
  ["sin coincidencia", { nombre: "Contoso Helper" }, null, null, false],
  ["tarea de Windows sin regla", { nombre: "Limpieza de disco", microsoft: true, tipo: "tarea" }, "dejar", "bajo", false],
  // Windows' own entries under the catch-all rule stay Windows' own.
  ["tarea de Windows Update", { nombre: "Scheduled Start", descripcion: "Windows Update", microsoft: true, tipo: "tarea" }, "dejar", "bajo", false],
  ["tarea de Windows con updater en el programa", { nombre: "UpdateOrchestrator", exe: "C:\\Windows\\System32\\usoclient.exe", microsoft: true, tipo: "tarea" }, "dejar", "bajo", false],
  // A named rule still applies to a Microsoft entry (OneDrive is Microsoft's).
  ["OneDrive de Microsoft", { nombre: "OneDrive Standalone Update Task", microsoft: true, tipo: "tarea" }, "depende", "alto", false],
  ["Edge de Microsoft", { nombre: "MicrosoftEdgeUpdateTaskMachineUA", exe: "C:\\Edge\\msedgeupdate.exe", microsoft: true, tipo: "tarea" }, "sacar", "alto", true],
  ["programa desinstalado", { nombre: "Discord", existe: false }, "sacar", "bajo", true],
  ["programa de Windows que no está", { nombre: "Algo", existe: false, microsoft: true }, "dejar", "bajo", false],
  ["apagado no se saca", { nombre: "Steam", activo: false }, "sacar", "alto", false],
  ["bloqueado no se saca", { nombre: "Spotify", tipo: "appx", bloqueado: true }, "sacar", "medio", false],
  ["propio que coincide con updater no se saca", { nombre: "Ombrevale updater", propio: true }, "dejar", "bajo", false],
];

describe("reglas del inicio", () => {
  it.each(CASOS)("%s", (_, o, veredicto, impacto, sacable) => {
    const e = entrada(o);
    const j = juzgar(e);
    expect(j?.veredicto ?? null).toBe(veredicto);
    expect(j?.impacto ?? null).toBe(impacto);
    if (j) expect(j.motivo.length).toBeGreaterThan(10);
    expect(sePuedeSacar(e, j)).toBe(sacable);
  });
});

it("ordena: primero lo que arranca, después por impacto (sin veredicto cuenta como bajo), después por nombre", () => {
  const filas = [
    entrada({ nombre: "Zeta", activo: false }),
    entrada({ nombre: "Contoso Helper" }),
    entrada({ nombre: "Spotify" }),
    entrada({ nombre: "Discord" }),
    entrada({ nombre: "Adobe" }),
    entrada({ nombre: "Alfa Helper" }),
  ].map((e) => ({ e, j: juzgar(e) }));
  expect(ordenar(filas).map((f) => f.e.nombre)).toEqual(["Adobe", "Discord", "Spotify", "Alfa Helper", "Contoso Helper", "Zeta"]);
});

it.each([
  [0, "verde"],
  [1, "dorado"],
  [5, "dorado"],
  [6, "rojo"],
])("anillo con %i para sacar: %s", (n, c) => expect(colorAnillo(n)).toBe(c));
