// Pieces the three CS2 pages share: the player picture, the pending player
// another page asks "Buscar jugador" to open, the recent lookups and the
// Steam profile opener.
import { useState } from "react";
import { abrir } from "../confianza";
import { leerJson, escribirJson } from "../almacen";
import { agregarReciente, esSteam64 } from "./logica";
import type { Reciente } from "./tipos";
import "./cs2.css";

// Only a picture the backend gave as https is drawn; else, or when it does
// not load, the initial.
export function Avatar(props: { url: string | null | undefined; nombre: string; tamano?: number }) {
  const t = props.tamano ?? 32;
  const [fallo, setFallo] = useState<string | null>(null);
  const seguro = typeof props.url === "string" && /^https:\/\//.test(props.url) && fallo !== props.url;
  return seguro ? (
    <img className="cs2-avatar" src={props.url!} alt="" width={t} height={t} referrerPolicy="no-referrer" onError={() => setFallo(props.url ?? null)} />
  ) : (
    <span className="cs2-avatar cs2-inicial" style={{ width: t, height: t }} aria-hidden="true">
      {(props.nombre.trim()[0] ?? "?").toUpperCase()}
    </span>
  );
}

let pendiente: string | null = null;
// Another page sets a SteamID64 and switches to `jugadores`, which looks it up once.
export function abrirFicha(steam64: string, ir: (id: string) => void) {
  if (esSteam64(steam64)) pendiente = steam64;
  ir("jugadores");
}
export function tomarPendiente(): string | null {
  const p = pendiente;
  pendiente = null;
  return p;
}

const RECIENTES = "fichas-recientes";
export function leerRecientes(): Reciente[] {
  const v = leerJson<unknown>(RECIENTES, []);
  return Array.isArray(v) ? v.filter((r): r is Reciente => typeof r === "object" && r !== null && esSteam64((r as Reciente).steam64)) : [];
}
export function guardarReciente(r: Reciente): Reciente[] {
  const lista = agregarReciente(leerRecientes(), r);
  escribirJson(RECIENTES, lista);
  return lista;
}

// Opens a profile address only when it is an https Steam Community one.
export function esPerfilSteam(url: unknown): url is string {
  if (typeof url !== "string") return false;
  try {
    const u = new URL(url);
    return u.protocol === "https:" && u.hostname === "steamcommunity.com" && u.username === "" && u.password === "" && u.port === "";
  } catch {
    return false;
  }
}
export function abrirPerfil(url: unknown) {
  if (esPerfilSteam(url)) abrir(new URL(url).href).catch(() => {});
}

export const numeroAr = (n: number | null | undefined, decimales = 0) =>
  typeof n === "number" && Number.isFinite(n) ? n.toLocaleString("es-AR", { minimumFractionDigits: decimales, maximumFractionDigits: decimales }) : "—";
