// Page "Mis partidas": the user's recent CS2 matches with their players, the
// suspicious ones, and who was banned after playing with the user.
import { ChevronDown, ChevronRight, LoaderCircle, Trash2 } from "lucide-react";
import { useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { CreditoLeetify } from "../paginas/juegos/credito-leetify";
import { Ayuda, LineaMensaje, type Mensaje } from "../componentes/controles";
import type { PropsPagina } from "../shell/paginas";
import { abrirFicha, Avatar, numeroAr } from "./comun";
import { conteos, cuando, equiposDe, fechaHora, plural, resultadoEquipo, textoMarcador, textoRating, type FilaPartida } from "./logica";
import { rastreo } from "./servicio";
import type { BanGuardado, PartidaGuardada } from "./tipos";

// A snapshot of the stored lists, read again when the page subscribes (the
// cloud backup may have replaced them meanwhile) and when the tracker says so.
const leerListas = () => ({ partidas: rastreo.partidas(), bans: rastreo.bans(), ultima: rastreo.ultimaRevision() });
let foto = leerListas();
function suscribir(f: () => void) {
  foto = leerListas();
  return rastreo.alCambiarListas(() => {
    foto = leerListas();
    f();
  });
}
const leerFoto = () => foto;

export function Partidas(props: PropsPagina) {
  const listas = useSyncExternalStore(suscribir, leerFoto);
  const { partidas, bans, ultima } = listas;
  const [revisando, setRevisando] = useState(false);
  const [mensaje, setMensaje] = useState<Mensaje>(null);
  // The bans unseen when the page opened stay highlighted.
  const [sinVer] = useState(() => new Set(rastreo.bans().filter((b) => !b.visto).map((b) => b.steam64 + b.partida)));
  useEffect(() => rastreo.marcarVistos(), []);
  const c = useMemo(() => conteos(partidas, bans), [partidas, bans]);
  const baneados = useMemo(() => new Set(bans.map((b) => b.steam64)), [bans]);

  const revisar = async () => {
    setRevisando(true);
    setMensaje(null);
    try {
      const n = await rastreo.revisarBans();
      setMensaje({ texto: n === 0 ? "Nadie nuevo recibió un ban." : n === 1 ? "1 jugador recibió un ban después de jugar con vos." : `${n} jugadores recibieron un ban después de jugar con vos.`, error: false });
    } catch (e) {
      setMensaje({ texto: e instanceof Error ? e.message : String(e), error: true });
    } finally {
      setRevisando(false);
    }
  };

  const titulo = bans.length > 0 ? (bans.length === 1 ? "1 baneado después de jugar con vos" : `${bans.length} baneados después de jugar con vos`) : c.seguidos > 0 ? "Nadie de tus partidas recibió ban" : "Rastreo de tramposos";
  const fechaDeBan = (b: BanGuardado) => partidas.find((p) => p.id === b.partida)?.fecha ?? b.fecha;
  const conLeetify = partidas.some((p) => p.fuente === "premier" || p.fuente === "competitivo");
  const ir = (steam64: string) => abrirFicha(steam64, props.ir);

  return (
    <div className="pagina cs2-dos-columnas">
      <div className="cs2-izquierda">
        <section className="tarjeta" aria-label="Rastreo de bans">
          <h2>{titulo}</h2>
          {c.seguidos > 0 ? (
            <p className="bajada">{ultima !== null ? `${c.seguidos} jugadores seguidos · revisado ${cuando(ultima, Date.now())}` : `${c.seguidos} jugadores seguidos · primera revisión en un momento`}</p>
          ) : (
            <p className="bajada">Las de FACEIT se guardan al empezar, con la Superposición. Las de Premier y Competitivo, unos minutos después de terminar.</p>
          )}
          <button type="button" className="boton" disabled={c.seguidos === 0 || revisando} onClick={() => void revisar()}>
            {revisando && <LoaderCircle className="gira" size={14} />}
            {revisando ? "Revisando…" : "Revisar bans ahora"}
          </button>
          <LineaMensaje mensaje={mensaje} />
        </section>
        <section className="tarjeta" aria-label="Baneados después">
          <h3>Baneados después</h3>
          {bans.length === 0 ? (
            <p className="bajada">Todavía nadie. Se revisa cada 6 horas.</p>
          ) : (
            <ul className="cs2-lista">
              {bans.map((b) => (
                <li key={b.steam64 + b.partida} className={sinVer.has(b.steam64 + b.partida) ? "cs2-nuevo" : ""}>
                  <button type="button" className="cs2-fila-jugador" onClick={() => ir(b.steam64)} title="Ver su ficha">
                    <Avatar url={b.avatar} nombre={b.nombre} />
                    <span className="cs2-texto">
                      <strong>{b.nombre}</strong>
                      <span className="bajada">
                        {b.vac ? "VAC" : "Ban de juego"} · jugó con vos el {fechaHora(fechaDeBan(b))}
                      </span>
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </section>
      </div>
      <section className="tarjeta cs2-derecha" aria-label="Tus partidas">
        <header>
          <h2>Tus partidas</h2>
          <p className="bajada">Tocá una partida para ver a sus jugadores, y a un jugador para ver su ficha.</p>
          <div className="insignias">
            <span className="chip">{plural(partidas.length, "partida", "partidas")}</span>
            <span className="chip">{plural(c.sospechosos, "sospechoso", "sospechosos")}</span>
            <span className="chip">{plural(c.baneados, "baneado", "baneados")}</span>
            <Ayuda texto="Ban después: lo banearon después de jugar con vos. Ya tenía ban: estaba baneado de antes. Reportes: los que le hicieron otros usuarios de Ombrevale. Dudoso: su confianza es baja. Sospechoso: tiene 2 reportes o más, o es dudoso." />
          </div>
        </header>
        {partidas.length === 0 ? (
          <div className="cs2-vacio">
            <h3>Todavía no hay partidas</h3>
            <p>Jugá una partida de FACEIT, Premier o Competitivo y aparece acá con todos sus jugadores. Las de Premier y Competitivo tardan unos minutos: las procesa Leetify al terminar.</p>
          </div>
        ) : (
          <ul className="cs2-partidas">
            {partidas.map((p, i) => (
              <Partida key={p.id} partida={p} abierta={i === 0} baneados={baneados} onJugador={ir} />
            ))}
          </ul>
        )}
        {conLeetify && <CreditoLeetify />}
      </section>
    </div>
  );
}

function Partida(props: { partida: PartidaGuardada; abierta: boolean; baneados: Set<string>; onJugador: (s: string) => void }) {
  const p = props.partida;
  const [abierta, setAbierta] = useState(props.abierta);
  const ban = p.jugadores.filter((j) => props.baneados.has(j.steam64)).length;
  const sosp = p.jugadores.filter((j) => j.reportes >= 2 || j.confianza === "dudoso").length;
  const { aliados, rivales, mvp } = equiposDe(p);
  const borrar = () => rastreo.borrarPartida(p.id);
  return (
    <li className="cs2-partida">
      <div className="cs2-partida-cabeza">
        <button type="button" className="cs2-partida-abrir" aria-expanded={abierta} onClick={() => setAbierta(!abierta)}>
          {abierta ? <ChevronDown size={14} /> : <ChevronRight size={14} />}
          <strong>{p.titulo}</strong>
          <span className="bajada">
            {fechaHora(p.fecha)} · {p.jugadores.length} jugadores
          </span>
          {p.marcador && <span className={`chip ${p.marcador[0] > p.marcador[1] ? "ok" : p.marcador[0] < p.marcador[1] ? "mal" : "suave"}`}>{textoMarcador(p.marcador)}</span>}
          {ban > 0 && <span className="chip mal">{plural(ban, "baneado", "baneados")}</span>}
          {sosp > 0 && <span className="chip">{plural(sosp, "sospechoso", "sospechosos")}</span>}
        </button>
        <button type="button" className="boton-guia" title="Borrar partida" aria-label="Borrar partida" onClick={borrar}>
          <Trash2 size={14} />
        </button>
      </div>
      {abierta && (
        <div className="cs2-equipos">
          <Lista titulo="Tu equipo" filas={aliados} partida={p} propio mvp={mvp} baneados={props.baneados} onJugador={props.onJugador} />
          <Lista titulo="Rivales" filas={rivales} partida={p} propio={false} mvp={mvp} baneados={props.baneados} onJugador={props.onJugador} />
        </div>
      )}
    </li>
  );
}

function Lista(props: { titulo: string; filas: FilaPartida[]; partida: PartidaGuardada; propio: boolean; mvp: string | null; baneados: Set<string>; onJugador: (s: string) => void }) {
  const m = props.partida.marcador;
  const kills = props.filas.reduce((t, f) => t + (f.stats?.k ?? 0), 0);
  const adrMax = Math.max(0, ...props.partida.jugadores.map((j) => j.stats?.adr ?? 0), props.partida.propias?.adr ?? 0);
  const resultado = m ? resultadoEquipo(m, props.propio) : null;
  return (
    <div className="cs2-equipo" aria-label={props.titulo}>
      <h4>
        {props.titulo}
        {m && (
          <>
            {resultado && <span className="chip suave">{resultado}</span>}
            <span className="bajada">{kills} kills</span>
          </>
        )}
      </h4>
      {m && (
        <div className="cs2-columnas" aria-hidden="true">
          <span />
          <span>K/D/A</span>
          <span>ADR</span>
          <span>HS</span>
          <span>Rating</span>
        </div>
      )}
      <ul>
        {props.filas.map((f) => {
          const j = f.jugador;
          const esMvp = props.mvp !== null && (f.yo ? props.mvp === "yo" : props.mvp === f.steam64);
          const chips = (
            <>
              {esMvp && <span className="chip">MVP</span>}
              {j && props.baneados.has(j.steam64) && <span className="chip mal">Ban después</span>}
              {j && !props.baneados.has(j.steam64) && j.bans > 0 && <span className="chip suave">Ya tenía ban</span>}
              {j && j.reportes > 0 && <span className="chip">{plural(j.reportes, "reporte", "reportes")}</span>}
              {j?.confianza === "dudoso" && <span className="chip mal">Dudoso</span>}
            </>
          );
          const s = f.stats;
          const stats = m && (
            <span className="cs2-stats">
              <span>{s ? `${s.k ?? "–"}/${s.d ?? "–"}/${s.a ?? "–"}` : "–"}</span>
              <span className={`cs2-adr${s?.adr != null && s.adr === adrMax ? " mejor" : ""}`}>
                {s?.adr != null ? numeroAr(s.adr) : "–"}
                <span className="cs2-barra">
                  <span style={{ width: `${s?.adr != null && adrMax > 0 ? Math.max(4, (100 * s.adr) / adrMax) : 0}%` }} />
                </span>
              </span>
              <span>{s?.hs != null ? `${s.hs}%` : "–"}</span>
              <span>{textoRating(s?.rating)}</span>
            </span>
          );
          if (f.yo)
            return (
              <li key="yo" className="cs2-fila-jugador yo">
                <span className="cs2-avatar cs2-inicial">V</span>
                <strong>Vos</strong>
                {chips}
                {stats}
              </li>
            );
          return (
            <li key={f.steam64}>
              <button type="button" className="cs2-fila-jugador" title="Ver su ficha" onClick={() => props.onJugador(f.steam64!)}>
                <Avatar url={f.avatar} nombre={f.nombre} />
                <strong>{f.nombre}</strong>
                {chips}
                {stats}
              </button>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
