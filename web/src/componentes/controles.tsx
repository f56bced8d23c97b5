// Small page parts shared by every page: switch, segmented choice, help bubble.
import { CircleHelp } from "lucide-react";
import { useId, useState, type ReactNode } from "react";

export function Interruptor(props: { etiqueta: string; activo: boolean; deshabilitado?: boolean; onCambio: (v: boolean) => void }) {
  return (
    <button
      type="button"
      role="switch"
      className="interruptor"
      aria-label={props.etiqueta}
      aria-checked={props.activo}
      disabled={props.deshabilitado}
      onClick={() => props.onCambio(!props.activo)}
    >
      <span className="perilla" />
    </button>
  );
}

export function Eleccion<T extends string>(props: {
  etiqueta: string;
  valor: T;
  opciones: ReadonlyArray<readonly [T, string]>;
  deshabilitado?: boolean;
  onCambio: (v: T) => void;
}) {
  return (
    <div role="radiogroup" aria-label={props.etiqueta} className="eleccion">
      {props.opciones.map(([v, texto]) => (
        <button
          key={v}
          type="button"
          role="radio"
          aria-checked={props.valor === v}
          disabled={props.deshabilitado}
          onClick={() => props.valor !== v && props.onCambio(v)}
        >
          {texto}
        </button>
      ))}
    </div>
  );
}

export function Ayuda(props: { texto: string }) {
  const [visible, setVisible] = useState(false);
  const id = useId();
  return (
    <span className="ayuda">
      <button
        type="button"
        aria-label="Ayuda"
        aria-describedby={visible ? id : undefined}
        onMouseEnter={() => setVisible(true)}
        onMouseLeave={() => setVisible(false)}
        onFocus={() => setVisible(true)}
        onBlur={() => setVisible(false)}
        onClick={(e) => e.stopPropagation()}
      >
        <CircleHelp size={14} />
      </button>
      {visible && (
        <span role="tooltip" id={id} className="globo">
          {props.texto}
        </span>
      )}
    </span>
  );
}

export function Fila(props: { titulo: string; texto: string; ayuda?: string; deshabilitada?: boolean; children: ReactNode }) {
  return (
    <div className={`fila${props.deshabilitada ? " deshabilitada" : ""}`}>
      <div className="fila-texto">
        <div className="fila-titulo">
          {props.titulo}
          {props.ayuda && <Ayuda texto={props.ayuda} />}
        </div>
        <div className="fila-bajada">{props.texto}</div>
      </div>
      <div className="fila-control">{props.children}</div>
    </div>
  );
}

export function Panel(props: { titulo: string; texto: string; children: ReactNode }) {
  return (
    <section className="panel" aria-label={props.titulo}>
      <header>
        <h2>{props.titulo}</h2>
        <p>{props.texto}</p>
      </header>
      {props.children}
    </section>
  );
}

export type Mensaje = { texto: string; error: boolean } | null;

export function LineaMensaje(props: { mensaje: Mensaje }) {
  if (!props.mensaje) return null;
  return (
    <p role={props.mensaje.error ? "alert" : "status"} className={`mensaje${props.mensaje.error ? " error" : ""}`}>
      {props.mensaje.texto}
    </p>
  );
}
