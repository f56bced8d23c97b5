// The hosted backend's community table `resultados_fps`: publishing the
// user's result, the comparison with PCs like the user's, and the table.
import { Trash2 } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { backend } from "../../servicios/backend";
import { comparar, filtrarComunidad, mejora, normalizarHardware, textoCambio, type FilaComparable, type FilaComunidad, type Orden, type PcDescrita } from "./calculos";

const TABLA = "resultados_fps";

// Answers the backend's failure text, or null.
export async function publicar(fila: Record<string, unknown>): Promise<string | null> {
  try {
    const { error } = await backend.from(TABLA).upsert(fila, { onConflict: "usuario_id,juego" });
    return error ? error.message : null;
  } catch (e) {
    return e instanceof Error ? e.message : String(e);
  }
}

export function OtrasPcs(props: { juego: string; mio: number; pc: PcDescrita | null; propioId: string | null }) {
  const [filas, setFilas] = useState<FilaComparable[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    let vigente = true;
    setFilas(null);
    setError(null);
    backend
      .from(TABLA)
      .select("usuario_id, gpu, cpu, fps_despues, resolucion")
      .eq("juego", props.juego)
      .limit(1000)
      .then(
        ({ data, error }) => {
          if (!vigente) return;
          if (error) setError(error.message);
          else setFilas((data ?? []) as FilaComparable[]);
        },
        (e: unknown) => vigente && setError(e instanceof Error ? e.message : String(e)),
      );
    return () => {
      vigente = false;
    };
  }, [props.juego]);
  const gpu = props.pc?.gpu ?? "";
  const cpu = props.pc?.cpu ?? "";
  if (error) return <p role="alert" className="mensaje error">{error}</p>;
  if (!filas || (!gpu && !cpu)) return null;
  const c = comparar(filas, props.propioId, props.mio, gpu, cpu);
  if (!c)
    return (
      <section className="tarjeta" aria-label="Otras PCs">
        <h3>Tu PC contra otras como la tuya</h3>
        <p className="suave">{`Todavía nadie con tu ${gpu || cpu} publicó resultados de ${props.juego}. Publicá el tuyo y sé la referencia para los que vengan.`}</p>
      </section>
    );
  const todos = [...c.pares, props.mio];
  const lo = Math.min(...todos);
  const hi = Math.max(...todos);
  const pos = (v: number) => (hi > lo ? ((v - lo) / (hi - lo)) * 100 : 50);
  return (
    <section className={`tarjeta fps-otras ${c.veredicto}`} aria-label="Otras PCs">
      <h3>{c.titulo}</h3>
      <div className="fps-rango">
        <span className="pares" style={{ left: `${pos(Math.min(...c.pares))}%`, width: `${pos(Math.max(...c.pares)) - pos(Math.min(...c.pares))}%` }} />
        <span className="marca-mediana" style={{ left: `${pos(c.m)}%` }} title="Mediana" />
        <span className="marca-vos" style={{ left: `${pos(props.mio)}%` }} title="Vos" />
      </div>
      <p className="suave">{c.nota}</p>
    </section>
  );
}

export function Comunidad(props: { juego: string; pc: PcDescrita | null; propioId: string | null; recargar: number }) {
  const [filas, setFilas] = useState<FilaComunidad[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [juego, setJuego] = useState(props.juego);
  const [buscar, setBuscar] = useState("");
  const [parecidas, setParecidas] = useState(false);
  const [orden, setOrden] = useState<Orden>("mejora");
  const [vuelta, setVuelta] = useState(0);
  useEffect(() => setJuego(props.juego), [props.juego]);
  useEffect(() => {
    let vigente = true;
    setError(null);
    backend
      .from(TABLA)
      .select("*")
      .order("creado", { ascending: false })
      .limit(1000)
      .then(
        ({ data, error }) => {
          if (!vigente) return;
          if (error) setError(error.message);
          else setFilas((data ?? []) as FilaComunidad[]);
        },
        (e: unknown) => vigente && setError(e instanceof Error ? e.message : String(e)),
      );
    return () => {
      vigente = false;
    };
  }, [props.recargar, vuelta]);
  const gpu = props.pc?.gpu ?? "";
  const cpu = props.pc?.cpu ?? "";
  const juegosTabla = useMemo(() => [...new Set((filas ?? []).map((f) => f.juego))].sort((a, b) => a.localeCompare(b)), [filas]);
  const vistas = useMemo(() => filtrarComunidad(filas ?? [], { juego, buscar, parecidas, orden, gpu, cpu }), [filas, juego, buscar, parecidas, orden, gpu, cpu]);
  const sacar = async (id: string) => {
    const { error } = await backend.from(TABLA).delete().eq("id", id);
    if (error) setError(error.message);
    setVuelta((n) => n + 1);
  };
  return (
    <section className="fps-comunidad" aria-label="Comunidad">
      <div className="fps-filtros">
        <select className="entrada" aria-label="Juego de la tabla" value={juego} onChange={(e) => setJuego(e.target.value)}>
          <option value="">Todos los juegos</option>
          {[...new Set([...juegosTabla, ...(props.juego ? [props.juego] : [])])].sort((a, b) => a.localeCompare(b)).map((j) => (
            <option key={j} value={j}>
              {j}
            </option>
          ))}
        </select>
        <input className="entrada" type="search" placeholder="Buscar placa, procesador…" aria-label="Buscar placa, procesador…" value={buscar} onChange={(e) => setBuscar(e.target.value)} />
        <label className="fps-toggle">
          <input type="checkbox" checked={parecidas} disabled={!gpu && !cpu} onChange={(e) => setParecidas(e.target.checked)} /> Parecidas a mi PC
        </label>
        <select className="entrada" aria-label="Orden" value={orden} onChange={(e) => setOrden(e.target.value as Orden)}>
          <option value="mejora">Más mejora</option>
          <option value="fps">Más FPS</option>
          <option value="nuevos">Más nuevos</option>
        </select>
      </div>
      {error && <p role="alert" className="mensaje error">{error}</p>}
      {filas && filas.length === 0 && !error && <p className="suave">Todavía no hay resultados publicados. ¡Sé el primero!</p>}
      {filas && filas.length > 0 && vistas.length === 0 && <p className="suave">No hay resultados con esos filtros.</p>}
      {vistas.length > 0 && (
        <table className="fps-tabla">
          <thead>
            <tr>
              <th>Jugador</th>
              {!juego && <th>Juego</th>}
              <th>Placa de video</th>
              <th>Procesador</th>
              <th>RAM</th>
              <th>Antes</th>
              <th>Después</th>
              <th>Mejora</th>
              <th>1% low</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {vistas.map((f) => {
              const mia = f.usuario_id === props.propioId;
              const m = Math.round(mejora(f));
              return (
                <tr key={f.id}>
                  <td>
                    {f.alias || "Anónimo"} {mia && <span className="chip">Vos</span>}
                  </td>
                  {!juego && <td>{f.juego}</td>}
                  <td>
                    {f.gpu} {!mia && gpu && normalizarHardware(f.gpu ?? "") === normalizarHardware(gpu) && <span className="chip">Igual a la tuya</span>}
                  </td>
                  <td>
                    {f.cpu} {!mia && cpu && normalizarHardware(f.cpu ?? "") === normalizarHardware(cpu) && <span className="chip">Igual al tuyo</span>}
                  </td>
                  <td>
                    {f.ram} <span className="suave">{f.resolucion}</span>
                  </td>
                  <td>{Math.round(f.fps_antes)}</td>
                  <td>{Math.round(f.fps_despues)}</td>
                  <td className={m < 0 ? "negativo" : ""}>{textoCambio(f.fps_antes, f.fps_despues)}</td>
                  <td>{`${Math.round(f.low1_antes)} → ${Math.round(f.low1_despues)}`}</td>
                  <td>
                    {mia && (
                      <button type="button" className="boton-icono" title="Sacar mi resultado" aria-label="Sacar mi resultado" onClick={() => void sacar(f.id)}>
                        <Trash2 size={14} />
                      </button>
                    )}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
    </section>
  );
}
