"""The pages the capture test visits, one row per picture, and the simulated
Windows the captures start from.

Each row: the picture's name (the file is "captura-<name>.png"), the page id
the shell opens with, an XPath that shows once the page has read its state
(None: the page's own heading), the XPaths to click in order before the
picture (empty for none), and the commands to run through the page bridge
before the page opens ((name, args) pairs; empty for none).
"""

SERVICIOS = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\"


def _servicio(start, delayed=False):
    v = {"Start": {"tipo": "DWord", "valor": start}}
    if delayed:
        v["DelayedAutostart"] = {"tipo": "DWord", "valor": 1}
    return v


# A PC with some of the services the pages list and one network adapter.
ESTADO = {
    "registro": {
        SERVICIOS + "DiagTrack": _servicio(2),
        SERVICIOS + "MapsBroker": _servicio(2, True),
        SERVICIOS + "WerSvc": _servicio(3),
        SERVICIOS + "XblAuthManager": _servicio(3),
        SERVICIOS + "TrkWks": _servicio(2),
        "HKCU\\Software\\Microsoft\\GameBar": {"AutoGameModeEnabled": {"tipo": "DWord", "valor": 0}},
        "HKCU\\Software\\Valve\\Steam": {"SteamPath": {"tipo": "String", "valor": "c:/steam"}},
        "HKCU\\Software\\Valve\\Steam\\ActiveProcess": {"ActiveUser": {"tipo": "DWord", "valor": 123456789}},
    },
    # Counter-Strike 2 installed through Steam, for the gaming pages.
    "ficheros": {
        "C:\\Steam\\steamapps\\appmanifest_730.acf": {
            "texto": '"AppState"\n{\n\t"appid"\t\t"730"\n\t"name"\t\t"Counter-Strike 2"\n'
                     '\t"installdir"\t\t"Counter-Strike Global Offensive"\n}\n'},
        "C:\\Steam\\steamapps\\common\\Counter-Strike Global Offensive\\game\\bin\\win64\\cs2.exe": {"tamano": 1000},
    },
    "servicios": {"DiagTrack": {"corriendo": True}, "WerSvc": {"corriendo": False}},
    "adaptadores": [{"nombre": "Ethernet", "indice": 4, "guid": "{6f1c2a3b-0000-4000-8000-000000000001}", "fisico": True,
                     "propiedades": {"*EEE": {"valor": "1"}}}],
}

APAGAR_TELEMETRIA = ("servicios_aplicar", {"cambios": [{"nombre": "DiagTrack", "start": 4, "delayed": False}],
                                           "descripcion": "Apagaste el servicio Telemetría de Windows"})

CAPTURAS = [
    # name, page id, wait for, clicks, commands before
    ("inicio", "inicio", "//main", [], []),
    ("configuracion", "configuracion", None, [], []),
    ("revision", "revision", "//*[@data-problema='modo-juego']", [], []),
    ("ajustes", "ajustes", None, [], []),
    ("ajustes-recomendados", "ajustes", None, ["//button[normalize-space()='Aplicar los recomendados']"], []),
    ("servicios", "servicios", "//*[@data-servicio='DiagTrack']", [], []),
    ("servicios-modo", "servicios", None, ["//button[normalize-space()='Modo Recomendado']"], []),
    ("red", "red", "//*[@data-red='eee']", [], []),
    ("guardian", "guardian", "//*[@role='list' and @aria-label='Vigilados']", [], [APAGAR_TELEMETRIA]),
    ("restauracion", "restauracion", "//*[@role='list' and @aria-label='Cambios hechos con la app']", [], []),
    ("restauracion-deshacer", "restauracion", None, ["//*[@aria-label='Cambios hechos con la app']//button[contains(., 'Deshacer')]"], []),
]

HERRAMIENTA = "//nav[@aria-label='Herramientas']//button[normalize-space()='{}']"

CAPTURAS += [
    ("inicio-equipo", "inicio", "//section[@aria-label='Tu equipo']", [], []),
    ("energia", "energia", "//*[@data-plan='Ombrevale Competitivo']", [], []),
    ("energia-windows", "energia", "//*[@data-plan='Ombrevale Competitivo']", ["//*[@role='tab' and normalize-space()='Windows']"], []),
    ("inicio-windows", "inicioWindows", None, [], []),
    ("herramientas", "herramientas", "//*[@aria-label='Limpiador de RAM']//*[contains(@class, 'cifra')]", [], []),
    ("herramientas-archivos", "herramientas", None, [HERRAMIENTA.format("Archivos residuales")], []),
    ("herramientas-disco", "herramientas", None, [HERRAMIENTA.format("Qué ocupa el disco")], []),
    ("herramientas-velocidad", "herramientas", None, [HERRAMIENTA.format("Velocidad de internet")], []),
    ("herramientas-teclado", "herramientas", None, [HERRAMIENTA.format("Test de teclado")], []),
    ("descargas", "descargas", "//*[@data-programa='Brave']", [], []),
    ("desinstalador", "desinstalador", None, [], []),
    ("juegos", "juegos", "//*[@role='tablist' and @aria-label='Juego']", [], []),
    ("juegos-editor", "juegos", None, ["//button[contains(., 'Subir mi perfil')]"], []),
    ("perfil", "perfil", "//*[contains(@class, 'horas-tiles')]", [], []),
]

# The CS2 pages as a new user sees them: nothing looked up, no matches, and
# the ranking as the local backend answers it.
CAPTURAS += [
    ("cs2-buscar-jugador", "jugadores", "//h2[normalize-space()='¿Es de confiar? Buscalo y fijate']", [], []),
    ("cs2-mis-partidas", "partidas", "//h3[normalize-space()='Todavía no hay partidas']", [], []),
    ("cs2-mas-reportados", "reportados", "//p[contains(., 'jugadores · Los nombres se actualizan')]", [], []),
    ("competitivo", "competitivo", "//*[@aria-label='Tus juegos']//*[normalize-space()='No encontramos juegos.' or @aria-label='Juegos']", [], []),
]

# The gaming pages: the overlay settings with the installed CS2 (its live
# preview and the placement tab) and the frame-rate page before any measurement.
CAPTURAS += [
    ("superposicion", "superposicion", "//*[@aria-label='Vista previa']//*[@data-panel='datos']", [], []),
    ("superposicion-ubicacion", "superposicion", "//*[@aria-label='Vista previa']//*[@data-panel='datos']",
     ["//*[@role='tab' and normalize-space()='Ubicación']"], []),
    ("superposicion-jugadores", "superposicion", "//*[@aria-label='Vista previa']//*[@data-panel='datos']",
     ["//*[@role='tab' and normalize-space()='Jugadores']"], []),
    ("fps", "fps", "//*[@aria-label='Medición']//button[normalize-space()='Medir antes']", [], []),
    # The Deadlock pages, against the loopback double of the statistics service.
    ("deadlock-jugador", "deadlockJugadores", "//button[normalize-space()='Ver mi ficha']", ["//button[normalize-space()='Ver mi ficha']", "//*[@aria-label='Ficha de Pibe Prueba']//h2"], []),
    ("deadlock-partidas", "deadlockPartidas", "//*[@data-partida='9000']//*[@aria-label='Tu equipo']", [], []),
    ("deadlock-builds", "deadlockBuilds", "//*[@aria-label='Héroes']//button",
     ["//*[@aria-label='Héroes']//button[normalize-space()='Seven']", "//*[@data-build='502']//strong"], []),
    ("deadlock-counters", "deadlockCounters", "//*[@aria-label='Héroes']//button", ["//*[@aria-label='Héroes']//button[normalize-space()='Seven']", "//*[@aria-label='Héroes']//button[span[normalize-space()='Vindicta']]"], []),
]
