// Pieces shared by the Deadlock pages: hero icons, the match row with its
// opened detail, the Steam profile link, and what the page script holds for
// the life of the window (match details, the own card, the pending player,
// the builds per hero).
import { useEffect, useState } from "react";
import { fechaHora } from "../componentes/formatos";
import { abrirWeb } from "../paginas/enlaces";
import { dlMiles, dlMinSeg, esPerfilSteam, type ClienteDl } from "./cliente";
import { anchoBarra, fmt } from "./estadisticas";
import type { DlBuild, DlFicha, DlHeroe, DlJugadorPartida, DlPartidaDetalle, DlPartidaResumen } from "./tipos";

export const memoria = {
  detalles: new Map<number, DlPartidaDetalle>(),
  propia: null as DlFicha | null,
  pendiente: null as number | null,
  builds: new Map<number, DlBuild[]>(),
};

export const textoDe = (e: unknown) => (e instanceof Error ? e.message : typeof e === "string" ? e : String(e));

export function abrirPerfil(d: unknown): void {
  if (esPerfilSteam(d)) abrirWeb(d).catch(() => {});
}

export function IconoHeroe(props: { heroe?: DlHeroe | null; id?: number; chico?: boolean; icono?: string | null; nombre?: string }) {
  const nombre = props.nombre ?? props.heroe?.nombre ?? "Héroe";
  const icono = props.icono !== undefined ? props.icono : props.heroe?.icono ?? null;
  return icono ? (
    <img className={`dl-icono${props.chico ? " chico" : ""}`} src={icono} alt="" />
  ) : (
    <span className={`dl-icono inicial${props.chico ? " chico" : ""}`} aria-hidden="true">
      {nombre.charAt(0).toUpperCase() || "?"}
    </span>
  );
}

export const nombreHeroe = (heroes: Map<number, DlHeroe>, id: number) => heroes.get(id)?.nombre ?? "Héroe";

export function Avatar(props: { src: string | null; nombre: string }) {
  return props.src ? (
    <img className="dl-avatar" src={props.src} alt="" />
  ) : (
    <span className="dl-avatar inicial" aria-hidden="true">
      {props.nombre.charAt(0).toUpperCase() || "?"}
    </span>
  );
}

const RESULTADO = { victoria: "Victoria", derrota: "Derrota", otro: "Sin puntaje" } as const;

export function FilaPartida(props: {
  cliente: ClienteDl;
  partida: DlPartidaResumen;
  heroes: Map<number, DlHeroe>;
  cuenta: number;
  propia: boolean;
  abrirSola?: boolean;
  onJugador: (cuenta: number) => void;
}) {
  const p = props.partida;
  const [abierta, setAbierta] = useState(false);
  const [detalle, setDetalle] = useState<DlPartidaDetalle | null>(() => memoria.detalles.get(p.id) ?? null);
  const [error, setError] = useState<string | null>(null);

  function cargar() {
    if (memoria.detalles.has(p.id)) return setDetalle(memoria.detalles.get(p.id)!);
    setError(null);
    props.cliente.dlPartida(p.id).then(
      (d) => {
        memoria.detalles.set(p.id, d);
        setDetalle(d);
      },
      (e) => setError(textoDe(e)),
    );
  }

  function alternar() {
    if (!abierta && !detalle) cargar();
    setAbierta(!abierta);
  }

  // Asked to open itself: only when first shown, and opening twice keeps it open.
  useEffect(() => {
    if (!props.abrirSola) return;
    setAbierta(true);
    if (!memoria.detalles.has(p.id)) cargar();
  }, []);

  const heroe = props.heroes.get(p.heroe);
  return (
    <li className={`dl-partida${abierta ? " abierta" : ""}`} data-partida={p.id}>
      <button type="button" className="dl-partida-cabeza" aria-expanded={abierta} onClick={alternar}>
        <IconoHeroe heroe={heroe} />
        <span className="dl-partida-texto">
          <strong>
            {nombreHeroe(props.heroes, p.heroe)} · {[p.k, p.d, p.a].map((x) => fmt(x)).join("/")}
          </strong>
          <span className="suave">{[p.modo, fechaHora(p.inicio), dlMinSeg(p.duracion), `${dlMiles(p.almas)} almas`].join(" · ")}</span>
        </span>
        <span className={`chip ${p.resultado === "victoria" ? "ok" : p.resultado === "derrota" ? "mal" : "suave"}`}>{RESULTADO[p.resultado]}</span>
      </button>
      {abierta && (
        <div className="dl-detalle">
          {detalle ? (
            <Equipos detalle={detalle} heroes={props.heroes} cuenta={props.cuenta} propia={props.propia} onJugador={props.onJugador} />
          ) : error ? (
            <p role="alert" className="mensaje error">
              {error}
            </p>
          ) : (
            <p className="suave">Cargando la partida…</p>
          )}
        </div>
      )}
    </li>
  );
}

function Equipos(props: { detalle: DlPartidaDetalle; heroes: Map<number, DlHeroe>; cuenta: number; propia: boolean; onJugador: (c: number) => void }) {
  const d = props.detalle;
  const yo = d.jugadores.find((j) => j.cuenta === props.cuenta);
  const primero = yo ? yo.equipo : 0;
  const equipos = [...new Set(d.jugadores.map((j) => j.equipo))].sort((a, b) => (a === primero ? -1 : b === primero ? 1 : a - b)).slice(0, 2);
  const max = (f: (j: DlJugadorPartida) => number) => Math.max(0, ...d.jugadores.map(f).filter(Number.isFinite));
  const maximos = { dano: max((j) => j.dano), curacion: max((j) => j.curacion), almas: max((j) => j.almas) };
  return (
    <div className="dl-equipos">
      {equipos.map((eq, i) => {
        const jugadores = d.jugadores.filter((j) => j.equipo === eq).sort((a, b) => (b.almas || 0) - (a.almas || 0));
        const titulo = yo ? (eq === yo.equipo ? (props.propia ? "Tu equipo" : "Su equipo") : "Rivales") : `Equipo ${i + 1}`;
        const kills = jugadores.reduce((s, j) => s + (j.k || 0), 0);
        const almas = jugadores.reduce((s, j) => s + (j.almas || 0), 0);
        return (
          <section key={eq} className="dl-equipo" aria-label={titulo}>
            <header>
              <strong>{titulo}</strong>
              <span className={`chip ${eq === d.ganador ? "ok" : "mal"}`}>{eq === d.ganador ? "Ganó" : "Perdió"}</span>
              <span className="suave">
                {fmt(kills)} kills · {dlMiles(almas)} almas
              </span>
            </header>
            <table>
              <thead>
                <tr>
                  <th />
                  <th>K/D/A</th>
                  <th>Daño</th>
                  <th>Cura</th>
                  <th>Almas</th>
                  <th>Nv</th>
                </tr>
              </thead>
              <tbody>
                {jugadores.map((j) => {
                  const esYo = j.cuenta === props.cuenta;
                  const barra = (v: number, m: number, destacar: boolean) => (
                    <td>
                      <span className={`dl-barra${destacar ? " alta" : ""}`}>
                        <span style={{ width: `${anchoBarra(v, m)}%` }} />
                      </span>
                      <small>{dlMiles(v)}</small>
                    </td>
                  );
                  return (
                    <tr key={`${j.cuenta}-${j.heroe}`} className={esYo ? "yo" : undefined} data-jugador={j.cuenta}>
                      <td>
                        <button type="button" className="dl-jugador" disabled={esYo} onClick={() => !esYo && props.onJugador(j.cuenta)}>
                          <IconoHeroe heroe={props.heroes.get(j.heroe)} chico />
                          <span>{j.nombre}</span>
                          <span className="chip suave">{nombreHeroe(props.heroes, j.heroe)}</span>
                          {esYo && <span className="chip">Vos</span>}
                          {j.mvp === 1 && <span className="chip ok">MVP</span>}
                          {j.abandono && <span className="chip mal">Abandonó</span>}
                        </button>
                      </td>
                      <td>{[j.k, j.d, j.a].map((x) => fmt(x)).join("/")}</td>
                      {barra(j.dano, maximos.dano, j.dano === maximos.dano && maximos.dano > 0)}
                      {barra(j.curacion, maximos.curacion, j.curacion === maximos.curacion && maximos.curacion > 0)}
                      {barra(j.almas, maximos.almas, j.almas === maximos.almas && maximos.almas > 0)}
                      <td>{fmt(j.nivel)}</td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          </section>
        );
      })}
    </div>
  );
}

export function Vacio(props: { titulo: string; texto: string }) {
  return (
    <div className="vacio">
      <strong>{props.titulo}</strong>
      <span>{props.texto}</span>
    </div>
  );
}
