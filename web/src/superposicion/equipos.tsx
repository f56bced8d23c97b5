// CS2 in the overlay: the two team panels with one card per player while
// TAB is held, and the suspicious-player alert.
import type { CSSProperties } from "react";
import type { Ficha, JugadorPartida, NivelAnomalia, Partida, Sospechoso } from "./eventos";
import { COLOR_NIVEL, colorFaceit, colorPremier, NOMBRE_NIVEL, textoMotivos } from "./marcas";

export { colorFaceit, colorPremier, textoMotivos };
const COLOR_ANOMALIA: Record<NivelAnomalia, string> = { rara: "#ff9f1a", muy_rara: "#ff3b30" };

const n = (v: unknown): number | null => (typeof v === "number" && Number.isFinite(v) ? v : null);

// es-AR with a fixed number of decimals; "—" when missing.
export function cifra(v: number | null | undefined, decimales = 0, unidad = ""): string {
  if (v === null || v === undefined || !Number.isFinite(v)) return "—";
  return v.toLocaleString("es-AR", { minimumFractionDigits: decimales, maximumFractionDigits: decimales }) + unidad;
}

interface Estadistica {
  nombre: string;
  texto: string;
  color?: string;
  anomalia?: NivelAnomalia;
  nivel?: number;
}

// The statistics grid of a card. FACEIT figures count only from 10 matches.
export function estadisticas(f: Ficha, fuente: string): Estadistica[] {
  const fc = f.faceit && (n(f.faceit.partidas) ?? 0) >= 10 ? f.faceit : null;
  const rec = fc?.recientes ?? null;
  const lt = f.leetify ?? null;
  const anom = f.confianza?.anomalias ?? {};
  const con = (e: Estadistica, clave: string | null): Estadistica => (clave && anom[clave] ? { ...e, anomalia: anom[clave].nivel } : e);
  const nivel = n(fc?.nivel);
  const faceit: Estadistica = { nombre: "FACEIT", texto: cifra(nivel), nivel: nivel ?? undefined };
  const elo: Estadistica = { nombre: "ELO", texto: cifra(n(fc?.elo)) };
  if (fuente === "faceit") {
    return [
      faceit,
      elo,
      con({ nombre: "K/D", texto: cifra(n(rec?.kd), 2) }, "faceit.recientes.kd"),
      con({ nombre: "HS", texto: cifra(n(rec?.cabeza), 0, "%") }, "faceit.recientes.cabeza"),
      { nombre: "WIN", texto: cifra(n(rec?.winrate), 0, "%") },
      { nombre: "ADR", texto: cifra(n(rec?.adr)) },
      { nombre: "PARTIDAS", texto: cifra(n(fc?.partidas)) },
      con({ nombre: "K/D TOTAL", texto: cifra(n(fc?.kd), 2) }, "faceit.kd"),
    ];
  }
  const premier = n(lt?.premier);
  const kdF = n(rec?.kd);
  const hsR = n(rec?.cabeza);
  const winR = n(rec?.winrate);
  return [
    faceit,
    elo,
    { nombre: "PREMIER", texto: cifra(premier), color: premier !== null ? colorPremier(premier) : undefined },
    kdF !== null ? con({ nombre: "K/D", texto: cifra(kdF, 2) }, "faceit.recientes.kd") : con({ nombre: "K/D", texto: cifra(n(lt?.kd), 2) }, "leetify.kd"),
    hsR !== null
      ? con({ nombre: "HS", texto: cifra(hsR, 0, "%") }, "faceit.recientes.cabeza")
      : con({ nombre: "HS", texto: cifra(n(fc?.cabeza), 0, "%") }, "faceit.cabeza"),
    con({ nombre: "AIM", texto: cifra(n(lt?.aim)) }, "leetify.aim"),
    con({ nombre: "REACCIÓN", texto: cifra(n(lt?.reaccionMs), 0, " ms") }, "leetify.reaccionMs"),
    winR !== null ? { nombre: "WIN", texto: cifra(winR, 0, "%") } : con({ nombre: "WIN", texto: cifra(n(lt?.winrate), 0, "%") }, "leetify.winrate"),
  ];
}

function NivelFaceit(props: { nivel: number }) {
  return (
    <span className="sp-faceit" style={{ color: colorFaceit(props.nivel), borderColor: colorFaceit(props.nivel) }}>
      {props.nivel}
    </span>
  );
}

function Insignias(props: { jugador: JugadorPartida; ficha: Ficha }) {
  const f = props.ficha;
  const rep = props.jugador.reportes;
  const anomalias = Object.values(f.confianza?.anomalias ?? {});
  return (
    <div className="sp-insignias">
      {(n(f.steam?.vac) ?? 0) > 0 ? <span className="sp-ban">VAC</span> : (n(f.steam?.juego) ?? 0) > 0 ? <span className="sp-ban">BAN</span> : null}
      {rep && rep.total > 0 && (
        <span className="sp-reportes" title={`Reportado por usuarios de Ombrevale Lumo: ${textoMotivos(rep.motivos)}`}>
          ⚑ {rep.total}
        </span>
      )}
      {anomalias.length > 0 && (
        <span className="sp-anomalias" style={{ color: anomalias.some((a) => a.nivel === "muy_rara") ? "#ff3b30" : "#ff9f1a" }}>
          ⚠ {anomalias.length}
        </span>
      )}
      {f.privado === true && <span className="sp-priv">PRIV</span>}
    </div>
  );
}

function Tarjeta(props: { jugador: JugadorPartida; fuente: string; abierta: boolean }) {
  const j = props.jugador;
  const f = j.ficha;
  if (!f) {
    const fallida = j.error !== null;
    return (
      <div className={`sp-tarjeta vacia${fallida ? " fallida" : " cargando"}`}>
        <span className="sp-avatar" />
        <div>
          <div className="sp-jugador">{j.previa?.nick || (fallida ? "Sin datos" : "Cargando…")}</div>
          {j.previa && <div className="sp-nota">{fallida ? "Sin datos" : "Cargando ficha…"}</div>}
        </div>
        {j.previa?.nivel !== null && j.previa?.nivel !== undefined && <NivelFaceit nivel={j.previa.nivel} />}
      </div>
    );
  }
  const c = f.confianza;
  const color = c ? COLOR_NIVEL[c.nivel] : undefined;
  return (
    <div className={`sp-tarjeta${props.abierta ? " abierta" : ""}`} data-steam64={f.steam64}>
      <div className="sp-tarjeta-cabeza">
        {f.avatar ? <img className="sp-avatar" src={f.avatar} alt="" /> : <span className="sp-avatar" />}
        <span className="sp-jugador">{f.nombre}</span>
        {c && (
          <span className="sp-confianza" style={{ color }}>
            <strong>{Math.round(c.puntaje)}</strong>
            <small>{NOMBRE_NIVEL[c.nivel].toUpperCase()}</small>
            <span className="sp-barra">
              <span style={{ width: `${Math.max(0, Math.min(100, c.puntaje))}%`, background: color }} />
            </span>
          </span>
        )}
      </div>
      <Insignias jugador={j} ficha={f} />
      {props.abierta && (
        <div className="sp-stats">
          {estadisticas(f, props.fuente).map((e) => (
            <div key={e.nombre} className="sp-stat" style={{ color: e.anomalia ? COLOR_ANOMALIA[e.anomalia] : e.color }}>
              <small>{e.nombre}</small>
              <span>
                {e.anomalia && "⚠ "}
                {e.nivel !== undefined ? <NivelFaceit nivel={e.nivel} /> : e.texto}
              </span>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

export function PanelesEquipos(props: { partida: Partida; escala: number; abierta: string | null }) {
  const p = props.partida;
  const fuente: CSSProperties = { fontSize: `${0.85 * props.escala}vw` };
  return (
    <>
      {p.equipos.slice(0, 2).map((e, i) => (
        <div key={i} className={`sp-equipo ${i === 0 ? "izquierda" : "derecha"}`} style={fuente} aria-label={`Equipo ${e.nombre}`}>
          <div className="sp-equipo-cabeza">{`OMBREVALE · ${p.titulo.toUpperCase()} · ${e.nombre.toUpperCase()}`}</div>
          {e.jugadores.length > 0 && (
            <div className="sp-nota">
              {"MOUSE2 y pasá el mouse por un jugador para ver sus estadísticas" + (p.fuente === "faceit" ? " (de FACEIT, últimas 30 partidas)" : "")}
            </div>
          )}
          {e.jugadores.map((j) => (
            <Tarjeta key={j.steam64} jugador={j} fuente={p.fuente} abierta={props.abierta !== null && props.abierta === j.ficha?.steam64} />
          ))}
        </div>
      ))}
    </>
  );
}

export function Alerta(props: { lista: Sospechoso[]; escala: number }) {
  const l = props.lista;
  return (
    <div className="sp-alerta" role="alert" style={{ fontSize: `${0.85 * props.escala}vw` }}>
      <div className="sp-alerta-titulo">{l.length === 1 ? "1 jugador sospechoso en tu partida" : `${l.length} jugadores sospechosos en tu partida`}</div>
      {l.slice(0, 5).map((s, i) => (
        <div key={s.steam64 + i} className="sp-sospechoso">
          <strong>{s.nombre}</strong>
          <span className="sp-bando">{s.aliado ? "Tu equipo" : "Rival"}</span>
          <span className="sp-nota">{s.motivos.join(" · ")}</span>
        </div>
      ))}
      <div className="sp-nota">Apretá TAB para ver sus fichas</div>
    </div>
  );
}
