// "Builds" (Deadlock): the most played builds of a chosen hero in the last
// 30 days, with their real win rate and their items in order.
import { useEffect, useRef, useState } from "react";
import { escribirJson, leerJson } from "../almacen";
import type { PropsPagina } from "../shell/paginas";
import { IconoHeroe, Vacio, memoria, textoDe } from "./comun";
import { fmt } from "./estadisticas";
import { dl } from "./real";
import type { DlBuild, DlHeroe, DlItem } from "./tipos";
import "./deadlock.css";

const CLAVE_HEROE = "deadlock-heroe-builds";

// The active heroes whose name contains the search text, sorted by name.
export function listaHeroes(heroes: Map<number, DlHeroe>, busqueda: string): DlHeroe[] {
  const q = busqueda.trim().toLowerCase();
  return [...heroes.values()].filter((h) => h.activo && h.nombre.toLowerCase().includes(q)).sort((a, b) => a.nombre.localeCompare(b.nombre));
}

export function GrillaHeroes(props: {
  heroes: Map<number, DlHeroe> | null;
  busqueda: string;
  onBusqueda: (t: string) => void;
  marcado: (h: DlHeroe) => "dl-sel" | "dl-marca" | null;
  deshabilitado?: (h: DlHeroe) => boolean;
  onElegir: (h: DlHeroe) => void;
}) {
  const lista = props.heroes ? listaHeroes(props.heroes, props.busqueda) : [];
  return (
    <div className="dl-elegir">
      <input className="dl-campo" placeholder="Buscar héroe" aria-label="Buscar héroe" value={props.busqueda} onChange={(e) => props.onBusqueda(e.target.value)} />
      {!props.heroes ? (
        <p className="suave">Cargando héroes…</p>
      ) : lista.length === 0 ? (
        <p className="suave">Ningún héroe con ese nombre.</p>
      ) : (
        <ul className="dl-grilla" aria-label="Héroes">
          {lista.map((h) => {
            const m = props.marcado(h);
            return (
              <li key={h.id}>
                <button type="button" className={m ?? undefined} aria-pressed={m === "dl-sel"} disabled={props.deshabilitado?.(h)} onClick={() => props.onElegir(h)}>
                  <IconoHeroe heroe={h} />
                  <span>{h.nombre}</span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}

function leerHeroeGuardado(): number | null {
  const v = leerJson<unknown>(CLAVE_HEROE, null);
  return typeof v === "number" && Number.isInteger(v) && v !== 0 ? v : null;
}

export function DeadlockBuilds(_: PropsPagina) {
  const [heroes, setHeroes] = useState<Map<number, DlHeroe> | null>(null);
  const [items, setItems] = useState<Map<number, DlItem>>(new Map());
  const [busqueda, setBusqueda] = useState("");
  const [elegido, setElegido] = useState<number | null>(leerHeroeGuardado);
  const [builds, setBuilds] = useState<DlBuild[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const actual = useRef<number | null>(null);

  useEffect(() => {
    dl.dlHeroes().then(setHeroes, () => {});
    dl.dlItems().then(setItems, () => {});
  }, []);

  const heroe = elegido ?? (heroes ? (listaHeroes(heroes, "")[0]?.id ?? null) : null);

  useEffect(() => {
    actual.current = heroe;
    if (heroe === null) return;
    escribirJson(CLAVE_HEROE, heroe);
    setError(null);
    const guardadas = memoria.builds.get(heroe);
    if (guardadas) return setBuilds(guardadas);
    setBuilds(null);
    dl.dlBuilds(heroe).then(
      (b) => {
        memoria.builds.set(heroe, b);
        if (actual.current === heroe) setBuilds(b);
      },
      (e) => actual.current === heroe && setError(textoDe(e)),
    );
  }, [heroe]);

  const h = heroe !== null ? heroes?.get(heroe) : undefined;
  return (
    <div className="pagina pagina-ancha dl-pagina">
      <div className="dl-columnas">
        <div className="lado">
          <GrillaHeroes heroes={heroes} busqueda={busqueda} onBusqueda={setBusqueda} marcado={(x) => (x.id === heroe ? "dl-sel" : null)} onElegir={(x) => setElegido(x.id)} />
        </div>
        <section className="tarjeta" aria-label="Builds">
          <h2>{h ? `Builds de ${h.nombre}` : "Builds"}</h2>
          <p>Las más jugadas de los últimos 30 días, con su winrate real. En el juego, buscala por su nombre en las builds del héroe.</p>
          {error ? (
            <p role="alert" className="mensaje error">
              {error}
            </p>
          ) : builds === null ? (
            heroe !== null && <p className="suave">Buscando las builds…</p>
          ) : builds.length === 0 ? (
            <Vacio titulo="Sin builds con datos" texto="Todavía no hay builds de este héroe con partidas suficientes para medir su winrate." />
          ) : (
            <ol className="dl-builds">
              {builds.map((b, i) => (
                <TarjetaBuild key={b.id} build={b} puesto={i + 1} items={items} />
              ))}
            </ol>
          )}
          <p className="nota suave">Datos de {dl.host()}. El winrate cuenta las partidas que arrancaron con la build elegida.</p>
        </section>
      </div>
    </div>
  );
}

function TarjetaBuild(props: { build: DlBuild; puesto: number; items: Map<number, DlItem> }) {
  const b = props.build;
  const [copiado, setCopiado] = useState(false);
  const w = (b.victorias / Math.max(1, b.partidas)) * 100;
  const estilo = w >= 52 ? "sube" : w < 48 ? "baja" : "";
  async function copiar() {
    try {
      await navigator.clipboard.writeText(b.nombre);
      setCopiado(true);
      setTimeout(() => setCopiado(false), 1600);
    } catch {
      /* sin portapapeles */
    }
  }
  return (
    <li className="dl-build" data-build={b.id}>
      <header>
        <span className="dl-puesto">{props.puesto}</span>
        <div>
          <strong title={b.descripcion || undefined}>{b.nombre}</strong>
          <small className="suave">
            {fmt(b.partidas)} partidas · {fmt(b.jugadores)} jugadores · ID {b.id}
          </small>
        </div>
        <span className={`dl-winrate ${estilo}`}>
          <strong>{fmt(w, 1)}%</strong> winrate
        </span>
        <button type="button" className="boton" title="Copia el nombre para buscarla en el juego" onClick={() => void copiar()}>
          {copiado ? "Copiado" : "Copiar nombre"}
        </button>
      </header>
      {b.categorias.map((c, i) => (
        <div key={i} className="dl-categoria">
          <span title={c.descripcion ?? undefined}>{c.nombre}</span>
          <ul>
            {c.items
              .map((id) => props.items.get(id))
              .filter((x): x is DlItem => !!x)
              .map((it, j) => (
                <li key={j} className={`dl-item ${it.ranura}`} title={it.costo ? `${it.nombre} · ${fmt(it.costo)} almas` : it.nombre}>
                  {it.imagen ? <img src={it.imagen} alt={it.nombre} /> : <span aria-label={it.nombre}>{it.nombre.charAt(0)}</span>}
                </li>
              ))}
          </ul>
        </div>
      ))}
    </li>
  );
}
