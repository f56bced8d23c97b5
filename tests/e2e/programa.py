"""The real program under Xvfb, driven through WebKitWebDriver: what the
end-to-end tests share to start it and sign in.

A screen of its own (Xvfb), WebKitWebDriver on a free port, the local double
of the hosted backend on the address the build talks to (its mails on a
pipe), a temporary folder with the data folders and the simulated Windows,
and the program started by the driver through envoltorio.sh, which keeps its
exit code where the test can read it.
"""
import base64
import contextlib
import fcntl
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

AQUI = os.path.dirname(os.path.abspath(__file__))
RAIZ = os.path.abspath(os.path.join(AQUI, "..", ".."))


class Fallo(Exception):
    pass


def verificar(condicion, texto):
    if not condicion:
        raise Fallo(texto)
    print("ok -", texto.split(":")[0] if ":" in texto else texto)


def esperar(condicion, tope, texto):
    fin = time.monotonic() + tope
    ultimo = None
    while time.monotonic() < fin:
        try:
            ultimo = condicion()
            if ultimo:
                return ultimo
        except Exception as e:  # the page may still be loading
            ultimo = e
        time.sleep(0.2)
    raise Fallo(f"{texto} (último valor: {ultimo!r})")


def puerto_libre():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def requerir(*programas):
    for prog in programas:
        if not shutil.which(prog):
            raise Fallo(f"Falta {prog}: instalá los paquetes de scripts/paquetes-debian.txt.")


class WebDriver:
    def __init__(self, puerto):
        self.base = f"http://127.0.0.1:{puerto}"
        self.sesion = None

    def pedir(self, metodo, ruta, cuerpo=None, tope=60):
        datos = None if cuerpo is None else json.dumps(cuerpo).encode()
        req = urllib.request.Request(self.base + ruta, data=datos, method=metodo,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=tope) as r:
                return json.loads(r.read() or b"null")
        except urllib.error.HTTPError as e:
            raise Fallo(f"WebDriver {metodo} {ruta}: {e.code} {e.read()[:500]!r}")

    def abrir(self, binario, args):
        capacidades = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": binario, "args": args}}}}
        r = self.pedir("POST", "/session", capacidades, tope=90)
        self.sesion = r["value"]["sessionId"]

    def script(self, codigo, *args):
        return self.pedir("POST", f"/session/{self.sesion}/execute/sync",
                          {"script": codigo, "args": list(args)})["value"]

    def script_async(self, codigo, *args):
        return self.pedir("POST", f"/session/{self.sesion}/execute/async",
                          {"script": codigo, "args": list(args)})["value"]

    def elemento(self, xpath, tope=30):
        def buscar():
            r = self.pedir("POST", f"/session/{self.sesion}/elements", {"using": "xpath", "value": xpath})["value"]
            return r[0] if r else None
        e = esperar(buscar, tope, f"no apareció {xpath}")
        return next(iter(e.values()))

    def escribir(self, xpath, texto):
        e = self.elemento(xpath)
        self.pedir("POST", f"/session/{self.sesion}/element/{e}/clear", {})
        self.pedir("POST", f"/session/{self.sesion}/element/{e}/value", {"text": texto})

    def tocar(self, xpath):
        self.pedir("POST", f"/session/{self.sesion}/element/{self.elemento(xpath)}/click", {})

    def ir(self, url):
        self.pedir("POST", f"/session/{self.sesion}/url", {"url": url})

    def captura(self):
        return base64.b64decode(self.pedir("GET", f"/session/{self.sesion}/screenshot")["value"])


def pantalla_virtual(ancho=1400, alto=900):
    """An Xvfb screen; answers (process, display name)."""
    lector, escritor = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(escritor), "-screen", "0", f"{ancho}x{alto}x24",
                             "-nolisten", "tcp"], pass_fds=[escritor],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(escritor)
    with os.fdopen(lector) as f:
        return xvfb, ":" + f.readline().strip()


def entorno_programa(carpeta, pantalla, programa):
    """The environment the program runs in: its display, the data folders and
    the simulated Windows inside `carpeta`, automation on."""
    entorno = dict(os.environ)
    for v in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
        entorno.pop(v, None)
    entorno.update({
        "DISPLAY": pantalla,
        "LUMO_DIR_DATOS": os.path.join(carpeta, "datos"),
        "LUMO_DIR_LOCAL": os.path.join(carpeta, "local"),
        "LUMO_WINDOWS_SIMULADO": os.path.join(carpeta, "windows-simulado.json"),
        "LUMO_AUTOMATIZACION": "1",
        "LUMO_E2E_PROGRAMA": os.path.abspath(programa),
        "LUMO_E2E_CODIGO": os.path.join(carpeta, "codigo"),
        "GDK_BACKEND": "x11",
    })
    return entorno


def arrancar_driver(entorno):
    """WebKitWebDriver on a free port; answers (process, client)."""
    puerto = puerto_libre()
    driver = subprocess.Popen(["WebKitWebDriver", f"--port={puerto}"], env=entorno,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wd = WebDriver(puerto)
    try:
        esperar(lambda: wd.pedir("GET", "/status", tope=2), 20, "WebKitWebDriver no arrancó")
    except Fallo:
        driver.kill()
        raise
    return driver, wd


_turno_backend = None


def arrancar_backend(carpeta):
    """The local backend on the address the build talks to, its codes on a pipe."""
    with open(os.path.join(RAIZ, "backend", "local.json")) as f:
        puerto = json.load(f)["url"].rsplit(":", 1)[1]
    # One address for the whole machine: test runs of other checkouts wait
    # their turn here. The lock lasts as long as this process.
    global _turno_backend
    _turno_backend = open(os.path.join(tempfile.gettempdir(), f"lumo-backend-local-{puerto}.lock"), "w")
    fin = time.monotonic() + 900
    while True:
        try:
            fcntl.flock(_turno_backend, fcntl.LOCK_EX | fcntl.LOCK_NB)
            break
        except BlockingIOError:
            if time.monotonic() > fin:
                raise Fallo(f"otra prueba tiene tomado el puerto {puerto} del backend local hace más de 15 minutos")
            time.sleep(0.5)
    with socket.socket() as s:
        if s.connect_ex(("127.0.0.1", int(puerto))) == 0:
            raise Fallo(f"El puerto {puerto} del backend local ya está en uso (¿hay un ./scripts/run abierto?).")
    datos = os.path.join(carpeta, "backend")
    os.makedirs(datos)
    os.chmod(carpeta, 0o755)
    proc = subprocess.Popen(["node", os.path.join(RAIZ, "backend", "doble", "principal.mjs"), "--datos", datos,
                             "--rapido", "--espera-correo", "0"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True)
    lineas = []

    def leer():
        for l in proc.stdout:
            lineas.append(l.rstrip("\n"))
    threading.Thread(target=leer, daemon=True).start()
    esperar(lambda: any("listo en" in l for l in lineas) or proc.poll() is not None, 120, "el backend local no arrancó")
    if proc.poll() is not None:
        raise Fallo("el backend local no arrancó: " + " | ".join(lineas[-10:]))
    return proc, lineas


def abrir_programa(wd):
    """The program, started by the driver; waits for its page."""
    wd.abrir(os.path.join(AQUI, "envoltorio.sh"), [])
    esperar(lambda: wd.script("return document.readyState") == "complete", 60, "la página no cargó")


def cuenta_nueva(wd, lineas, email):
    """Creates an account through the real page, activates it, chooses a name."""
    boton = "//button[normalize-space()='{}']".format
    wd.tocar("//*[@role='tab' and normalize-space()='Crear cuenta']")
    wd.escribir("//label[span='Mail']/input", email)
    wd.escribir("//label[span='Contraseña']/input", "secreto1")
    wd.escribir("//label[span='Repetí la contraseña']/input", "secreto1")
    wd.tocar("//form//button[@type='submit' and normalize-space()='Crear cuenta']")
    wd.elemento("//h1[normalize-space()='Activá tu cuenta']")
    codigo = esperar(lambda: next((l.rsplit(" ", 1)[1] for l in reversed(lineas) if email in l and "Código" in l), None),
                     30, "no llegó el código al correo del backend local")
    verificar(re.fullmatch(r"\d{6}", codigo) is not None, f"el código del correo tiene seis números: {codigo}")
    wd.escribir("//label[span='Código']/input", codigo)
    wd.tocar(boton("Activar cuenta"))
    wd.elemento("//h1[normalize-space()='Elegí tu nombre de usuario']")
    campo = wd.elemento("//input[@aria-label='Nombre de usuario']")
    valor = wd.pedir("GET", f"/session/{wd.sesion}/element/{campo}/property/value")["value"]
    verificar(valor == email.split("@")[0], f"el nombre propuesto sale del mail: {valor}")
    wd.elemento("//*[@role='status' and normalize-space()='Disponible']")
    wd.tocar(boton("Continuar"))
    print("ok - cuenta creada con el código del correo, nombre elegido")


def terminar(procesos):
    """Ends the processes a test started, newest first."""
    for p in reversed(procesos):
        p.terminate()
        try:
            p.wait(timeout=10)
        except subprocess.TimeoutExpired:
            p.kill()


def carpeta_temporal():
    return tempfile.mkdtemp(prefix="lumo-e2e-")


@contextlib.contextmanager
def sesion():
    """A fresh temporary folder and the list of the processes a test starts
    (append each one as it starts): on the way out, however it went, the
    processes are ended and the folder removed."""
    carpeta = carpeta_temporal()
    procesos = []
    try:
        yield carpeta, procesos
    finally:
        terminar(procesos)
        shutil.rmtree(carpeta, ignore_errors=True)


def ejecutar(principal):
    """A test script's entry: ends the process with what principal() answers,
    or with 1 after "FALLA: <what>" on stderr when a check failed."""
    try:
        sys.exit(principal())
    except Fallo as e:
        print("FALLA:", e, file=sys.stderr)
        sys.exit(1)


def saltear_primeros_pasos(wd):
    """A new account opens the first-steps assistant over the shell; skips it
    as a user does."""
    wd.tocar("//*[@role='dialog' and @aria-label='Primeros pasos']//button[normalize-space()='Saltear, ya sé usarla']")
    esperar(lambda: not wd.script("return !!document.querySelector('[role=dialog][aria-label=\"Primeros pasos\"]')"), 20,
            "el asistente no se cerró")
