#!/usr/bin/env python3
"""One picture per page of the main window, in the real program under Xvfb
at its own size (1180 x 760) with the simulated Windows and the local
backend behind it, into the test artifacts folder: a person can look at
every page without running anything.

The pages and the states worth a picture are the rows of paginas.py. The
program is signed in once with a new account; each page is then opened as
the shell does with "La última que usé" and a reload.
"""
import argparse
import json
import os
import re
import subprocess
import time

from paginas import CAPTURAS, ESTADO
from programa import (RAIZ, Fallo, abrir_programa, arrancar_backend, arrancar_driver, cuenta_nueva, ejecutar,
                      entorno_programa, esperar, pantalla_virtual, requerir, saltear_primeros_pasos, sesion, verificar)

# The page id the shell opens with after a reload.
ABRIR_EN = """
const [id] = arguments;
const prefs = JSON.parse(localStorage.getItem("preferencias") || "{}");
localStorage.setItem("preferencias", JSON.stringify({ ...prefs, abrirEn: "ultima" }));
localStorage.setItem("ultima-seccion", id);
location.reload();
"""

# One command through the page bridge, waiting for the host's answer.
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

# The address of the Deadlock statistics service: the loopback double.
SERVICIO_DEADLOCK = """
const [direccion] = arguments;
const previos = JSON.parse(localStorage.getItem("servicios-externos") || "{}");
localStorage.setItem("servicios-externos", JSON.stringify({ ...previos, deadlock: direccion }));
"""


def arrancar_doble_deadlock():
    """The loopback double of the Deadlock statistics service (web/pruebas);
    answers (process, address)."""
    proc = subprocess.Popen(["node", os.path.join(RAIZ, "web", "pruebas", "deadlock-doble.mjs")],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    m = re.search(r"listo en (http://\S+)", proc.stdout.readline())
    if not m:
        proc.kill()
        raise Fallo("el doble del servicio de Deadlock no arrancó")
    return proc, m.group(1)


TITULO = "return [...document.querySelectorAll('h1')].map((h) => h.innerText.trim())"


def titulos_de_paginas():
    """The page titles from the interface's page table, by id."""
    ruta = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web", "src", "shell", "tabla.ts")
    texto = open(ruta, encoding="utf-8").read()
    return dict(re.findall(r'\{ id: "([A-Za-z]+)", titulo: "([^"]+)"', texto))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--programa", required=True)
    ap.add_argument("--artefactos", required=True)
    ap.add_argument("--solo", help="only the rows whose name holds this text")
    a = ap.parse_args()
    requerir("Xvfb", "WebKitWebDriver")
    os.makedirs(a.artefactos, exist_ok=True)
    titulos = titulos_de_paginas()
    with sesion() as (carpeta, procesos):
        xvfb, pantalla = pantalla_virtual()
        procesos.append(xvfb)
        entorno = entorno_programa(carpeta, pantalla, a.programa)
        with open(entorno["LUMO_WINDOWS_SIMULADO"], "w", encoding="utf-8") as f:
            json.dump(ESTADO, f, ensure_ascii=False, indent=2)
        driver, wd = arrancar_driver(entorno)
        procesos.append(driver)
        backend, correo = arrancar_backend(carpeta)
        procesos.append(backend)
        doble_deadlock, direccion_deadlock = arrancar_doble_deadlock()
        procesos.append(doble_deadlock)
        abrir_programa(wd)
        cuenta_nueva(wd, correo, "capturas@prueba.ar")
        # A new account opens the first-steps assistant: its picture, then it
        # is skipped and the pages are drawn without it.
        wd.elemento("//*[@role='dialog' and @aria-label='Primeros pasos']//h1", tope=60)
        time.sleep(1.5)
        archivo = os.path.join(a.artefactos, "captura-primeros-pasos.png")
        with open(archivo, "wb") as f:
            f.write(wd.captura())
        verificar(os.path.getsize(archivo) > 1000, f"captura de primeros-pasos: {archivo}")
        saltear_primeros_pasos(wd)
        wd.script(SERVICIO_DEADLOCK, direccion_deadlock)
        tamano = wd.script("return [window.innerWidth, window.innerHeight]")
        verificar(tamano == [1180, 760], f"la ventana tiene el tamaño del programa: {tamano}")
        hechas = ["primeros-pasos"]
        for nombre, id_pagina, espera, toques, antes in CAPTURAS:
            if a.solo and a.solo not in nombre:
                continue
            for comando, args in antes:
                r = wd.script_async(INVOCAR, comando, args)
                verificar(r.get("ok") is True, f"{nombre}: {comando} antes de la captura: {r}")
            wd.script(ABRIR_EN, id_pagina)
            time.sleep(0.5)
            esperar(lambda: wd.script("return document.readyState") == "complete", 60, f"{nombre}: la página no cargó")
            if espera is None:
                titulo = titulos.get(id_pagina, id_pagina)
                esperar(lambda: titulo in wd.script(TITULO), 60, f"{nombre}: no se dibujó «{titulo}»")
            else:
                wd.elemento(espera, tope=60)
            for x in toques:
                wd.tocar(x)
                time.sleep(0.3)
            time.sleep(1.5)  # the page's reads and the fonts settle before the picture
            archivo = os.path.join(a.artefactos, f"captura-{nombre}.png")
            with open(archivo, "wb") as f:
                f.write(wd.captura())
            verificar(os.path.getsize(archivo) > 1000, f"captura de {nombre}: {archivo}")
            hechas.append(nombre)
        with open(os.path.join(a.artefactos, "capturas.json"), "w", encoding="utf-8") as f:
            json.dump(hechas, f, ensure_ascii=False, indent=2)
        print("capturas: todo bien")
        return 0


if __name__ == "__main__":
    ejecutar(main)
