// The interface preferences, kept in the window's local storage.
import { borrar, escribirJson, leerJson } from "./almacen";

export interface Preferencias {
  sinAnimaciones: boolean;
  abrirEn: "inicio" | "ultima";
  abrirReporte: boolean;
}

export const PREFERENCIAS_POR_DEFECTO: Preferencias = { sinAnimaciones: false, abrirEn: "inicio", abrirReporte: true };
const CLAVE = "preferencias";

export function leerPreferencias(): Preferencias {
  const guardadas = leerJson<unknown>(CLAVE, null);
  if (!guardadas || typeof guardadas !== "object" || Array.isArray(guardadas)) return { ...PREFERENCIAS_POR_DEFECTO };
  return { ...PREFERENCIAS_POR_DEFECTO, ...(guardadas as Partial<Preferencias>) };
}

export function aplicarPreferencias(p: Preferencias): void {
  document.documentElement.classList.toggle("sin-animaciones", p.sinAnimaciones === true);
}

export function escribirPreferencias(p: Preferencias): void {
  escribirJson(CLAVE, p);
  aplicarPreferencias(p);
}

export function restablecerPreferencias(): Preferencias {
  borrar(CLAVE);
  borrar("ultima-seccion");
  const p = { ...PREFERENCIAS_POR_DEFECTO };
  aplicarPreferencias(p);
  return p;
}
