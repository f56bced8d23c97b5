#!/usr/bin/env python3
"""The real program under Xvfb with a window manager (openbox), driven
through WebKitWebDriver: while its main window is minimised or hidden in
the tray, the page sees itself hidden and the home page's live panel asks
the backend for nothing; shown again, it reads at once and goes on.

The window is minimised twice: with the title bar's own "Minimizar" button
(the host iconifies it) and by the window manager (xdotool, as a click on
the taskbar does); it is brought back by the window manager. Then it is
closed to the tray and brought back by a second start.
"""
import argparse
import os
import subprocess
import time

from programa import (Fallo, abrir_programa, arrancar_backend, arrancar_driver, cuenta_nueva, ejecutar,
                      entorno_programa, esperar, pantalla_virtual, requerir, saltear_primeros_pasos, sesion, verificar)

# Counts the live panel's reads as the page sends them to the host.
CONTAR_LECTURAS = """
const h = window.webkit.messageHandlers.lumo;
if (!window.__lecturas) {
  window.__lecturas = 0;
  // What the page saw, for the failure texts.
  window.__cambios = [];
  document.addEventListener("visibilitychange", () =>
    window.__cambios.push([Math.round(performance.now()), document.visibilityState, window.__lecturas]));
  const enviar = h.postMessage.bind(h);
  h.postMessage = (texto) => {
    try {
      const m = JSON.parse(texto);
      if (m.tipo === "invocar" && m.comando === "superposicion_medir") window.__lecturas++;
    } catch (e) {}
    enviar(texto);
  };
}
return window.__lecturas;
"""
LECTURAS = "return window.__lecturas"
VISIBILIDAD = "return document.visibilityState"
CAMBIOS = "return [Math.round(performance.now()), window.__lecturas, window.__cambios]"
ENVIAR = "window.webkit.messageHandlers.lumo.postMessage(JSON.stringify(arguments[0]));"
# The panel reads every 1500 ms: a pause of this long would have seen three.
PAUSA = 5


def ventana_principal(entorno):
    """The main window, found while it is on screen (the hidden overlay
    window has the same name)."""
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Ombrevale Lumo$"], env=entorno,
                       capture_output=True, text=True)
    ids = r.stdout.split()
    return ids[0] if ids else None


def estado_wm(entorno, ventana):
    """The window manager's view of the window: its _NET_WM_STATE."""
    r = subprocess.run(["xprop", "-id", ventana, "_NET_WM_STATE"], env=entorno, capture_output=True, text=True)
    return r.stdout


def arrancar_openbox(entorno):
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=entorno, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)

    def listo():
        r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=entorno, capture_output=True, text=True)
        return "window id" in r.stdout
    esperar(listo, 20, "openbox no tomó la pantalla")
    return wm


def sin_lecturas_mientras(wd, que):
    """The page is hidden and the panel stays quiet for PAUSA seconds."""
    esperar(lambda: wd.script(VISIBILIDAD) == "hidden", 10, f"{que}: la página no se vio oculta")
    antes = wd.script(LECTURAS)
    time.sleep(PAUSA)
    despues = wd.script(LECTURAS)
    verificar(despues == antes, f"{que}: el panel en vivo no pide nada mientras tanto ({antes} → {despues})")


def lee_de_nuevo(wd, que):
    esperar(lambda: wd.script(VISIBILIDAD) == "visible", 10, f"{que}: la página no volvió a verse")
    antes = wd.script(LECTURAS)
    try:
        esperar(lambda: wd.script(LECTURAS) >= antes + 2, 20, f"{que}: el panel en vivo no volvió a leer")
    except Fallo as e:
        raise Fallo(f"{e}; la página vio: {wd.script(CAMBIOS)}")
    print(f"ok - {que}: visible otra vez, el panel sigue leyendo")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--programa", required=True)
    a = ap.parse_args()
    requerir("Xvfb", "WebKitWebDriver", "xdotool", "xprop", "openbox")
    with sesion() as (carpeta, procesos):
        xvfb, pantalla = pantalla_virtual()
        procesos.append(xvfb)
        entorno = entorno_programa(carpeta, pantalla, a.programa)
        procesos.append(arrancar_openbox(entorno))
        driver, wd = arrancar_driver(entorno)
        procesos.append(driver)
        backend, correo = arrancar_backend(carpeta)
        procesos.append(backend)
        abrir_programa(wd)
        cuenta_nueva(wd, correo, "minimizada@prueba.ar")
        saltear_primeros_pasos(wd)
        # The shell opens on "Inicio", whose live panel reads every 1500 ms.
        wd.elemento("//*[@aria-label='En vivo']", tope=60)
        wd.script(CONTAR_LECTURAS)
        esperar(lambda: wd.script(LECTURAS) >= 2, 15, "el panel en vivo no lee mientras se ve")
        verificar(wd.script(VISIBILIDAD) == "visible", "con la ventana a la vista la página se ve")
        ventana = esperar(lambda: ventana_principal(entorno), 20, "no apareció la ventana principal")

        # 1. The title bar's own button: the host iconifies the window.
        # Clicked from the page: a WebDriver click waits for the page to draw,
        # which an iconified window never does.
        wd.elemento("//button[@aria-label='Minimizar']")
        wd.script("document.querySelector(\"button[aria-label='Minimizar']\").click()")
        esperar(lambda: "_NET_WM_STATE_HIDDEN" in estado_wm(entorno, ventana), 10, "el botón no minimizó la ventana")
        sin_lecturas_mientras(wd, "minimizada con su botón")
        subprocess.run(["xdotool", "windowactivate", "--sync", ventana], env=entorno, check=True, timeout=20)
        lee_de_nuevo(wd, "restaurada por el gestor de ventanas")

        # 2. Minimised by the window manager itself.
        subprocess.run(["xdotool", "windowminimize", "--sync", ventana], env=entorno, check=True, timeout=20)
        verificar("_NET_WM_STATE_HIDDEN" in estado_wm(entorno, ventana), "el gestor de ventanas la minimizó")
        sin_lecturas_mientras(wd, "minimizada por el gestor de ventanas")
        subprocess.run(["xdotool", "windowactivate", "--sync", ventana], env=entorno, check=True, timeout=20)
        lee_de_nuevo(wd, "restaurada otra vez")

        # 3. Closed to the tray (the default configuration), then brought
        # back by a second start.
        wd.script(ENVIAR, {"tipo": "ventana", "accion": "cerrar"})
        sin_lecturas_mientras(wd, "cerrada a la bandeja")
        segunda = subprocess.run([a.programa], env=entorno, timeout=30, capture_output=True, text=True)
        verificar(segunda.returncode == 0, f"la segunda instancia termina con 0: {segunda.returncode}")
        lee_de_nuevo(wd, "mostrada por la segunda instancia")
        print("minimizada: todo bien")
        return 0


if __name__ == "__main__":
    ejecutar(main)
