// The download catalogue: programs that winget installs by package id, and a
// few that only their vendor's page offers.
export interface Programa {
  nombre: string;
  texto: string;
  dominio: string;
  winget?: string;
  web?: string;
  registro?: RegExp;
}

export interface Categoria {
  nombre: string;
  programas: Programa[];
}

const w = (nombre: string, winget: string, dominio: string, texto: string, registro?: RegExp): Programa => ({ nombre, winget, dominio, texto, registro });
const p = (nombre: string, web: string, dominio: string, texto: string, registro?: RegExp): Programa => ({ nombre, web, dominio, texto, registro });

export const CATALOGO: readonly Categoria[] = [
  {
    nombre: "Navegadores",
    programas: [
      w("Brave", "Brave.Brave", "brave.com", "Navegador rápido que bloquea publicidad y rastreadores."),
      w("Google Chrome", "Google.Chrome", "google.com", "El navegador de Google."),
      w("Firefox", "Mozilla.Firefox", "mozilla.org", "Navegador libre de Mozilla.", /^Mozilla Firefox/),
      w("LibreWolf", "LibreWolf.LibreWolf", "librewolf.net", "Firefox con la privacidad al máximo."),
      w("Waterfox", "Waterfox.Waterfox", "waterfox.net", "Navegador basado en Firefox, liviano."),
      w("Mullvad Browser", "MullvadVPN.MullvadBrowser", "mullvad.net", "Navegador pensado para no dejar huellas."),
      w("Vivaldi", "Vivaldi.Vivaldi", "vivaldi.com", "Navegador con todo configurable."),
      w("Thorium", "Alex313031.Thorium", "thorium.rocks", "Chromium compilado para ir más rápido."),
      w("Helium", "ImputNet.Helium", "helium.computer", "Navegador liviano basado en Chromium, sin extras."),
    ],
  },
  {
    nombre: "Drivers",
    programas: [
      p("NVIDIA App", "https://www.nvidia.com/es-la/software/nvidia-app/", "nvidia.com", "Drivers, grabación y ajustes de tu placa NVIDIA."),
      p("Drivers NVIDIA", "https://www.nvidia.com/es-la/drivers/", "nvidia.com", "El driver de video solo, para instalar a mano.", /^NVIDIA (Graphics Driver|Controlador de gr)/),
      p("AMD Adrenalin", "https://www.amd.com/es/support/download/drivers.html", "amd.com", "Drivers y ajustes de tu placa Radeon.", /^AMD Software/),
      p("Chipset AMD", "https://www.amd.com/es/support/download/drivers.html", "amd.com", "Drivers del chipset para placas madre AMD.", /^AMD Chipset Software/),
      w("Intel Driver & Support Assistant", "Intel.IntelDriverAndSupportAssistant", "intel.com", "Busca y actualiza los drivers de Intel."),
      w("Driver Booster", "IObit.DriverBooster", "iobit.com", "Actualiza drivers de todo tipo en un clic."),
    ],
  },
  {
    nombre: "Herramientas de drivers",
    programas: [
      w("Display Driver Uninstaller", "Wagnardsoft.DisplayDriverUninstaller", "wagnardsoft.com", "Borra el driver de video por completo antes de reinstalarlo."),
      w("NVCleanstall", "TechPowerUp.NVCleanstall", "techpowerup.com", "Instala el driver de NVIDIA sin lo que no usás."),
      w("NVIDIA Profile Inspector", "Orbmu2k.nvidiaProfileInspector", "github.com", "Ajustes ocultos del driver de NVIDIA por juego."),
      p("Radeon Software Slimmer", "https://github.com/GSDragoon/RadeonSoftwareSlimmer/releases", "github.com", "Saca lo que sobra del software de AMD."),
      w("Custom Resolution Utility", "ToastyX.CustomResolutionUtility", "monitortests.com", "Resoluciones y frecuencias a medida para tu monitor."),
    ],
  },
  {
    nombre: "Gráficos y overlays",
    programas: [
      w("MSI Afterburner", "Guru3D.Afterburner", "msi.com", "Overclock, ventiladores y monitoreo de la placa de video."),
      w("RivaTuner Statistics Server", "Guru3D.RTSS", "guru3d.com", "Límite de FPS preciso y overlay de datos."),
      w("MSI Kombustor", "MSI.Kombustor.4", "msi.com", "Prueba de estrés para la placa de video."),
      w("Special K", "SpecialK.SpecialK", "special-k.info", "Arreglos y mejoras para juegos de PC."),
      w("ReShade", "Reshade.Setup", "reshade.me", "Filtros y efectos de imagen para tus juegos."),
      w("DLSS Swapper", "beeradmoore.dlss-swapper", "github.com", "Cambiá la versión de DLSS de cada juego."),
    ],
  },
  {
    nombre: "Monitoreo y pruebas",
    programas: [
      w("HWiNFO", "REALiX.HWiNFO", "hwinfo.com", "Todos los sensores y datos de tu hardware."),
      w("HWMonitor", "CPUID.HWMonitor", "cpuid.com", "Temperaturas, voltajes y ventiladores."),
      w("CPU-Z", "CPUID.CPU-Z", "cpuid.com", "Procesador, placa madre y memoria en detalle."),
      w("GPU-Z", "TechPowerUp.GPU-Z", "techpowerup.com", "Todo sobre tu placa de video."),
      w("Core Temp", "ALCPU.CoreTemp", "alcpu.com", "La temperatura de cada núcleo del procesador."),
      w("CapFrameX", "CXWorld.CapFrameX", "capframex.com", "Medí y compará FPS y tiempos de cuadro."),
      w("LatencyMon", "Resplendence.LatencyMon", "resplendence.com", "Encontrá el driver que provoca tirones de audio o video."),
      w("CrystalDiskInfo", "CrystalDewWorld.CrystalDiskInfo", "crystalmark.info", "La salud de tus discos."),
      w("CrystalDiskMark", "CrystalDewWorld.CrystalDiskMark", "crystalmark.info", "Qué tan rápido lee y escribe tu disco."),
      p("MouseTester", "https://github.com/microe1/MouseTester/releases", "github.com", "Precisión y frecuencia de tu mouse en detalle."),
    ],
  },
  {
    nombre: "Streaming y comunicación",
    programas: [
      w("Discord", "Discord.Discord", "discord.com", "Voz y chat para jugar con amigos."),
      w("Vencord", "Vendicated.Vencord", "vencord.dev", "Complementos y temas para Discord."),
      w("TeamSpeak", "TeamSpeakSystems.TeamSpeakClient", "teamspeak.com", "Voz de baja latencia para equipos."),
      w("OBS Studio", "OBSProject.OBSStudio", "obsproject.com", "Grabá y transmití en vivo, gratis."),
      w("Streamlabs", "Streamlabs.Streamlabs", "streamlabs.com", "Transmisiones con alertas y escenas listas."),
      p("TikTok LIVE Studio", "https://www.tiktok.com/studio/download", "tiktok.com", "Transmití en vivo a TikTok desde la PC."),
    ],
  },
  {
    nombre: "Tiendas de juegos",
    programas: [
      w("Steam", "Valve.Steam", "steampowered.com", "La tienda y biblioteca de juegos de Valve."),
      w("Epic Games Launcher", "EpicGames.EpicGamesLauncher", "epicgames.com", "Fortnite, juegos gratis cada semana y más."),
      w("Battle.net", "Blizzard.BattleNet", "blizzard.com", "Los juegos de Blizzard y Activision."),
    ],
  },
  {
    nombre: "VPN",
    programas: [
      w("NordVPN", "NordSecurity.NordVPN", "nordvpn.com", "VPN con servidores en todo el mundo."),
      w("Proton VPN", "Proton.ProtonVPN", "protonvpn.com", "VPN suiza con plan gratis."),
      w("Mullvad VPN", "MullvadVPN.MullvadVPN", "mullvad.net", "VPN sin cuenta ni datos personales."),
      w("ExpressVPN", "ExpressVPN.ExpressVPN", "expressvpn.com", "VPN rápida y fácil de usar."),
    ],
  },
  {
    nombre: "Archivos comprimidos",
    programas: [
      w("7-Zip", "7zip.7zip", "7-zip.org", "Abrí y creá ZIP, RAR, 7z y más."),
      w("NanaZip", "M2Team.NanaZip", "github.com", "7-Zip con el menú moderno de Windows 11."),
      w("WinRAR", "RARLab.WinRAR", "win-rar.com", "El clásico para archivos RAR."),
      w("PeaZip", "Giorgiotani.Peazip", "peazip.github.io", "Compresor libre con muchos formatos."),
    ],
  },
  {
    nombre: "Capturas de pantalla",
    programas: [
      w("ShareX", "ShareX.ShareX", "getsharex.com", "Capturas, grabaciones y edición rápida."),
      w("Lightshot", "Skillbrains.Lightshot", "app.prntscr.com", "Capturá una parte de la pantalla en un segundo."),
      w("Greenshot", "Greenshot.Greenshot", "getgreenshot.org", "Capturas con anotaciones, liviano."),
      w("Gyazo", "Nota.Gyazo", "gyazo.com", "Capturas y GIF que se comparten con un enlace."),
    ],
  },
  {
    nombre: "Periféricos y RGB",
    programas: [
      w("Logitech G HUB", "Logitech.GHUB", "logitechg.com", "Configurá tus periféricos Logitech G."),
      w("Logi Options+", "Logitech.OptionsPlus", "logitech.com", "Botones y gestos de mouse y teclados Logitech."),
      w("Razer Synapse", "RazerInc.RazerInstaller.Synapse4", "razer.com", "Configurá tus periféricos Razer."),
      w("Corsair iCUE", "Corsair.iCUE.5", "corsair.com", "Luces, ventiladores y periféricos Corsair."),
      w("SteelSeries GG", "SteelSeries.GG", "steelseries.com", "Configurá tus periféricos SteelSeries."),
      w("OpenRGB", "OpenRGB.OpenRGB", "openrgb.org", "Todas las luces RGB desde un solo programa."),
      w("FanControl", "Rem0o.FanControl", "getfancontrol.com", "Curvas de ventiladores a tu medida."),
    ],
  },
  {
    nombre: "Utilidades del sistema",
    programas: [
      w("Everything", "voidtools.Everything", "voidtools.com", "Encontrá cualquier archivo al instante."),
      w("Revo Uninstaller", "RevoUninstaller.RevoUninstaller", "revouninstaller.com", "Desinstala y busca los restos."),
      w("Bulk Crap Uninstaller", "Klocman.BulkCrapUninstaller", "bcuninstaller.com", "Desinstalá muchos programas de una vez."),
      w("Rufus", "Rufus.Rufus", "rufus.ie", "Creá un pendrive para instalar Windows."),
      w("Ventoy", "Ventoy.Ventoy", "ventoy.net", "Un pendrive con varias imágenes de arranque."),
      w("Process Explorer", "Microsoft.Sysinternals.ProcessExplorer", "microsoft.com", "El Administrador de tareas con todo el detalle."),
      w("Autoruns", "Microsoft.Sysinternals.Autoruns", "microsoft.com", "Todo lo que arranca con Windows, sin excepción."),
      w("ISLC", "Wagnardsoft.ISLC", "wagnardsoft.com", "Vacía la memoria en espera y fija el temporizador."),
      p("Timer Resolution", "https://github.com/valleyofdoom/TimerResolution/releases", "github.com", "Fijá la resolución del temporizador de Windows."),
      p("AME Wizard", "https://ameliorated.io/", "ameliorated.io", "Aplicá recetas de limpieza profunda de Windows."),
      w("Notepad++", "Notepad++.Notepad++", "notepad-plus-plus.org", "Editor de texto liviano y potente.", /^Notepad\+\+/),
      w("Visual Studio Code", "Microsoft.VisualStudioCode", "code.visualstudio.com", "Editor de código de Microsoft."),
      w("WebView2 Runtime", "Microsoft.EdgeWebView2Runtime", "microsoft.com", "Lo que necesitan muchas apps para mostrar su ventana."),
    ],
  },
];

// Whether a program counts as installed, from `descargas_estado`.
export function instalado(prog: Programa, ids: readonly string[], nombres: readonly string[]): boolean {
  if (prog.winget) {
    const id = prog.winget.toLowerCase();
    if (ids.some((i) => i.toLowerCase() === id)) return true;
  }
  if (prog.registro) return nombres.some((n) => prog.registro!.test(n));
  const reducir = (t: string) => t.toLowerCase().replace(/[^a-z0-9]/g, "");
  const propio = reducir(prog.nombre);
  return propio !== "" && nombres.some((n) => reducir(n).includes(propio));
}

export function coincide(prog: Programa, filtro: string): boolean {
  const f = filtro.trim().toLowerCase();
  return !f || prog.nombre.toLowerCase().includes(f) || prog.texto.toLowerCase().includes(f);
}
