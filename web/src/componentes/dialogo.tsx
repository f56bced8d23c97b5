// The confirmation dialog: preguntar() answers true or false; the page renders
// the element it gets. Escape, a click outside and "Cancelar" answer false.
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";

export interface Pregunta {
  titulo: string;
  texto: string;
  aceptar: string;
  peligro?: boolean;
}

export function usePreguntar(): [(p: Pregunta) => Promise<boolean>, ReactNode] {
  const [abierta, setAbierta] = useState<(Pregunta & { responder: (v: boolean) => void }) | null>(null);
  const preguntar = useCallback(
    (p: Pregunta) =>
      new Promise<boolean>((responder) => {
        setAbierta({ ...p, responder });
      }),
    [],
  );
  const cerrar = useCallback(
    (v: boolean) => {
      abierta?.responder(v);
      setAbierta(null);
    },
    [abierta],
  );
  return [preguntar, abierta ? <Dialogo pregunta={abierta} onRespuesta={cerrar} /> : null];
}

function Dialogo(props: { pregunta: Pregunta; onRespuesta: (v: boolean) => void }) {
  const aceptar = useRef<HTMLButtonElement>(null);
  const { onRespuesta } = props;
  useEffect(() => {
    aceptar.current?.focus();
    const tecla = (e: KeyboardEvent) => {
      if (e.key === "Escape") {
        e.preventDefault();
        onRespuesta(false);
      }
    };
    window.addEventListener("keydown", tecla);
    return () => window.removeEventListener("keydown", tecla);
  }, [onRespuesta]);
  return (
    <div className="fondo-modal" onMouseDown={(e) => e.target === e.currentTarget && onRespuesta(false)}>
      <div role="dialog" aria-modal="true" aria-labelledby="dialogo-titulo" className="dialogo">
        <h2 id="dialogo-titulo">{props.pregunta.titulo}</h2>
        <p>{props.pregunta.texto}</p>
        <div className="dialogo-botones">
          <button type="button" className="boton" onClick={() => onRespuesta(false)}>
            Cancelar
          </button>
          <button
            type="button"
            ref={aceptar}
            className={`boton${props.pregunta.peligro ? " peligro" : " primario"}`}
            onClick={() => onRespuesta(true)}
          >
            {props.pregunta.aceptar}
          </button>
        </div>
      </div>
    </div>
  );
}
