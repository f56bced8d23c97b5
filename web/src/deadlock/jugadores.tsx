// "Buscar jugador" (Deadlock): find any player by Steam link, SteamID64 or
// friend code and show a card with rank, recent form, heroes and matches.
import { useEffect, useRef, useState } from "react";
import { leerJson, escribirJson } from "../almacen";
import { Pestanas } from "../componentes/controles";
import { comandos } from "../servicios/comandos";
import type { PropsPagina } from "../shell/paginas";
import { dlMiles, dlMinSeg } from "./cliente";
import { Avatar, FilaPartida, IconoHeroe, Vacio, abrirPerfil, memoria, nombreHeroe, textoDe } from "./comun";
import { agregarReciente, colorWinrate, fmt, leerRecientes, porcentaje, total, ultimas, type Reciente } from "./estadisticas";
import { dl } from "./real";
import type { DlFicha, DlHeroe } from "./tipos";
import "./deadlock.css";

export const SIN_CUENTA_BUSCAR = "No encontramos una cuenta de Steam en esta PC. Pegá el link de tu perfil.";
const CLAVE_RECIENTES = "deadlock-recientes";

export function DeadlockJugadores(_: PropsPagina) {
  const [heroes, setHeroes] = useState<Map<number, DlHeroe>>(new Map());
  const [campo, setCampo] = useState("");
  const [ocupado, setOcupado] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [ficha, setFicha] = useState<DlFicha | null>(null);
  const [recientes, setRecientes] = useState<Reciente[]>(() => leerRecientes(leerJson<unknown>(CLAVE_RECIENTES, [])));
  const ocupadoRef = useRef(false);

  async function abrirCuenta(cuenta: number | Promise<number>) {
    ocupadoRef.current = true;
    setOcupado(true);
    setError(null);
    try {
      const f = await dl.dlFicha(await cuenta);
      setFicha(f);
      setCampo(String(f.cuenta));
      setRecientes((l) => {
        const nueva = agregarReciente(l, { cuenta: f.cuenta, nombre: f.nombre, avatar: f.avatar });
        escribirJson(CLAVE_RECIENTES, nueva);
        return nueva;
      });
    } catch (e) {
      setError(textoDe(e));
    } finally {
      ocupadoRef.current = false;
      setOcupado(false);
    }
  }

  useEffect(() => {
    dl.dlHeroes().then(setHeroes, () => {});
    const p = memoria.pendiente;
    if (p !== null) {
      memoria.pendiente = null;
      void abrirCuenta(p);
    }
  }, []);

  function buscar(t = campo) {
    if (!t.trim() || ocupadoRef.current) return;
    void abrirCuenta(dl.dlCuentaDeTexto(t));
  }

  async function miFicha() {
    const s = await comandos.steamCuenta().catch(() => null);
    if (s) {
      setCampo(s);
      buscar(s);
    } else setError(SIN_CUENTA_BUSCAR);
  }

  return (
    <div className="pagina pagina-ancha dl-pagina">
      <div className="dl-columnas">
        <div className="lado">
          <form
            className="tarjeta"
            aria-label="Buscar un jugador"
            onSubmit={(e) => {
              e.preventDefault();
              buscar();
            }}
          >
            <h2>Buscar un jugador</h2>
            <p>De Deadlock: pegá el link de su perfil de Steam.</p>
            <input className="dl-campo" value={campo} placeholder="Link de Steam, SteamID64 o código de amigo" aria-label="Link de Steam, SteamID64 o código de amigo" onChange={(e) => setCampo(e.target.value)} />
            <div className="dl-botones">
              <button type="submit" className="boton primario" disabled={ocupado || !campo.trim()}>
                {ocupado ? "Buscando…" : "Buscar"}
              </button>
              <button type="button" className="boton" disabled={ocupado} onClick={() => void miFicha()}>
                Mi ficha
              </button>
            </div>
            {error && (
              <p role="alert" className="mensaje error">
                {error}
              </p>
            )}
          </form>
          <section className="tarjeta" aria-label="Buscados hace poco">
            <h3>
              Buscados hace poco <span className="suave">{recientes.length}</span>
            </h3>
            {recientes.length === 0 ? (
              <p>Los jugadores que busques quedan acá para volver a abrirlos con un clic.</p>
            ) : (
              <ul className="dl-recientes">
                {recientes.map((r) => (
                  <li key={r.cuenta}>
                    <button type="button" className={ficha?.cuenta === r.cuenta ? "activo" : undefined} disabled={ocupado} onClick={() => void abrirCuenta(r.cuenta)}>
                      <Avatar src={r.avatar} nombre={r.nombre} />
                      <span>{r.nombre}</span>
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </section>
          <p className="nota suave">En la ficha, tocá una partida para ver a los 12 jugadores, y a cualquiera de ellos para abrir su ficha.</p>
        </div>
        <div>
          {ficha ? (
            <Ficha key={ficha.cuenta + ":" + ficha.actualizado} ficha={ficha} heroes={heroes} ocupado={ocupado} onActualizar={() => void abrirCuenta(ficha.cuenta)} onJugador={(c) => void abrirCuenta(c)} />
          ) : ocupado ? (
            <Vacio titulo="Buscando al jugador…" texto="Juntamos sus datos públicos. Tarda unos segundos." />
          ) : (
            <Introduccion onMiFicha={() => void miFicha()} />
          )}
        </div>
      </div>
    </div>
  );
}

function Introduccion(props: { onMiFicha: () => void }) {
  const puntos = [
    ["Rango", "Con el que terminó su última clasificatoria."],
    ["Cómo le viene yendo", "Winrate y KDA de sus últimas partidas: verde si gana más de lo que pierde."],
    ["Sus héroes", "Los que más juega y con cuánto winrate."],
    ["Sus partidas", "Cada una con los 12 jugadores y lo que hizo cada uno."],
  ];
  return (
    <section className="tarjeta dl-intro" aria-label="Conocé a cualquier jugador de Deadlock">
      <h2>Conocé a cualquier jugador de Deadlock</h2>
      <p>Buscá a un rival, a un compañero o a vos mismo y mirá cómo viene jugando.</p>
      <ul>
        {puntos.map(([t, x]) => (
          <li key={t}>
            <strong>{t}</strong>: {x}
          </li>
        ))}
      </ul>
      <div>
        <button type="button" className="boton" onClick={props.onMiFicha}>
          Ver mi ficha
        </button>
      </div>
    </section>
  );
}

export function BloqueRango(props: { ficha: DlFicha; nota: string; sinNota: string }) {
  const r = props.ficha.rango;
  return (
    <div className="dl-rango" style={r ? { borderColor: r.color, background: `color-mix(in srgb, ${r.color} 14%, transparent)` } : undefined}>
      {r && <img src={r.imagen} alt="" />}
      <div>
        <span className="suave">Rango</span>
        <strong style={r ? { color: r.color } : undefined}>{r ? `${r.nombre} ${r.sub}` : "Sin rango"}</strong>
        <small className="suave">{r ? props.nota : props.sinNota}</small>
      </div>
    </div>
  );
}

function Ficha(props: { ficha: DlFicha; heroes: Map<number, DlHeroe>; ocupado: boolean; onActualizar: () => void; onJugador: (c: number) => void }) {
  const f = props.ficha;
  const [pestana, setPestana] = useState("ultimas");
  const [todas, setTodas] = useState(false);
  const u = ultimas(f.historial);
  const t = total(f.heroes);
  const linea = (f.pais ? `${f.pais} · ` : "") + (f.partidas30d !== null ? `${fmt(f.partidas30d)} partidas en los últimos 30 días` : `Código de amigo ${f.cuenta}`);
  const visibles = todas ? f.historial : f.historial.slice(0, 8);
  const host = dl.host();
  const Dato = (p: { t: string; v: string; color?: string }) => (
    <div className="dl-dato">
      <span className="suave">{p.t}</span>
      <strong style={p.color ? { color: p.color } : undefined}>{p.v}</strong>
    </div>
  );
  return (
    <section className="dl-ficha" aria-label={`Ficha de ${f.nombre}`}>
      <header className="tarjeta dl-ficha-cabeza">
        <Avatar src={f.avatar} nombre={f.nombre} />
        <div>
          <h2>{f.nombre}</h2>
          <p>{linea}</p>
        </div>
        <div className="dl-botones">
          <button type="button" className="boton" onClick={() => abrirPerfil(f.perfil)}>
            Ver en Steam
          </button>
          <button type="button" className="boton" disabled={props.ocupado} onClick={props.onActualizar}>
            {props.ocupado ? "Actualizando…" : "Actualizar"}
          </button>
        </div>
      </header>
      <BloqueRango ficha={f} nota="Al terminar su última clasificatoria" sinNota="No jugó clasificatorias" />
      <Pestanas
        etiqueta="Resumen"
        valor={pestana}
        onCambio={setPestana}
        pestanas={[
          {
            id: "ultimas",
            titulo: "Últimas partidas",
            contenido: u ? (
              <div className="tarjeta">
                <h3>Últimas {f.historial.length} partidas</h3>
                <div className="dl-datos">
                  <Dato t="Winrate" v={u.winrate === null ? "—" : `${u.winrate}%`} color={colorWinrate(u.winrate)} />
                  <Dato t="K/D/A" v={[u.k, u.d, u.a].map((x) => fmt(x, 1)).join(" / ")} />
                  <Dato t="KDA" v={fmt(u.kda, 2)} />
                  <Dato t="Almas por partida" v={dlMiles(Math.round(u.almas))} />
                  <Dato t="Duración promedio" v={dlMinSeg(u.duracion)} />
                </div>
              </div>
            ) : (
              <p className="suave">Sin partidas registradas.</p>
            ),
          },
          {
            id: "heroes",
            titulo: "Héroes",
            contenido: (
              <div className="tarjeta">
                <h3>Héroes más jugados</h3>
                {f.heroes.length === 0 ? (
                  <p>Sin datos por héroe.</p>
                ) : (
                  <ul className="dl-heroes">
                    {f.heroes.slice(0, 5).map((h) => {
                      const w = porcentaje(h.victorias, h.partidas);
                      return (
                        <li key={h.heroe}>
                          <IconoHeroe heroe={props.heroes.get(h.heroe)} />
                          <span>{nombreHeroe(props.heroes, h.heroe)}</span>
                          <span className="suave">{fmt(h.partidas)} pj</span>
                          <strong style={{ color: colorWinrate(w) }}>{w === null ? "—" : `${w}%`}</strong>
                        </li>
                      );
                    })}
                  </ul>
                )}
              </div>
            ),
          },
          {
            id: "total",
            titulo: "Total",
            contenido: (
              <div className="tarjeta">
                <h3>Total registrado</h3>
                {t ? (
                  <div className="dl-datos">
                    <Dato t="Partidas" v={fmt(t.partidas)} />
                    <Dato t="Winrate" v={t.winrate === null ? "—" : `${t.winrate}%`} color={colorWinrate(t.winrate)} />
                    <Dato t="KDA" v={fmt(t.kda, 2)} />
                    <Dato t="Héroes jugados" v={fmt(t.heroes)} />
                    <Dato t="Almas por minuto" v={fmt(t.almasMin)} />
                  </div>
                ) : (
                  <p>Sin datos.</p>
                )}
              </div>
            ),
          },
        ]}
      />
      <section className="tarjeta" aria-label="Partidas">
        <h3>Partidas</h3>
        <p>Tocá una para ver a los 12 jugadores. Tocá a un jugador para ver su ficha.</p>
        {f.historial.length === 0 ? (
          <Vacio titulo="Sin partidas" texto={`${host} todavía no registró partidas de esta cuenta.`} />
        ) : (
          <>
            <ul className="dl-partidas">
              {visibles.map((p) => (
                <FilaPartida key={p.id} cliente={dl} partida={p} heroes={props.heroes} cuenta={f.cuenta} propia={false} onJugador={props.onJugador} />
              ))}
            </ul>
            {!todas && f.historial.length > 8 && (
              <button type="button" className="boton" onClick={() => setTodas(true)}>
                Ver {f.historial.length - 8} más
              </button>
            )}
          </>
        )}
      </section>
      <p className="nota suave">Datos públicos de {host}: Valve no tiene una API de Deadlock y puede faltar alguna partida reciente.</p>
    </section>
  );
}
