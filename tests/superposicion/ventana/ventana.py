#!/usr/bin/env python3
"""The real overlay window under Xvfb: the overlay loop of the program
follows a stand-in game of the simulated Windows. The window appears over the
game's monitor, transparent (32-bit visual), on top, without focus or taskbar
entry; it moves with the game to another monitor, hides when the desktop is
in front and shows again with the game."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

TITULO = "Ombrevale Lumo - Superposición"


class Fallo(Exception):
    pass


def esperar(f, segundos, que):
    fin = time.time() + segundos
    while time.time() < fin:
        r = f()
        if r:
            return r
        time.sleep(0.1)
    raise Fallo(que)


def verificar(cond, que):
    if not cond:
        raise Fallo(que)
    print("ok - " + que)


def main():
    programa = sys.argv[1]
    for p in ("Xvfb", "xdotool", "xprop", "xwininfo"):
        if not shutil.which(p):
            raise Fallo(f"Falta {p}: instalá los paquetes de scripts/paquetes-debian.txt.")
    carpeta = tempfile.mkdtemp(prefix="lumo-superposicion-")
    procesos = []
    try:
        lector, escritor = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(escritor), "-screen", "0", "1400x900x24", "-nolisten", "tcp"],
                                pass_fds=[escritor], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procesos.append(xvfb)
        os.close(escritor)
        with os.fdopen(lector) as f:
            pantalla = ":" + f.readline().strip()
        estado = os.path.join(carpeta, "windows-simulado.json")
        entorno = dict(os.environ)
        for v in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "LUMO_AUTOMATIZACION"):
            entorno.pop(v, None)
        entorno.update({"DISPLAY": pantalla, "LUMO_DIR_DATOS": os.path.join(carpeta, "datos"),
                        "LUMO_DIR_LOCAL": os.path.join(carpeta, "local"), "LUMO_WINDOWS_SIMULADO": estado,
                        "NO_AT_BRIDGE": "1", "GTK_A11Y": "none"})

        monitores = [{"x": 100, "y": 50, "ancho": 640, "alto": 480, "dispositivo": "\\\\.\\DISPLAY1", "ventanas": [77]},
                     {"x": 760, "y": 20, "ancho": 600, "alto": 400, "dispositivo": "\\\\.\\DISPLAY2", "ventanas": [88]}]

        def maquina(pid, ventana):
            datos = {"primerPlano": pid,
                     "escritorio": {"ventana": ventana, "monitores": monitores,
                                    "rutas": {"4242": "C:\\Juegos\\cs2\\cs2.exe", "10": "C:\\Windows\\explorer.exe"}}}
            temporal = estado + ".nuevo"
            with open(temporal, "w") as f:
                json.dump(datos, f)
            os.replace(temporal, estado)

        maquina(4242, 77)
        prog = subprocess.Popen([programa], env=entorno, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        procesos.append(prog)

        def visibles():
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{TITULO}$"], env=entorno,
                               capture_output=True, text=True)
            return r.stdout.split()

        def geometria(w):
            r = subprocess.run(["xwininfo", "-id", w], env=entorno, capture_output=True, text=True).stdout
            campo = lambda n: int(re.search(n + r":\s+(-?\d+)", r).group(1))
            return (campo("Absolute upper-left X"), campo("Absolute upper-left Y"), campo("Width"), campo("Height"),
                    campo("Depth"))

        w = esperar(visibles, 30, "la superposición aparece con el juego al frente")[0]
        verificar(esperar(lambda: geometria(w)[:4] == (100, 50, 640, 480), 10,
                          f"la superposición no cubre el monitor del juego: {geometria(w)}"),
                  "cubre el monitor del juego")
        verificar(geometria(w)[4] == 32, "tiene un visual con transparencia")
        p = subprocess.run(["xprop", "-id", w], env=entorno, capture_output=True, text=True).stdout
        for marca in ("_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR"):
            verificar(marca in p, f"lleva {marca}")
        verificar("accepts input or input focus: False" in p, "no toma el foco")

        maquina(4242, 88)  # the game went to the other monitor
        verificar(esperar(lambda: geometria(w)[:4] == (760, 20, 600, 400), 10,
                          f"no siguió al juego: {geometria(w)}"), "sigue al juego al otro monitor")

        maquina(10, 99)  # the desktop in front
        verificar(esperar(lambda: not visibles(), 10, "no se ocultó con el escritorio al frente") is not None,
                  "se oculta con el escritorio al frente")
        maquina(4242, 77)
        esperar(visibles, 10, "no volvió a mostrarse con el juego")
        verificar(esperar(lambda: geometria(w)[:4] == (100, 50, 640, 480), 10, "no volvió al monitor del juego"),
                  "vuelve a mostrarse con el juego")

        prog.stdin.close()
        rc = prog.wait(timeout=30)
        verificar(rc == 0, f"el programa termina con 0 ({rc}: {prog.stderr.read()[-300:]})")
    finally:
        for p in reversed(procesos):
            if p.poll() is None:
                p.kill()
                p.wait()
        shutil.rmtree(carpeta, ignore_errors=True)


if __name__ == "__main__":
    try:
        main()
    except Fallo as e:
        print("FALLO: " + str(e))
        sys.exit(1)
