// Addresses of the public services the pages use in the browser: the
// internet speed test and the favicon service of the download catalogue.
// They are settings, never built into a page: the build passes them
// (LUMO_VELOCIDAD_URL, LUMO_ICONOS_URL) and the local-storage key
// "servicios-externos" ({velocidad, iconos}) can replace them. Only https
// addresses are taken, or plain http on this machine's loopback.
import { leerJson } from "../almacen";

declare const __LUMO_VELOCIDAD__: string;
declare const __LUMO_ICONOS__: string;

const DE_LA_BUILD = {
  velocidad: typeof __LUMO_VELOCIDAD__ === "string" ? __LUMO_VELOCIDAD__ : "",
  iconos: typeof __LUMO_ICONOS__ === "string" ? __LUMO_ICONOS__ : "",
};

export function direccionAceptable(d: unknown): d is string {
  if (typeof d !== "string" || !d) return false;
  try {
    const u = new URL(d.replace("{dominio}", "ejemplo.com"));
    if (u.username || u.password) return false;
    if (u.protocol === "https:") return true;
    return u.protocol === "http:" && (u.hostname === "127.0.0.1" || u.hostname === "localhost" || u.hostname === "[::1]");
  } catch {
    return false;
  }
}

function leer(clave: "velocidad" | "iconos"): string | null {
  const guardado = leerJson<Record<string, unknown>>("servicios-externos", {});
  const v = guardado && typeof guardado === "object" ? guardado[clave] : undefined;
  if (direccionAceptable(v)) return v;
  return direccionAceptable(DE_LA_BUILD[clave]) ? DE_LA_BUILD[clave] : null;
}

// Base address of the speed-test service (its paths "/__down" and "/__up").
export function servicioVelocidad(): string | null {
  const v = leer("velocidad");
  return v ? v.replace(/\/+$/, "") : null;
}

// The icon address of a vendor domain, or null (the card shows an initial).
export function iconoDeDominio(dominio: string): string | null {
  const plantilla = leer("iconos");
  if (!plantilla || !/^[a-z0-9.-]+$/i.test(dominio)) return null;
  return plantilla.includes("{dominio}") ? plantilla.replace("{dominio}", dominio) : `${plantilla.replace(/\/+$/, "")}/${dominio}`;
}
