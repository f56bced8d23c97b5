// The public player card (banner, avatar, name, team, country, bio and
// networks), shared by the game profiles page and the profile page. Handles
// come from other users through the backend: a button opens only the address
// built from a valid handle on its network's own https host, and a Steam
// button only a Steam Community profile address.
import { useState } from "react";
import { abrir } from "../../confianza";
import { backend } from "../../servicios/backend";
import { REDES, nombrePais } from "./catalogo";
import { ENLACE_NO_STEAM, enlaceRed, esPerfilSteam, type Jugador } from "./logica";

export const BUCKET_FOTOS = "fotos-jugadores";

// The public address of a stored path of the players' bucket, or null.
export function urlFoto(ruta: string | null | undefined): string | null {
  if (!ruta || !/^[0-9a-f-]{36}\/(banner-[0-9a-f-]{36}|\d{1,16})\.webp$/.test(ruta)) return null;
  return backend.storage.from(BUCKET_FOTOS).getPublicUrl(ruta).data.publicUrl;
}

export function Avatar(props: { foto: string | null; nombre: string | null | undefined; tamano?: number; clase?: string }) {
  const [roto, setRoto] = useState(false);
  const inicial = (props.nombre?.trim()[0] ?? "?").toUpperCase();
  const lado = props.tamano ?? 40;
  return (
    <span className={`avatar ${props.clase ?? ""}`} style={{ width: lado, height: lado }} aria-hidden="true">
      {props.foto && !roto ? <img src={props.foto} alt="" onError={() => setRoto(true)} /> : inicial}
    </span>
  );
}

// Opens a network address; the Steam one only as a community profile.
export async function abrirRed(red: string, handle: string, abrirCon: (d: string) => Promise<void> = abrir): Promise<void> {
  const d = enlaceRed(red, handle);
  if (!d) throw new Error("Ese usuario no tiene un formato válido y no se abrió.");
  if (red === "steam" && !esPerfilSteam(d)) throw new Error(ENLACE_NO_STEAM);
  await abrirCon(d);
}

export function TarjetaJugador(props: { usuario: string | null; jugador: Jugador | null; esMio: boolean; detalle?: string; alMensaje?: (t: string) => void; sacarFoto?: () => void }) {
  const j = props.jugador ?? {};
  const [leerMas, setLeerMas] = useState(false);
  const banner = urlFoto(j.banner);
  const bio = j.bio ?? "";
  const larga = bio.length > 160;
  const redes = REDES.filter((r) => typeof j.redes?.[r.id] === "string" && j.redes[r.id] !== "");
  const fila = (t: string, v: string | null | undefined) => (
    <div className="jugador-dato">
      <span className="suave">{t}</span>
      <span>{v && v.trim() ? v : "—"}</span>
    </div>
  );
  return (
    <section className="tarjeta jugador-tarjeta" aria-label={`Jugador @${props.usuario ?? "anónimo"}`}>
      <div className="jugador-banner" style={banner ? { backgroundImage: `url("${banner}")` } : undefined} />
      <div className="jugador-cabeza">
        <Avatar foto={urlFoto(j.foto)} nombre={props.usuario} tamano={72} clase="grande" />
        {props.sacarFoto && !props.esMio && j.foto && (
          <button type="button" className="boton-chico" title="Sacar la foto (admin)" onClick={props.sacarFoto}>
            Sacar foto
          </button>
        )}
        <div>
          <h2>
            @{props.usuario ?? "anónimo"} {props.esMio && <span className="chip">Vos</span>}
          </h2>
          {props.detalle && <p className="suave">{props.detalle}</p>}
        </div>
      </div>
      <div className="jugador-datos">
        {fila("Equipo", j.equipo)}
        {fila("País", nombrePais(j.pais))}
        {fila("Nombre", j.nombre)}
        {fila("Perfil", props.usuario ? `@${props.usuario}` : null)}
      </div>
      {bio && (
        <p className="jugador-bio">
          {larga && !leerMas ? `${bio.slice(0, 160)}…` : bio}{" "}
          {larga && (
            <button type="button" className="enlace" onClick={() => setLeerMas(!leerMas)}>
              {leerMas ? "Leer menos" : "Leer más"}
            </button>
          )}
        </p>
      )}
      {redes.length > 0 && (
        <div className="jugador-redes">
          {redes.map((r) => {
            const h = j.redes![r.id];
            const copiar = r.direccion === null;
            return (
              <button
                key={r.id}
                type="button"
                className="boton-chico"
                title={copiar ? `${r.nombre}: ${h} (copiar)` : `${r.nombre}: ${h}`}
                onClick={() => {
                  if (copiar) void navigator.clipboard?.writeText(h).catch(() => {});
                  else abrirRed(r.id, h).catch((e: unknown) => props.alMensaje?.(e instanceof Error ? e.message : String(e)));
                }}
              >
                {r.nombre}
              </button>
            );
          })}
        </div>
      )}
    </section>
  );
}
