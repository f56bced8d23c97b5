// The "Evolución" tab: every measurement of the game over time, and a
// warning when the last one fell well below the best earlier one.
import { diaMes, evolucion, type Medicion } from "./calculos";

export function Evolucion(props: { mediciones: Medicion[]; ir: (id: string) => void }) {
  if (props.mediciones.length < 2)
    return (
      <div className="vacio">
        <p className="suave">Con dos mediciones o más de este juego ves cómo cambian con el tiempo.</p>
      </div>
    );
  const e = evolucion(props.mediciones);
  return (
    <section className="fps-evolucion" aria-label="Evolución">
      <svg viewBox="0 0 600 140" role="img" aria-label="Gráfico de evolución">
        <line x1="14" x2="586" y1={e.yMax} y2={e.yMax} className="guia" />
        <line x1="14" x2="586" y1={e.yMin} y2={e.yMin} className="guia" />
        <polyline points={e.puntos.map((p) => `${p.x.toFixed(1)},${p.y.toFixed(1)}`).join(" ")} className="linea" />
        {e.puntos.map((p, i) => (
          <circle key={i} cx={p.x} cy={p.y} r="4" className={p.etapa === "antes" ? "antes" : "despues"}>
            <title>{p.titulo}</title>
          </circle>
        ))}
      </svg>
      <div className="fps-eje">
        <span>{diaMes(e.orden[0].fecha)}</span>
        <span>
          <span className="punto antes" /> Antes <span className="punto despues" /> {`Después · entre ${Math.round(e.min)} y ${Math.round(e.max)} FPS`}
        </span>
        <span>{diaMes(e.orden[e.orden.length - 1].fecha)}</span>
      </div>
      {e.caida && (
        <div className="fps-caida" role="note">
          <p>{`Tu última medición dio ${e.caida.p}% menos que tu mejor marca (${Math.round(e.caida.mejor.fps)} FPS el ${diaMes(e.caida.mejor.fecha)}). Suele ser un driver nuevo, una actualización de Windows que deshizo ajustes o algo abierto de fondo.`}</p>
          <div className="botones">
            <button type="button" className="boton" onClick={() => props.ir("guardian")}>
              Ver Guardián
            </button>
            <button type="button" className="boton" onClick={() => props.ir("revision")}>
              Revisar la PC
            </button>
          </div>
        </div>
      )}
    </section>
  );
}
