#!/usr/bin/env python3
"""The real program under Xvfb, driven through WebKitWebDriver.

It starts behind the access gate: a new account is created with the code
from the local backend's mail sink, a user name is chosen, and the page
shows; it draws the settings page from the embedded interface (screenshot
kept in the artifacts folder), a command makes the round trip through the
page bridge, closing goes to the tray, a second start brings the window back
and ends with 0, a page of another origin cannot reach the backend, and with
"close the app" configured the close ends the program with 0 after writing
"Se cerró la app" in the log. Then, on a private session bus, the tray's own
menu is clicked through its D-Bus menu: "Abrir" shows the window of a
minimised start and "Salir" ends it with 0.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import time

from programa import (Fallo, abrir_programa, arrancar_backend, arrancar_driver, cuenta_nueva, ejecutar,
                      entorno_programa, esperar, pantalla_virtual, requerir, saltear_primeros_pasos, sesion, verificar)


# Sends one message to the host as the page does, and for "invocar" waits for
# the host's answer through window.__lumoPuente.
INVOCAR = """
const [comando, args, listo] = arguments;
const id = 900000 + Math.floor(Math.random() * 90000);
const previo = window.__lumoPuente;
window.__lumoPuente = {
  responder(i, ok, valor) {
    if (i === id) { window.__lumoPuente = previo; listo({ ok, valor }); }
    else if (previo) previo.responder(i, ok, valor);
  },
  evento(n, p) { if (previo) previo.evento(n, p); },
};
window.webkit.messageHandlers.lumo.postMessage(JSON.stringify({ tipo: "invocar", id, comando, args }));
"""

# "abrir" as the page's bridge sends it, waiting for the host's outcome.
ABRIR = INVOCAR.replace("const [comando, args, listo] = arguments;", "const [destino, listo] = arguments;").replace(
    'JSON.stringify({ tipo: "invocar", id, comando, args })', 'JSON.stringify({ tipo: "abrir", id, destino })')

# Keeps every event the host delivers to the page in window.__eventosPrueba.
GRABAR_EVENTOS = """
window.__eventosPrueba = [];
const previo = window.__lumoPuente;
window.__lumoPuente = {
  responder(i, ok, v) { if (previo) previo.responder(i, ok, v); },
  evento(n, p) { window.__eventosPrueba.push([n, p]); if (previo) previo.evento(n, p); },
};
"""

# A frame of another origin that tries to save the configuration.
MARCO_AJENO = """
const f = document.createElement("iframe");
f.src = "data:text/html,<script>window.webkit.messageHandlers.lumo.postMessage(JSON.stringify(" +
  "{tipo:'invocar',id:5,comando:'config_guardar',args:{config:{cerrarABandeja:false}}}))</script>";
document.body.appendChild(f);
"""

ENVIAR = "window.webkit.messageHandlers.lumo.postMessage(JSON.stringify(arguments[0]));"
# The same, a moment after the script returned: for messages that may end the
# program before WebDriver got its answer.
ENVIAR_LUEGO = ("const m = JSON.stringify(arguments[0]);"
                "setTimeout(() => window.webkit.messageHandlers.lumo.postMessage(m), 200);")


def ventanas_visibles(entorno):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Ombrevale Lumo$"],
                       env=entorno, capture_output=True, text=True)
    return [l for l in r.stdout.split() if l]


def ventana_enfocada(entorno):
    r = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"], env=entorno,
                       capture_output=True, text=True)
    return r.stdout.strip()


def gdbus(entorno, *args):
    try:
        r = subprocess.run(["gdbus", "call", "--session", "--timeout", "5", *args], env=entorno,
                           capture_output=True, text=True, timeout=20)
    except subprocess.TimeoutExpired:
        return 1, ""
    return r.returncode, r.stdout + r.stderr


MENU = "/org/ayatana/NotificationItem/principal/Menu"


def bandeja(a, carpeta, entorno):
    """The real tray menu, clicked through its D-Bus menu on a private bus."""
    if not shutil.which("dbus-daemon") or not shutil.which("gdbus"):
        raise Fallo("Faltan dbus-daemon y gdbus: instalá los paquetes de scripts/paquetes-debian.txt.")
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    direccion = bus.stdout.readline().strip()
    prog = None
    try:
        if not direccion:
            raise Fallo("dbus-daemon no dio su dirección")
        # No accessibility bus on this private bus: GTK would wait for one.
        entorno = dict(entorno, DBUS_SESSION_BUS_ADDRESS=direccion, NO_AT_BRIDGE="1", GTK_A11Y="none")
        entorno.pop("LUMO_AUTOMATIZACION", None)
        prog = subprocess.Popen([a.programa, "--minimizada"], env=entorno,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)

        def menu():
            _, nombres = gdbus(entorno, "--dest", "org.freedesktop.DBus", "--object-path", "/",
                               "--method", "org.freedesktop.DBus.ListNames")
            for n in re.findall(r"'(:1\.[0-9]+)'", nombres):
                rc, salida = gdbus(entorno, "--dest", n, "--object-path", MENU, "--method",
                                   "com.canonical.dbusmenu.GetLayout", "--", "0", "-1", '["label","type"]')
                if rc == 0:
                    return n, salida
            return None

        nombre, disposicion = esperar(menu, 60, "la bandeja no publicó su menú")
        items = re.findall(r"<\((\d+), \{'(label|type)': <'([^']*)'>\}", disposicion)
        verificar([(t, v) for _, t, v in items] == [("label", "Abrir Ombrevale Lumo"), ("label", "Liberar RAM ahora"),
                                                   ("type", "separator"), ("label", "Salir")],
                  f"menú de la bandeja en orden: {items}")
        ids = {v: i for i, _, v in items}
        verificar(not ventanas_visibles(entorno), "con --minimizada la ventana no se muestra")

        def clic(etiqueta, cierra=False):
            rc, salida = gdbus(entorno, "--dest", nombre, "--object-path", MENU, "--method",
                               "com.canonical.dbusmenu.Event", "--", ids[etiqueta], "clicked", "<0>", "0")
            # "Salir" may end the program before the menu's reply leaves the bus:
            # the call then fails although the click landed; the program's exit says so.
            if rc != 0 and cierra:
                try:
                    prog.wait(timeout=30)
                    return
                except subprocess.TimeoutExpired:
                    pass
            if rc != 0:
                raise Fallo(f"no se pudo tocar {etiqueta}: {salida}")

        clic("Abrir Ombrevale Lumo")
        esperar(lambda: ventanas_visibles(entorno), 20, "\"Abrir\" no mostró la ventana")
        print("ok - \"Abrir\" muestra la ventana")
        clic("Liberar RAM ahora")
        time.sleep(0.5)
        verificar(prog.poll() is None, "\"Liberar RAM\" no cierra nada")
        clic("Salir", cierra=True)
        rc = prog.wait(timeout=30)
        verificar(rc == 0, f"\"Salir\" termina con 0: {rc} {prog.stderr.read()[-300:]}")
        logs = os.path.join(carpeta, "local", "logs")
        texto = "".join(open(os.path.join(logs, n), encoding="utf-8").read() for n in os.listdir(logs))
        verificar(texto.count("[INFO] app: Se cerró la app") == 2, "\"Salir\" deja \"Se cerró la app\" en el registro")
    finally:
        if prog and prog.poll() is None:
            prog.kill()
            prog.wait()
        bus.terminate()
        bus.wait(timeout=10)


def clases_de_ventana(a, carpeta, entorno):
    """An overlay window: on top, no focus, no taskbar or pager entry, 32-bit visual."""
    entorno = dict(entorno)
    entorno.pop("LUMO_AUTOMATIZACION", None)
    entorno["LUMO_DIR_LOCAL"] = os.path.join(carpeta, "local-ventanas")
    prog = subprocess.Popen([a.ventanas], env=entorno, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    try:
        def buscar(nombre):
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{nombre}$"], env=entorno,
                               capture_output=True, text=True)
            return r.stdout.split()
        normal = esperar(lambda: buscar("Prueba normal"), 30, "no apareció la ventana normal")[0]
        encima = esperar(lambda: buscar("Prueba superpuesta"), 30, "no apareció la ventana superpuesta")[0]

        def propiedades(w):
            return subprocess.run(["xprop", "-id", w], env=entorno, capture_output=True, text=True).stdout

        def profundidad(w):
            r = subprocess.run(["xwininfo", "-id", w], env=entorno, capture_output=True, text=True).stdout
            return int(re.search(r"Depth: (\d+)", r).group(1))

        p = propiedades(encima)
        for estado in ("_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"):
            verificar(estado in p, f"la superpuesta tiene {estado}")
        verificar("accepts input or input focus: False" in p, "la superpuesta no toma el foco")
        verificar(profundidad(encima) == 32, "la superpuesta tiene un visual con transparencia")
        q = propiedades(normal)
        verificar("_NET_WM_STATE_ABOVE" not in q and "accepts input or input focus: False" not in q,
                  "la ventana normal no lleva esas marcas")
        prog.stdin.close()
        verificar(prog.wait(timeout=30) == 0, "el programa de ventanas termina con 0")
    finally:
        if prog.poll() is None:
            prog.kill()
            prog.wait()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--programa", required=True)
    ap.add_argument("--ventanas", required=True)
    ap.add_argument("--artefactos", required=True)
    a = ap.parse_args()

    requerir("Xvfb", "WebKitWebDriver", "xdotool", "xprop", "xwininfo")

    os.makedirs(a.artefactos, exist_ok=True)
    with sesion() as (carpeta, procesos):
        xvfb, pantalla = pantalla_virtual()
        procesos.append(xvfb)

        # What a save cut short by a crash left behind; the data folder itself
        # does not exist yet (a fresh profile).
        huerfano = os.path.join(carpeta, "local", "historial.json.tmp-2147483644-0")
        os.makedirs(os.path.dirname(huerfano))
        with open(huerfano, "w") as f:
            f.write("[{")
        entorno = entorno_programa(carpeta, pantalla, a.programa)
        codigo = entorno["LUMO_E2E_CODIGO"]
        driver, wd = arrancar_driver(entorno)
        procesos.append(driver)

        # 0. Without a display it ends with 101 and says why, in Spanish.
        sin_pantalla = {k: v for k, v in entorno.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        r = subprocess.run([a.programa], env=sin_pantalla, capture_output=True, text=True, timeout=30)
        verificar(r.returncode == 101 and "error al abrir Ombrevale Lumo: No hay una pantalla disponible" in r.stderr,
                  f"sin pantalla termina con 101 y lo explica: {r.returncode} {r.stderr[-300:]}")

        backend, correo = arrancar_backend(carpeta)
        procesos.append(backend)

        # 1. It starts behind the access gate, an account is made, and it
        # draws the settings page from the embedded interface.
        abrir_programa(wd)
        datos = wd.script("return [location.href, document.title, window.__LUMO__]")
        verificar(datos[0] == "lumo://app/index.html", f"la página viene del esquema propio: {datos[0]}")
        verificar(datos[1] == "Ombrevale Lumo", f"título de la página: {datos[1]}")
        verificar(datos[2]["ventana"] == "main", f"etiqueta inyectada: {datos[2]}")
        cuenta_nueva(wd, correo, "jugador.e2e@prueba.ar")
        saltear_primeros_pasos(wd)
        # The shell opens on its start page; the settings page is in the account menu.
        wd.tocar("//button[@aria-haspopup='menu' and contains(normalize-space(), 'jugador.e2e')]")
        wd.tocar("//*[@role='menuitem' and normalize-space()='Configuración']")
        esperar(lambda: wd.script("return [...document.querySelectorAll('h1')].some((h) => h.innerText === 'Configuración')"),
                60, "no se dibujó la página de configuración")
        esperar(lambda: ventanas_visibles(entorno), 20, "la ventana no se ve")
        time.sleep(1)  # let the fonts settle before the picture
        with open(os.path.join(a.artefactos, "e2e-ventana.png"), "wb") as f:
            f.write(wd.captura())
        subprocess.run(["import", "-window", "root", os.path.join(a.artefactos, "e2e-pantalla.png")],
                       env=entorno, check=False)

        verificar(os.path.isdir(os.path.join(carpeta, "datos")), "la carpeta de datos se creó al arrancar")
        verificar(not os.path.exists(huerfano), "el temporal de un guardado cortado se borró al arrancar")

        # "abrir" answers with its outcome: a folder that is not there fails
        # with a text the page shows.
        falta = os.path.join(carpeta, "no-existe")
        r = wd.script_async(ABRIR, falta)
        verificar(r == {"ok": False, "valor": f"No existe {falta}."}, f"abrir una carpeta que no existe: {r}")

        # Text with half an emoji (a lone UTF-16 surrogate) still gets its answer.
        r = wd.script_async(INVOCAR, "registro_anotar", {"nivel": "info", "origen": "e2e",
                                                          "mensaje": "emoji a medias \ud83d fin"})
        verificar(r == {"ok": True, "valor": None}, f"un sustituto suelto recibe respuesta: {r}")

        # 2. Commands through the real bridge: the framework's not-found text,
        # then config_guardar / config_leer.
        r = wd.script_async(INVOCAR, "no_existe", {})
        verificar(r == {"ok": False, "valor": "command no_existe not found"}, f"comando desconocido: {r}")
        # A frame of another origin inside the page cannot reach the backend.
        wd.script(MARCO_AJENO)
        time.sleep(1)
        verificar(not os.path.exists(os.path.join(carpeta, "datos", "config.json")),
                  "un marco ajeno dentro de la página no llega al backend")
        r = wd.script_async(INVOCAR, "config_leer", {})
        verificar(r["ok"] and r["valor"]["cerrarABandeja"] is True, f"config_leer por defecto: {r}")

        # Events: one window to itself through the host, with a payload that
        # must arrive as sent.
        wd.script(GRABAR_EVENTOS)
        carga = {"texto": "comillas \" y </script>", "n": [1, 2.5, None]}
        wd.script(ENVIAR, {"tipo": "emitir", "ventana": "main", "evento": "prueba-eco", "payload": carga})
        esperar(lambda: ["prueba-eco", carga] in wd.script("return window.__eventosPrueba"), 10,
                "el evento no volvió a la ventana")
        print("ok - un evento a la propia ventana llega tal cual")

        # 3. Close with the default configuration: hidden to the tray, still running.
        wd.script(ENVIAR, {"tipo": "ventana", "accion": "cerrar"})
        esperar(lambda: not ventanas_visibles(entorno), 10, "cerrar no ocultó la ventana")
        time.sleep(0.5)
        verificar(not os.path.exists(codigo), "con cerrarABandeja la app sigue corriendo")

        # 4. A second start shows and focuses the first, and ends with 0.
        segunda = subprocess.run([a.programa, "--minimizada"], env=entorno, timeout=30,
                                 capture_output=True, text=True)
        verificar(segunda.returncode == 0, f"la segunda instancia termina con 0: {segunda.returncode} {segunda.stderr[-300:]}")
        esperar(lambda: ventanas_visibles(entorno), 10, "la segunda instancia no mostró la ventana")
        esperar(lambda: ventana_enfocada(entorno) == "Ombrevale Lumo", 10, "la ventana no quedó enfocada")
        esperar(lambda: ["ventana-foco", {"enfocada": True}] in wd.script("return window.__eventosPrueba"), 10,
                "la página no recibió \"ventana-foco\"")
        print("ok - la segunda instancia mostró y enfocó la ventana, y la página lo supo")

        # 5. Saved through the bridge, read back, and on disk.
        r = wd.script_async(INVOCAR, "config_guardar", {"config": {"cerrarABandeja": False}})
        verificar(r == {"ok": True, "valor": None}, f"config_guardar: {r}")
        r = wd.script_async(INVOCAR, "config_leer", {})
        verificar(r["ok"] and r["valor"]["cerrarABandeja"] is False, f"config_leer devuelve lo guardado: {r}")
        with open(os.path.join(carpeta, "datos", "config.json")) as f:
            verificar(json.load(f)["cerrarABandeja"] is False, "config.json guardado")

        # 6. A page of another origin in the same view cannot reach the backend.
        wd.ir("about:blank")
        esperar(lambda: wd.script("return location.href") == "about:blank", 20, "no se pudo ir a about:blank")
        wd.script(ENVIAR, {"tipo": "invocar", "id": 1, "comando": "config_guardar",
                           "args": {"config": {"cerrarABandeja": True}}})
        time.sleep(1)
        with open(os.path.join(carpeta, "datos", "config.json")) as f:
            verificar(json.load(f)["cerrarABandeja"] is False, "una página ajena no llega al backend")
        wd.ir("lumo://app/index.html")
        esperar(lambda: wd.script("return document.readyState") == "complete" and
                wd.script("return location.href") == "lumo://app/index.html", 30, "no volvió a la app")

        # 7. Now closing ends the program with 0 and the log says so.
        wd.script(ENVIAR_LUEGO, {"tipo": "ventana", "accion": "cerrar"})
        esperar(lambda: os.path.exists(codigo) and open(codigo).read().strip(), 30, "la app no terminó")
        with open(codigo) as f:
            verificar(f.read().strip() == "0", "la app terminó con 0")
        logs = os.path.join(carpeta, "local", "logs")
        texto = "".join(open(os.path.join(logs, n), encoding="utf-8").read() for n in os.listdir(logs))
        with open(os.path.join(a.artefactos, "e2e-registro.log"), "w", encoding="utf-8") as f:
            f.write(texto)
        verificar("[INFO] app: Se cerró la app" in texto, "el registro dice \"Se cerró la app\"")
        verificar("[INFO] ventana/e2e: emoji a medias \ufffd fin" in texto,
                  "el sustituto suelto quedó en el registro como U+FFFD")
        verificar("[INFO] app: Se borraron archivos temporales de guardados que no terminaron: 1." in texto,
                  "el registro cuenta los temporales borrados")
        bandeja(a, carpeta, entorno)
        clases_de_ventana(a, carpeta, entorno)
        print("e2e: todo bien")
        return 0


if __name__ == "__main__":
    ejecutar(main)
