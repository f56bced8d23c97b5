// Web addresses that come from backend data (a catalogue row, a video link)
// are opened only when they are plain https addresses: anything else (a
// file path, a script, another scheme) is refused with a text, never opened.
import { abrir } from "../confianza";

export const ENLACE_NO_SEGURO = "Ese enlace no es una dirección segura (https) y no se abrió.";

export function esHttps(direccion: unknown): direccion is string {
  if (typeof direccion !== "string") return false;
  try {
    const u = new URL(direccion);
    return u.protocol === "https:" && u.hostname !== "" && u.username === "" && u.password === "";
  } catch {
    return false;
  }
}

export async function abrirWeb(direccion: unknown, abrirCon: (d: string) => Promise<void> = abrir): Promise<void> {
  if (!esHttps(direccion)) throw new Error(ENLACE_NO_SEGURO);
  await abrirCon(new URL(direccion).href);
}
