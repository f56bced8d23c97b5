// "Counters" (Deadlock): place the rival heroes on the three lanes, mark the
// own hero and lane, and see which items gain most against each rival and
// the whole rival side, and which heroes beat each rival. The page edits
// the selection; the calculator (which also feeds the overlay) owns the result.
import { Check, X } from "lucide-react";
import { useEffect, useState } from "react";
import type { PropsPagina } from "../shell/paginas";
import { GrillaHeroes } from "./builds";
import { dlLineas, dlMaxRivales } from "./cliente";
import { IconoHeroe } from "./comun";
import { normalizarSeleccion } from "./counters";
import { clicRival } from "./eleccion";
import { fmt, pctVentaja, pctWinrate } from "./estadisticas";
import { dl, dlCountersEscuchar, dlSeleccionLeer, dlSeleccionPoner } from "./real";
import type { DlCounters, DlItemVentaja } from "../superposicion/eventos";
import type { DlHeroe, DlSeleccion } from "./tipos";
import "./deadlock.css";

const colorLinea = (l: number | null) => dlLineas.find((x) => x.id === l)?.color ?? "rgba(255, 255, 255, 0.25)";
const nombreLinea = (l: number | null) => dlLineas.find((x) => x.id === l)?.nombre ?? "";

export function DeadlockCounters(_: PropsPagina) {
  const [heroes, setHeroes] = useState<Map<number, DlHeroe> | null>(null);
  const [sel, setSel] = useState<DlSeleccion>(dlSeleccionLeer);
  const [res, setRes] = useState<DlCounters | null>(null);
  const [busqueda, setBusqueda] = useState("");
  const [pestana, setPestana] = useState<"rivales" | "heroe">("rivales");
  const [activa, setActiva] = useState<number | null>(null);

  useEffect(() => {
    dl.dlHeroes().then(setHeroes, () => {});
    return dlCountersEscuchar(setRes);
  }, []);

  const poner = (s: DlSeleccion) => {
    setSel(normalizarSeleccion(s));
    void dlSeleccionPoner(s);
  };

  function elegir(h: DlHeroe) {
    if (pestana === "heroe") return poner({ ...sel, heroe: sel.heroe === h.id ? null : h.id });
    const r = clicRival(sel, activa, h.id);
    setActiva(r.activa);
    if (r.seleccion !== sel) poner(r.seleccion);
  }

  const nombre = (id: number) => heroes?.get(id)?.nombre ?? `Héroe ${id}`;
  const esRival = (id: number) => sel.rivales.some((r) => r.heroe === id);
  const lleno = sel.rivales.length >= dlMaxRivales;
  const pasos = [
    ["Elegí a los rivales", "Tocá un casillero de una línea y después el héroe.", sel.rivales.length > 0],
    ["Marcá tu héroe", "Opcional: los ítems se calculan para él.", sel.heroe !== null],
    ["Comprá esos ítems", "En el juego los ves en la superposición.", false],
  ] as const;
  const actual = sel.rivales.length > 0 ? 2 : 0;
  const sinLinea = sel.rivales.filter((r) => r.linea === null);
  const rivalesRes = res?.rivales ?? [];

  return (
    <div className="pagina pagina-ancha dl-pagina">
      <div className="dl-columnas">
        <div className="lado">
          <ol className="tarjeta dl-pasos" aria-label="Pasos">
            {pasos.map(([t, x, hecho], i) => (
              <li key={t} className={`${hecho ? "hecho" : ""}${i === actual ? " actual" : ""}`}>
                <span className="dl-paso-numero">{hecho ? <Check size={12} aria-label="Hecho" /> : i + 1}</span>
                <div>
                  <strong>{t}</strong>
                  <small className="suave">{x}</small>
                </div>
              </li>
            ))}
          </ol>
          <section className="tarjeta" aria-label="Elegir héroes">
            <div className="dl-pestanas" role="tablist" aria-label="Qué elegís">
              <button type="button" role="tab" aria-selected={pestana === "rivales"} onClick={() => setPestana("rivales")}>
                Rivales {sel.rivales.length}/{dlMaxRivales}
              </button>
              <button type="button" role="tab" aria-selected={pestana === "heroe"} onClick={() => setPestana("heroe")}>
                Tu héroe
              </button>
            </div>
            <GrillaHeroes
              heroes={heroes}
              busqueda={busqueda}
              onBusqueda={setBusqueda}
              marcado={(h) =>
                pestana === "rivales" ? (esRival(h.id) ? "dl-sel" : h.id === sel.heroe ? "dl-marca" : null) : h.id === sel.heroe ? "dl-sel" : esRival(h.id) ? "dl-marca" : null
              }
              deshabilitado={(h) => pestana === "rivales" && lleno && !esRival(h.id)}
              onElegir={elegir}
            />
            {(sel.rivales.length > 0 || sel.heroe !== null) && (
              <button
                type="button"
                className="boton"
                onClick={() => {
                  setActiva(null);
                  poner({ rivales: [], heroe: null, linea: sel.linea });
                }}
              >
                Limpiar
              </button>
            )}
          </section>
        </div>
        <section className="tarjeta dl-counters" aria-label="Counters">
          <h2>Counters</h2>
          <p>Qué ítems rinden más contra cada rival y qué héroes les ganan.</p>
          <div className="dl-mapa">
            {dlLineas.map((l) => {
              const aca = sel.rivales.filter((r) => r.linea === l.id);
              const propia = sel.linea === l.id;
              return (
                <div key={l.id} className={`dl-linea${propia ? " propia" : ""}`} style={{ borderColor: l.color }} aria-label={`Línea ${l.nombre}`} role="group">
                  <header>
                    <strong style={{ color: l.color }}>{l.nombre}</strong>
                    <button type="button" className="boton" aria-pressed={propia} onClick={() => poner({ ...sel, linea: propia ? null : l.id })}>
                      {propia ? "Tu línea" : "Es mi línea"}
                    </button>
                  </header>
                  {[0, 1].map((i) => {
                    const r = aca[i];
                    if (r)
                      return (
                        <div key={i} className="dl-casillero lleno">
                          <IconoHeroe heroe={heroes?.get(r.heroe)} nombre={nombre(r.heroe)} chico />
                          <span>{nombre(r.heroe)}</span>
                          <button type="button" title="Sacar" aria-label={`Sacar a ${nombre(r.heroe)}`} onClick={() => poner({ ...sel, rivales: sel.rivales.filter((x) => x.heroe !== r.heroe) })}>
                            <X size={12} />
                          </button>
                        </div>
                      );
                    const activo = activa === l.id;
                    return (
                      <button
                        key={i}
                        type="button"
                        className={`dl-casillero${activo ? " activo" : ""}`}
                        onClick={() => {
                          setActiva(l.id);
                          setPestana("rivales");
                        }}
                      >
                        {activo ? "Elegí un héroe" : "Rival"}
                      </button>
                    );
                  })}
                </div>
              );
            })}
          </div>
          {sinLinea.length > 0 && (
            <div className="dl-sin-linea" role="group" aria-label="Sin línea">
              <strong>Sin línea</strong>
              {sinLinea.map((r) => (
                <span key={r.heroe} className="dl-casillero lleno">
                  <IconoHeroe heroe={heroes?.get(r.heroe)} nombre={nombre(r.heroe)} chico />
                  <span>{nombre(r.heroe)}</span>
                  <button type="button" title="Sacar" aria-label={`Sacar a ${nombre(r.heroe)}`} onClick={() => poner({ ...sel, rivales: sel.rivales.filter((x) => x.heroe !== r.heroe) })}>
                    <X size={12} />
                  </button>
                </span>
              ))}
            </div>
          )}
          {res?.error && (
            <p role="alert" className="mensaje error">
              {res.error}
            </p>
          )}
          {rivalesRes.length === 0 ? (
            <div className="vacio">
              <strong>Elegí a los rivales</strong>
              <span>Tocá un casillero de una línea y después el héroe en la lista. Si elegís también el tuyo, los ítems se calculan para tu héroe.</span>
            </div>
          ) : (
            <>
              <section className="dl-contra-equipo" aria-label="Contra este equipo">
                <h3>Contra este equipo{res?.heroe ? ` con ${res.heroe.nombre}` : ""}</h3>
                <p>Los ítems que más suben el winrate contra los {rivalesRes.length} rivales juntos</p>
                <ChipsItems items={res!.equipo} cargando={rivalesRes.some((r) => r.cargando)} />
              </section>
              {rivalesRes.map((r) => (
                <section
                  key={r.id}
                  className={`dl-rival${r.enTuLinea ? " en-tu-linea" : ""}`}
                  style={{ borderColor: r.linea !== null ? colorLinea(r.linea) : undefined }}
                  aria-label={r.nombre}
                  data-rival={r.id}
                >
                  <header>
                    <IconoHeroe icono={r.icono} nombre={r.nombre} />
                    <strong>{r.nombre}</strong>
                    {r.linea !== null && <span className="chip suave">{r.enTuLinea ? "Tu línea" : `Línea ${nombreLinea(r.linea).toLowerCase()}`}</span>}
                    {r.tuWinrate !== null && (
                      <span className={r.tuWinrate >= 0.52 ? "sube" : r.tuWinrate < 0.48 ? "baja" : ""}>
                        {pctWinrate(r.tuWinrate)} tu winrate
                      </span>
                    )}
                  </header>
                  <div className="dl-bloque">
                    <small className="suave">{r.enTuLinea ? "Ítems contra él en la línea" : "Ítems contra él"}</small>
                    <ChipsItems items={r.items} cargando={r.cargando} />
                  </div>
                  <div className="dl-bloque">
                    <small className="suave">Le ganan</small>
                    <ul className="dl-le-ganan">
                      {r.counters.map((c) => (
                        <li key={c.id} title={`${pctWinrate(c.winrate)} de winrate contra ${r.nombre}`}>
                          <IconoHeroe icono={c.icono} nombre={c.nombre} chico />
                          <span>{c.nombre}</span>
                          <strong>{pctWinrate(c.winrate)}</strong>
                        </li>
                      ))}
                    </ul>
                  </div>
                </section>
              ))}
            </>
          )}
          <p className="nota suave">
            Datos de {dl.host()}, último mes. La ventaja es cuánto sube el winrate de cada ítem contra ese héroe, comparado con el resto de los ítems.
          </p>
        </section>
      </div>
    </div>
  );
}

function ChipsItems(props: { items: readonly DlItemVentaja[]; cargando: boolean }) {
  if (props.items.length === 0) return <p className="suave">{props.cargando ? "Calculando…" : "Sin datos suficientes."}</p>;
  return (
    <ul className="dl-chips">
      {props.items.map((it) => (
        <li key={it.id} className="dl-chip-item" title={it.costo ? `${it.nombre} · ${fmt(it.costo)} almas` : it.nombre}>
          <span className={`dl-item ${it.ranura}`}>{it.imagen ? <img src={it.imagen} alt="" /> : it.nombre.charAt(0)}</span>
          <span>{it.nombre}</span>
          <strong>{pctVentaja(it.ventaja)} winrate</strong>
        </li>
      ))}
    </ul>
  );
}
