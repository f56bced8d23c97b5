// "Mis partidas" (Deadlock): the user's own card from the Steam account of
// this PC, with rank, form, heroes and every match with its 12 players.
import { useEffect, useState } from "react";
import { comandos } from "../servicios/comandos";
import type { PropsPagina } from "../shell/paginas";
import { dlMinSeg } from "./cliente";
import { FilaPartida, IconoHeroe, Vacio, memoria, nombreHeroe, textoDe } from "./comun";
import { DURACION_PROMEDIO, ROJO, VERDE, colorWinrate, conPuntaje, fmt, kda, porcentaje, racha, tendencias } from "./estadisticas";
import { dl } from "./real";
import type { DlFicha, DlHeroe } from "./tipos";
import "./deadlock.css";

export const SIN_CUENTA_PARTIDAS = "No encontramos una cuenta de Steam en esta PC. Abrí Steam con tu cuenta y tocá Actualizar.";

export function DeadlockPartidas(props: PropsPagina) {
  const [heroes, setHeroes] = useState<Map<number, DlHeroe>>(new Map());
  const [ficha, setFicha] = useState<DlFicha | null>(memoria.propia);
  const [cargando, setCargando] = useState(false);
  const [error, setError] = useState<string | null>(null);

  async function cargar() {
    setCargando(true);
    setError(null);
    try {
      const s = await comandos.steamCuenta().catch(() => null);
      if (!s) throw new Error(SIN_CUENTA_PARTIDAS);
      const f = await dl.dlFicha(await dl.dlCuentaDeTexto(s));
      memoria.propia = f;
      setFicha(f);
    } catch (e) {
      setError(textoDe(e));
    } finally {
      setCargando(false);
    }
  }

  useEffect(() => {
    dl.dlHeroes().then(setHeroes, () => {});
    if (!memoria.propia) void cargar();
  }, []);

  const abrirJugador = (c: number) => {
    memoria.pendiente = c;
    props.ir("deadlockJugadores");
  };

  const host = dl.host();
  const puntaje = ficha ? conPuntaje(ficha.historial) : [];
  const r = ficha ? racha(ficha.historial) : null;
  const w = porcentaje(puntaje.filter((p) => p.resultado === "victoria").length, puntaje.length);
  const rango = ficha?.rango ?? null;

  return (
    <div className="pagina pagina-ancha dl-pagina">
      <div className="dl-columnas">
        <div className="lado">
          <section
            className="tarjeta dl-resumen"
            aria-label="Tu resumen"
            style={rango ? { borderColor: rango.color, background: `color-mix(in srgb, ${rango.color} 12%, var(--panel))` } : undefined}
          >
            <div className="dl-resumen-cabeza">
              {rango && <img src={rango.imagen} alt="" />}
              <div>
                <strong>{ficha?.nombre ?? "Tu cuenta"}</strong>
                <span style={rango ? { color: rango.color } : undefined}>{ficha ? (rango ? `${rango.nombre} ${rango.sub}` : "Sin rango") : "—"}</span>
                <small className="suave">{rango ? "Después de tu última clasificatoria" : "Rango de clasificatorias"}</small>
              </div>
            </div>
            {puntaje.length > 0 && (
              <div className="dl-datos">
                <div className="dl-dato">
                  <span className="suave">Winrate (últimas {puntaje.length})</span>
                  <strong style={{ color: colorWinrate(w) }}>{w === null ? "—" : `${w}%`}</strong>
                </div>
                {r && (
                  <div className="dl-dato">
                    <span className="suave">Racha</span>
                    <strong style={{ color: r.resultado === "victoria" ? VERDE : ROJO }}>
                      {r.n} {r.resultado === "victoria" ? "victorias" : "derrotas"} seguidas
                    </strong>
                  </div>
                )}
                <div className="dl-dato">
                  <span className="suave">Duración promedio</span>
                  <strong>{dlMinSeg(DURACION_PROMEDIO(ficha!))}</strong>
                </div>
              </div>
            )}
            <button type="button" className="boton" disabled={cargando} onClick={() => void cargar()}>
              {cargando ? "Actualizando…" : "Actualizar"}
            </button>
            {error && (
              <p role="alert" className="mensaje error">
                {error}
              </p>
            )}
          </section>
          <section className="tarjeta" aria-label="Tus héroes">
            <h3>Tus héroes</h3>
            {!ficha && cargando ? (
              <p>Cargando…</p>
            ) : !ficha || ficha.heroes.length === 0 ? (
              <p>Todavía no hay datos de tus héroes.</p>
            ) : (
              <ul className="dl-heroes">
                {ficha.heroes.slice(0, 8).map((h) => {
                  const wr = porcentaje(h.victorias, h.partidas);
                  return (
                    <li key={h.heroe}>
                      <IconoHeroe heroe={heroes.get(h.heroe)} />
                      <span>
                        {nombreHeroe(heroes, h.heroe)}
                        <small className="suave">
                          {" "}
                          {fmt(h.partidas)} {h.partidas === 1 ? "partida" : "partidas"} · KDA {fmt(kda(h.k, h.d, h.a), 1)}
                        </small>
                      </span>
                      <strong style={{ color: colorWinrate(wr) }}>{wr === null ? "—" : `${wr}%`}</strong>
                    </li>
                  );
                })}
              </ul>
            )}
          </section>
          {ficha && puntaje.length > 0 && <Forma ficha={ficha} heroes={heroes} />}
          <p className="nota suave">Datos de {host}: si falta una partida reciente, esperá unos minutos y tocá Actualizar.</p>
        </div>
        <section className="tarjeta" aria-label="Tus partidas">
          <h3>Tus partidas</h3>
          <p>Tocá una para ver a los 12 jugadores. Tocá a un jugador para ver su ficha.</p>
          {!ficha ? (
            cargando ? (
              <p className="suave">Buscando tus partidas…</p>
            ) : (
              <Vacio titulo="Sin partidas" texto="Abrí Steam con la cuenta con la que jugás Deadlock y tocá Actualizar." />
            )
          ) : ficha.historial.length === 0 ? (
            <Vacio titulo="Sin partidas" texto="Todavía no hay partidas registradas de tu cuenta. Jugá una y volvé en unos minutos." />
          ) : (
            <ul className="dl-partidas" key={ficha.actualizado}>
              {ficha.historial.map((p, i) => (
                <FilaPartida key={p.id} cliente={dl} partida={p} heroes={heroes} cuenta={ficha.cuenta} propia abrirSola={i === 0} onJugador={abrirJugador} />
              ))}
            </ul>
          )}
        </section>
      </div>
    </div>
  );
}

function Forma(props: { ficha: DlFicha; heroes: Map<number, DlHeroe> }) {
  const recientes = conPuntaje(props.ficha.historial).slice(0, 20).reverse();
  const t = tendencias(props.ficha.historial);
  return (
    <section className="tarjeta" aria-label="Forma reciente">
      <h3>Forma reciente</h3>
      <div className="dl-forma">
        {recientes.map((p) => (
          <span
            key={p.id}
            className={`dl-cuadro ${p.resultado}`}
            title={`${p.resultado === "victoria" ? "Victoria" : "Derrota"} · ${nombreHeroe(props.heroes, p.heroe)} · ${[p.k, p.d, p.a].map((x) => fmt(x)).join("/")}`}
          />
        ))}
      </div>
      {t.map((x) => (
        <div key={x.nombre} className="dl-tendencia" title={`Tu promedio: ${fmt(x.promedio, x.nombre === "KDA" ? 2 : 0)}`}>
          <span className="suave">
            {x.nombre} (últimas 5)
          </span>
          <strong className={x.sube ? "sube" : "baja"}>
            {x.sube ? "▲" : "▼"} {fmt(x.reciente, x.nombre === "KDA" ? 2 : 0)}
          </strong>
        </div>
      ))}
    </section>
  );
}
