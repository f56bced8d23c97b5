// The update dialog: shown over everything whenever the last check found an
// update. It cannot be dismissed while the update can still be installed;
// when the download or the install fails, "Más tarde" lets the user keep
// using the program (a broken release must not lock anybody out).
import { ArrowRight } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Modal } from "../componentes/dialogo";
import { textoDeFallo } from "../servicios/fallo";
import { PROGRESO_INICIAL, avanzar, porcentaje, type Actualizacion, type Progreso, type Verificador } from "./estado";
import { lineasNotas } from "./notas";
import type { Instalador } from "./servicio";

type Fase = "listo" | "trabajando";

export function DialogoActualizacion(props: { verificador: Verificador; instalador: Instalador }) {
  const [act, setAct] = useState<Actualizacion | null>(null);
  const [fase, setFase] = useState<Fase>("listo");
  const [progreso, setProgreso] = useState<Progreso>(PROGRESO_INICIAL);
  const [error, setError] = useState<string | null>(null);
  const boton = useRef<HTMLButtonElement>(null);
  const { verificador, instalador } = props;

  useEffect(() => verificador.suscribir(setAct), [verificador]);

  async function actualizar() {
    setError(null);
    setProgreso(PROGRESO_INICIAL);
    setFase("trabajando");
    try {
      await instalador.descargar((e) => setProgreso((p) => avanzar(p, e)));
      setProgreso((p) => ({ ...p, terminado: true }));
      await instalador.soltarMedidores().catch(() => {});
      await instalador.instalar();
      await instalador.reiniciar();
    } catch (e) {
      setError("No se pudo actualizar: " + textoDeFallo(e));
      setFase("listo");
    }
  }

  if (!act) return null;
  const notas = lineasNotas(act.body);
  const pct = porcentaje(progreso);
  return (
    <Modal abierto rol="alertdialog" etiqueta="Actualización obligatoria" titulo="Hay una versión nueva" clase="dialogo-actualizacion" enfocar={boton}>
      <span className="etiqueta-roja">Actualización disponible</span>
      <p className="versiones" aria-label={`De la versión ${act.currentVersion} a la ${act.version}`}>
        <span>{act.currentVersion}</span> <ArrowRight size={14} aria-hidden="true" /> <strong>{act.version}</strong>
      </p>
      {notas.length > 0 && (
        <section className="notas" aria-label="Qué hay de nuevo">
          <h3>
            Qué hay de nuevo <span className="cuenta">{notas.length}</span>
          </h3>
          <ol>
            {notas.map((n, i) => (
              <li key={i}>
                {n.titulo && <strong>{n.titulo}</strong>} {n.detalle}
              </li>
            ))}
          </ol>
        </section>
      )}
      {fase === "trabajando" ? (
        <div className="progreso" role="status">
          <span>{pct === 100 ? "Instalando… la app se reinicia sola." : "Descargando…"}</span>
          {pct !== null && <span className="pct">{pct}%</span>}
          <div className={`barra${pct === null ? " indeterminada" : ""}`} role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={pct ?? undefined}>
            <div style={pct === null ? undefined : { width: `${pct}%` }} />
          </div>
        </div>
      ) : (
        <footer className="pie-actualizacion">
          {error && (
            <p role="alert" className="mensaje error">
              {error}
            </p>
          )}
          <p className="suave">Es obligatoria para seguir usando la app. Se instala encima, sin perder nada.</p>
          <div className="dialogo-botones">
            {error && (
              <button type="button" className="boton" onClick={() => verificador.posponer(act.version)}>
                Más tarde
              </button>
            )}
            <button type="button" ref={boton} className="boton primario" onClick={() => void actualizar()}>
              {error ? "Reintentar" : "Actualizar ahora"}
            </button>
          </div>
        </footer>
      )}
    </Modal>
  );
}
