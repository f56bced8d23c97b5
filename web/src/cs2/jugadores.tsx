// Page "Buscar jugador": any CS2 player's card (confidence, bans, Steam,
// Leetify and FACEIT figures, the community's reports) and the user's own
// report of him.
import { AlertTriangle, Flag, LoaderCircle, RefreshCw, Search, ExternalLink } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { Consejo, LineaMensaje, Pestanas, type Mensaje } from "../componentes/controles";
import { comandos } from "../servicios/comandos";
import { abrirPerfil, Avatar, guardarReciente, leerRecientes, numeroAr, tomarPendiente } from "./comun";
import { antiguedad, COLOR_NIVEL, colorFaceit, colorPremier, fechaCorta, frescura, MOTIVOS, NOMBRE_NIVEL, textoMotivos } from "./logica";
import { cargarFicha, leerReportes } from "./rastreo";
import { dependencias, rpc } from "./servicio";
import type { Ficha, Motivo, Reportes } from "../superposicion/eventos";
import type { Reciente } from "./tipos";

const COLOR_ANOMALIA = { rara: "#ff9f1a", muy_rara: "#ff3b30" } as const;

export function Jugadores() {
  const [texto, setTexto] = useState("");
  const [buscando, setBuscando] = useState(false);
  const [actualizando, setActualizando] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [ficha, setFicha] = useState<Ficha | null>(null);
  const [recientes, setRecientes] = useState<Reciente[]>(leerRecientes);
  const ocupado = useRef(false);

  const buscar = useCallback(async (entrada: string, forzar = false) => {
    if (!entrada.trim() || ocupado.current) return;
    ocupado.current = true;
    setError(null);
    if (forzar) setActualizando(true);
    else setBuscando(true);
    try {
      const r = await cargarFicha(dependencias, entrada.trim(), forzar);
      if ("error" in r) {
        setError(r.error);
        return;
      }
      setFicha(r.ficha);
      setRecientes(guardarReciente({ steam64: r.ficha.steam64, nombre: r.ficha.nombre, avatar: r.ficha.avatar }));
    } finally {
      ocupado.current = false;
      setBuscando(false);
      setActualizando(false);
    }
  }, []);

  useEffect(() => {
    const p = tomarPendiente();
    if (p) void buscar(p);
  }, [buscar]);

  const miFicha = async () => {
    const yo = await comandos.steamCuenta().catch(() => null);
    if (!yo) {
      setError("No encontramos una cuenta de Steam en esta PC. Pegá el link de tu perfil.");
      return;
    }
    setTexto(yo);
    await buscar(yo);
  };

  return (
    <div className="pagina cs2-dos-columnas">
      <section className="tarjeta cs2-buscador" aria-label="Buscar un jugador">
        <h2>Buscar un jugador</h2>
        <p className="bajada">De CS2: pegá el link de su perfil de Steam.</p>
        <form
          onSubmit={(e) => {
            e.preventDefault();
            void buscar(texto);
          }}
        >
          <input className="campo-texto" aria-label="Jugador a buscar" placeholder="Link de Steam, nombre o SteamID64" value={texto} maxLength={200} onChange={(e) => setTexto(e.target.value)} />
          <div className="cs2-botones">
            <button type="submit" className="boton primario" disabled={!texto.trim() || buscando}>
              <Search size={14} />
              {buscando ? "Buscando…" : "Buscar"}
            </button>
            <button type="button" className="boton" onClick={() => void miFicha()} disabled={buscando}>
              Mi ficha
            </button>
          </div>
        </form>
        <LineaMensaje mensaje={error ? { texto: error, error: true } : null} />
        {recientes.length > 0 ? (
          <div className="cs2-recientes">
            <h3>
              Buscados hace poco <span className="chip suave">{recientes.length}</span>
            </h3>
            {recientes.map((r) => (
              <button key={r.steam64} type="button" className={`cs2-reciente${ficha?.steam64 === r.steam64 ? " activo" : ""}`} aria-pressed={ficha?.steam64 === r.steam64} onClick={() => void buscar(r.steam64)}>
                <Avatar url={r.avatar} nombre={r.nombre} tamano={24} />
                {r.nombre}
              </button>
            ))}
          </div>
        ) : (
          <p className="bajada">Los jugadores que busques quedan acá para volver a abrirlos con un clic.</p>
        )}
        <p className="cs2-nota">En Mis partidas tocás a cualquiera con quien jugaste y su ficha se abre acá.</p>
      </section>
      <div className="cs2-derecha">
        {ficha ? (
          <TarjetaFicha ficha={ficha} actualizando={actualizando} onActualizar={() => void buscar(ficha.steam64, true)} />
        ) : buscando ? (
          <section className="tarjeta cs2-vacio" aria-busy="true">
            <LoaderCircle className="gira" size={28} />
            <h2>Buscando al jugador…</h2>
            <p>Juntamos sus datos públicos. Tarda unos segundos.</p>
          </section>
        ) : (
          <section className="tarjeta cs2-vacio">
            <h2>¿Es de confiar? Buscalo y fijate</h2>
            <p>Antes de jugar con alguien (o después de una partida rara), su ficha te dice si hay señales de trampa.</p>
            <ul className="cs2-puntos">
              <li>
                <strong>Confianza de 0 a 100</strong> Verde es confiable, amarillo normal y rojo dudoso. Abajo del número, el porqué.
              </li>
              <li>
                <strong>Bans</strong> Los VAC y de juego que tiene, y cuántos de sus amigos están baneados.
              </li>
              <li>
                <strong>Estadísticas raras</strong> Aim, reacción o headshots fuera de lo normal se marcan en naranja o rojo.
              </li>
              <li>
                <strong>Reportes de la comunidad</strong> Cuántos usuarios de Ombrevale lo reportaron por trampas. Vos también podés.
              </li>
            </ul>
            <button type="button" className="boton" onClick={() => void miFicha()}>
              Ver mi ficha
            </button>
          </section>
        )}
      </div>
    </div>
  );
}

function TarjetaFicha(props: { ficha: Ficha; actualizando: boolean; onActualizar: () => void }) {
  const f = props.ficha;
  const [pestana, setPestana] = useState("steam");
  const c = f.confianza;
  const color = COLOR_NIVEL[c.nivel];
  const anomalias = Object.keys(c.anomalias).length;
  const origen = [f.pais ? `${f.pais} · ` : "", f.privado ? "Perfil privado" : "Perfil público", ` · actualizado ${frescura(f.actualizado, Date.now())}`].join("");
  return (
    <section className="tarjeta cs2-ficha" aria-label={`Ficha de ${f.nombre}`}>
      <header className="cs2-ficha-cabeza">
        <Avatar url={f.avatar} nombre={f.nombre} tamano={56} />
        <div>
          <h2>{f.nombre}</h2>
          <p className="bajada">{origen}</p>
        </div>
        <div className="cs2-botones">
          <button type="button" className="enlace" onClick={() => abrirPerfil(f.perfil)}>
            <ExternalLink size={13} /> Ver en Steam
          </button>
          <button type="button" className="enlace" onClick={props.onActualizar} disabled={props.actualizando}>
            <RefreshCw size={13} /> {props.actualizando ? "Actualizando…" : "Actualizar"}
          </button>
        </div>
      </header>
      <div className="cs2-confianza" style={{ borderColor: color }}>
        <Consejo texto="Puntaje orientativo armado con datos públicos: no es el Trust Factor de Valve.">
          <div tabIndex={0} className="cs2-confianza-cifra" aria-label={`Confianza ${c.puntaje}, ${NOMBRE_NIVEL[c.nivel]}`}>
            <span>Confianza</span>
            <strong style={{ color }}>{c.puntaje}</strong>
            <span style={{ color }}>{NOMBRE_NIVEL[c.nivel]}</span>
            <span className="cs2-barra">
              <span style={{ width: `${c.puntaje}%`, background: color }} />
            </span>
          </div>
        </Consejo>
        <div className="cs2-porque">
          <h3>Por qué</h3>
          <ul>
            {c.motivos.map((m, i) => (
              <li key={i}>
                <span className={m.efecto > 0 ? "cs2-mas" : m.efecto < 0 ? "cs2-menos" : ""}>{m.efecto > 0 ? `+${m.efecto}` : m.efecto < 0 ? String(m.efecto) : "·"}</span> {m.texto}
              </li>
            ))}
          </ul>
        </div>
      </div>
      <BloqueReportes ficha={f} />
      {anomalias > 0 && (
        <p className="cs2-anomalias">
          <AlertTriangle size={13} /> {anomalias === 1 ? "1 estadística fuera de lo normal" : `${anomalias} estadísticas fuera de lo normal`}: naranja si es rara, rojo si es muy rara. Pasá el mouse para ver el detalle.
        </p>
      )}
      <Pestanas
        etiqueta="Datos"
        valor={pestana}
        onCambio={setPestana}
        pestanas={[
          { id: "steam", titulo: "Steam", contenido: <DatosSteam ficha={f} /> },
          { id: "leetify", titulo: "Leetify", contenido: <DatosLeetify ficha={f} /> },
          { id: "faceit", titulo: "FACEIT", contenido: <DatosFaceit ficha={f} /> },
        ]}
      />
    </section>
  );
}

function Dato(props: { nombre: string; children: ReactNode; color?: string; anomalia?: { nivel: "rara" | "muy_rara"; detalle: string } }) {
  const a = props.anomalia;
  const valor = (
    <dd style={{ color: a ? COLOR_ANOMALIA[a.nivel] : props.color }} tabIndex={a ? 0 : undefined}>
      {a && <AlertTriangle size={12} aria-label="Fuera de lo normal" />} {props.children}
    </dd>
  );
  return (
    <div className="cs2-dato">
      <dt>{props.nombre}</dt>
      {a ? <Consejo texto={a.detalle}>{valor}</Consejo> : valor}
    </div>
  );
}

function DatosSteam({ ficha: f }: { ficha: Ficha }) {
  const s = f.steam;
  const bans = s.vac + s.juego === 0 ? "Ninguno" : [s.vac > 0 ? `${s.vac} VAC` : "", s.juego > 0 ? `${s.juego} de juego` : ""].filter(Boolean).join(" · ");
  return (
    <dl className="cs2-datos">
      <Dato nombre="Antigüedad">{antiguedad(s.creada, Date.now())}</Dato>
      <Dato nombre="Nivel">{numeroAr(s.nivel)}</Dato>
      <Dato nombre="Horas en CS2">{s.horasCs2 === null ? "Ocultas" : numeroAr(s.horasCs2)}</Dato>
      <Dato nombre="Bans" color={s.vac + s.juego > 0 ? "#ff3b30" : undefined}>
        {bans}
      </Dato>
      <Dato nombre="Amigos con ban">{s.amigos === null ? "Lista privada" : `${s.amigosBaneados} de ${s.amigosRevisados}`}</Dato>
    </dl>
  );
}

function DatosLeetify({ ficha: f }: { ficha: Ficha }) {
  const l = f.leetify;
  const a = f.confianza.anomalias;
  if (!l || Object.entries(l).every(([k, v]) => k === "fuente" || v === null)) return <p className="bajada">Sin datos públicos en Leetify.</p>;
  const filas: [string, number | null, ReactNode, string | undefined, string | undefined][] = [
    ["Premier", l.premier, numeroAr(l.premier), l.premier !== null ? colorPremier(l.premier) : undefined, undefined],
    ["Rating", l.rating, numeroAr(l.rating, 2), undefined, undefined],
    ["K/D", l.kd, numeroAr(l.kd, 2), undefined, "leetify.kd"],
    ["ADR", l.adr, numeroAr(l.adr, 1), undefined, undefined],
    ["Aim", l.aim, numeroAr(l.aim, 1), undefined, "leetify.aim"],
    ["Utilidad", l.utilidad, numeroAr(l.utilidad, 1), undefined, undefined],
    ["Posicionamiento", l.posicion, numeroAr(l.posicion, 1), undefined, undefined],
    ["Reacción", l.reaccionMs, `${numeroAr(l.reaccionMs)} ms`, undefined, "leetify.reaccionMs"],
    ["Preaim", l.preaim, `${numeroAr(l.preaim, 1)}°`, undefined, "leetify.preaim"],
    ["A la cabeza", l.cabeza, `${numeroAr(l.cabeza, 1)}%`, undefined, "leetify.cabeza"],
    ["Winrate", l.winrate, `${numeroAr(l.winrate)}%`, undefined, undefined],
    ["Partidas", l.partidas, numeroAr(l.partidas), undefined, undefined],
  ];
  return (
    <>
      <dl className="cs2-datos">
        {filas
          .filter((x) => x[1] !== null)
          .map(([nombre, , valor, color, clave]) => (
            <Dato key={nombre} nombre={nombre} color={color} anomalia={clave ? a[clave] : undefined}>
              {valor}
            </Dato>
          ))}
      </dl>
      {l.fuente === "web" && <p className="cs2-nota">De sus últimas partidas analizadas por Leetify.</p>}
    </>
  );
}

function DatosFaceit({ ficha: f }: { ficha: Ficha }) {
  const x = f.faceit;
  const a = f.confianza.anomalias;
  if (!x) return <p className="bajada">No tiene cuenta de FACEIT vinculada.</p>;
  if (x.partidas === 0)
    return (
      <>
        <dl className="cs2-datos">
          <Dato nombre="Usuario">{x.nickname ?? "—"}</Dato>
        </dl>
        <p className="bajada">Tiene cuenta, pero no jugó partidas de CS2 en FACEIT.</p>
      </>
    );
  return (
    <dl className="cs2-datos">
      <Dato nombre="Usuario">{x.nickname ?? "—"}</Dato>
      <Dato nombre="Nivel" color={x.nivel !== null ? colorFaceit(x.nivel) : undefined}>
        {numeroAr(x.nivel)}
      </Dato>
      <Dato nombre="ELO">{numeroAr(x.elo)}</Dato>
      <Dato nombre="K/D" anomalia={a["faceit.kd"]}>
        {numeroAr(x.kd, 2)}
      </Dato>
      <Dato nombre="Winrate" anomalia={a["faceit.winrate"]}>
        {numeroAr(x.winrate)}%
      </Dato>
      <Dato nombre="Headshots" anomalia={a["faceit.cabeza"]}>
        {numeroAr(x.cabeza)}%
      </Dato>
      <Dato nombre="Partidas">{numeroAr(x.partidas)}</Dato>
    </dl>
  );
}

function BloqueReportes({ ficha: f }: { ficha: Ficha }) {
  // undefined: not answered yet; null: no data.
  const [reportes, setReportes] = useState<Reportes | null | undefined>(undefined);
  const [formulario, setFormulario] = useState(false);
  const [motivo, setMotivo] = useState<Motivo>("aimbot");
  const [detalle, setDetalle] = useState("");
  const [enviando, setEnviando] = useState(false);
  const [mensaje, setMensaje] = useState<Mensaje>(null);

  const leer = useCallback(async () => {
    const mapa = await leerReportes(dependencias, [f.steam64]);
    const r = mapa?.[f.steam64] ?? null;
    setReportes(mapa ? r : null);
    // The ranking's name, picture, bans and score come from the card the
    // backend built; the call only says which player to refresh.
    if (r && r.total > 0) rpc("datos_jugador_reportado", { p_steam64: f.steam64 }).catch(() => {});
  }, [f.steam64]);

  useEffect(() => {
    setReportes(undefined);
    setFormulario(false);
    setMensaje(null);
    void leer();
  }, [leer]);

  const enviar = async (accion: () => Promise<{ error: { message: string } | null }>) => {
    setEnviando(true);
    setMensaje(null);
    try {
      const { error } = await accion();
      if (error) {
        setMensaje({ texto: error.message, error: true });
        return;
      }
      setFormulario(false);
      setDetalle("");
      await leer();
    } catch (e) {
      setMensaje({ texto: e instanceof Error ? e.message : String(e), error: true });
    } finally {
      setEnviando(false);
    }
  };
  const reportar = () => enviar(() => rpc("reportar_jugador", { p_steam64: f.steam64, p_motivo: motivo, p_detalle: detalle.trim() }));
  const retirar = () => enviar(() => rpc("retirar_reporte", { p_steam64: f.steam64 }));

  if (reportes === undefined) return null;
  const total = reportes?.total ?? 0;
  return (
    <section className="cs2-reportes" aria-label="Reportes">
      <Flag size={16} />
      {total > 0 ? (
        <div>
          <strong>
            {total === 1 ? "1 reporte de trampas" : `${total} reportes de trampas`}
            {reportes?.mio ? " (uno es tuyo)" : ""}
          </strong>
          <p className="bajada">
            {textoMotivos(reportes!.motivos)} · el último el {fechaCorta(Date.parse(reportes!.ultimo))}
          </p>
        </div>
      ) : (
        <div>
          <strong>Sin reportes</strong>
          <p className="bajada">Ningún usuario de Ombrevale Lumo lo reportó por trampas.</p>
        </div>
      )}
      {reportes?.mio ? (
        <button type="button" className="boton" onClick={() => void retirar()} disabled={enviando}>
          Retirar mi reporte
        </button>
      ) : (
        !formulario && (
          <button type="button" className="boton" onClick={() => setFormulario(true)}>
            Reportar
          </button>
        )
      )}
      {formulario && (
        <form
          className="cs2-formulario"
          aria-label="Reportar jugador"
          onSubmit={(e) => {
            e.preventDefault();
            void reportar();
          }}
        >
          <p>¿Por qué reportás a {f.nombre}? Lo ven los demás usuarios cuando lo busquen (sin tu nombre).</p>
          <div className="cs2-chips" role="radiogroup" aria-label="Motivo">
            {MOTIVOS.map((m) => (
              <button key={m.id} type="button" role="radio" aria-checked={motivo === m.id} className={`chip${motivo === m.id ? " activo" : ""}`} style={{ borderColor: m.color }} onClick={() => setMotivo(m.id)}>
                {m.etiqueta}
              </button>
            ))}
          </div>
          <label>
            Detalle · opcional
            <textarea className="campo-texto" maxLength={200} placeholder="Ej.: sigue a la gente a través de las paredes" value={detalle} onChange={(e) => setDetalle(e.target.value)} />
          </label>
          <div className="cs2-botones">
            <button type="submit" className="boton primario" disabled={enviando}>
              {enviando ? "Enviando…" : "Enviar reporte"}
            </button>
            <button type="button" className="boton" onClick={() => setFormulario(false)}>
              Cancelar
            </button>
          </div>
        </form>
      )}
      <LineaMensaje mensaje={mensaje} />
    </section>
  );
}
