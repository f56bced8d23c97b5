#!/usr/bin/env python3
"""The real program's overlay window under Xvfb, drawing live metrics.

A stand-in game (a real process, cs2.exe in the simulated Windows) is in
front; the program's overlay loop shows its transparent window over the
game's monitor, follows the game's frames through PresentMon's stand-in and
pushes the live values to it; the overlay page draws its data panel from
them. The window is photographed (captura-ventana-superposicion.png in the
artifacts folder) and the picture is checked: the panel's light text and
the brand's red square are there, the rest of the window stays clear.
"""
import argparse
import json
import os
import subprocess
import time

from programa import ejecutar, entorno_programa, esperar, pantalla_virtual, requerir, sesion, verificar

TITULO = "Ombrevale Lumo - Superposición"
MONITOR = {"x": 0, "y": 0, "ancho": 1280, "alto": 720, "dispositivo": "\\\\.\\DISPLAY1", "ventanas": [77]}


def pixeles(archivo, entorno):
    """The picture as (width, height, RGB bytes)."""
    tam = subprocess.run(["convert", archivo, "-format", "%w %h", "info:"], env=entorno, capture_output=True, text=True,
                         check=True).stdout.split()
    crudo = subprocess.run(["convert", archivo, "-alpha", "off", "-depth", "8", "rgb:-"], env=entorno,
                           capture_output=True, check=True).stdout
    return int(tam[0]), int(tam[1]), crudo


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--programa", required=True)
    ap.add_argument("--artefactos", required=True)
    a = ap.parse_args()
    requerir("Xvfb", "xdotool", "import", "convert")
    os.makedirs(a.artefactos, exist_ok=True)
    with sesion() as (carpeta, procesos):
        xvfb, pantalla = pantalla_virtual()
        procesos.append(xvfb)
        entorno = entorno_programa(carpeta, pantalla, a.programa)
        for v in ("LUMO_AUTOMATIZACION",):
            entorno.pop(v, None)
        entorno.update({"NO_AT_BRIDGE": "1", "GTK_A11Y": "none"})
        # The stand-in game: a real process (PresentMon's stand-in follows its
        # pid and ends with it), in front as cs2.exe in the simulated Windows.
        juego = subprocess.Popen(["sleep", "600"])
        procesos.append(juego)
        with open(entorno["LUMO_WINDOWS_SIMULADO"], "w", encoding="utf-8") as f:
            json.dump({"admin": True, "primerPlano": juego.pid,
                       "escritorio": {"ventana": 77, "monitores": [MONITOR],
                                      "rutas": {str(juego.pid): "C:\\Juegos\\cs2\\cs2.exe"}}}, f)
        os.makedirs(entorno["LUMO_DIR_DATOS"])
        with open(os.path.join(entorno["LUMO_DIR_DATOS"], "superposicion.json"), "w", encoding="utf-8") as f:
            json.dump({"activo": True, "tecla": "Home", "juegos": [
                {"proceso": "cs2", "activo": True, "nombre": "Counter-Strike 2",
                 "widgets": ["fps", "cpu", "gpu", "ram", "ping", "servidor"], "x": 0.01, "y": 0.02, "escala": 1.5,
                 "opacidad": 1, "horizontal": False, "panelTab": True}]}, f)

        prog = subprocess.Popen([a.programa, "--minimizada"], env=entorno, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        procesos.append(prog)

        def visible():
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{TITULO}$"], env=entorno,
                               capture_output=True, text=True)
            return r.stdout.split()

        ventana = esperar(visible, 60, "la superposición no apareció con el juego al frente")[0]
        print("ok - la superposición aparece con el juego al frente")

        archivo = os.path.join(a.artefactos, "captura-ventana-superposicion.png")

        def dibujada():
            # The page loads, gets its first event and draws; the loop sends
            # metrics about once a second.
            subprocess.run(["import", "-window", ventana, archivo], env=entorno, check=True, capture_output=True)
            ancho, alto, crudo = pixeles(archivo, entorno)
            claros = rojos = 0
            claros_lejos = 0
            for y in range(alto):
                fila = y * ancho * 3
                for x in range(0, ancho, 2):
                    r, g, b = crudo[fila + 3 * x], crudo[fila + 3 * x + 1], crudo[fila + 3 * x + 2]
                    if r > 180 and g > 180 and b > 180:
                        if x < ancho // 2 and y < alto // 2:
                            claros += 1
                        else:
                            claros_lejos += 1
                    elif r > 170 and g < 60 and b < 60:
                        rojos += 1
            return (ancho, alto, claros, rojos, claros_lejos) if claros > 150 and rojos > 10 else None

        esperar(dibujada, 40, "la superposición no dibujó su panel de datos")
        # A few more passes, so the frame rate of the game's frames is in too.
        time.sleep(4)
        r = esperar(dibujada, 10, "la superposición dejó de dibujar su panel de datos")
        ancho, alto, claros, rojos, claros_lejos = r
        verificar((ancho, alto) == (1280, 720), f"la captura tiene el tamaño del monitor del juego: {ancho}x{alto}")
        verificar(claros > 150, f"el panel de datos tiene texto claro arriba a la izquierda: {claros}")
        verificar(rojos > 10, f"está el cuadradito rojo de la marca: {rojos}")
        verificar(claros_lejos < claros // 4, f"el resto de la ventana queda vacío: {claros_lejos} contra {claros}")
        print(f"captura: {archivo}")
        print("superposición: todo bien")
        return 0


if __name__ == "__main__":
    ejecutar(main)
