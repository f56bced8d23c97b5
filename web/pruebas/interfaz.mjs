// What the browser tests share to show the built interface in Debian's
// Chromium: the build (LUMO_WEB_SALIDA), the origin the pages load from, the
// browser on the PATH, and the build served the way the host serves it.
import assert from "node:assert/strict";
import { accessSync, constants, existsSync, readFileSync } from "node:fs";
import { delimiter, extname, join, resolve } from "node:path";

export const SALIDA = process.env.LUMO_WEB_SALIDA ? resolve(process.env.LUMO_WEB_SALIDA) : "";
export const ORIGEN = "http://lumo.prueba";
const TIPOS = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".woff2": "font/woff2", ".woff": "font/woff", ".png": "image/png" };

// Fails the run when there is no build to show.
export function exigirInterfaz() {
  assert.ok(SALIDA && existsSync(join(SALIDA, "index.html")), `Falta la interfaz construida en LUMO_WEB_SALIDA (${SALIDA || "sin definir"}).`);
}

export function chromiumEnPath() {
  for (const d of (process.env.PATH ?? "").split(delimiter)) {
    const p = join(d, "chromium");
    try {
      accessSync(p, constants.X_OK);
      return p;
    } catch {
      /* sigue */
    }
  }
  throw new Error('No se encontró chromium en el PATH (paquete de Debian "chromium").');
}

// Answers a request of ORIGEN (a Playwright route) with the build's file:
// unknown paths, folders and anything outside the build get /index.html.
export function servirArchivo(ruta) {
  const url = new URL(ruta.request().url());
  let archivo = join(SALIDA, decodeURIComponent(url.pathname));
  if (!archivo.startsWith(SALIDA) || !existsSync(archivo) || url.pathname.endsWith("/")) archivo = join(SALIDA, "index.html");
  return ruta.fulfill({ status: 200, contentType: TIPOS[extname(archivo)] ?? "application/octet-stream", body: readFileSync(archivo) });
}
