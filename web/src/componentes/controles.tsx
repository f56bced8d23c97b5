// Small page parts shared by every page, on the component library's
// primitives: switch, check box, segmented choice, help bubble, tooltip,
// tabs, rows and panels.
import { CircleHelp, Check } from "lucide-react";
import { Checkbox, RadioGroup, Switch, Tabs, Tooltip } from "radix-ui";
import type { ReactElement, ReactNode } from "react";

export function Interruptor(props: { etiqueta: string; activo: boolean; deshabilitado?: boolean; onCambio: (v: boolean) => void }) {
  return (
    <Switch.Root
      className="interruptor"
      aria-label={props.etiqueta}
      checked={props.activo}
      disabled={props.deshabilitado}
      onCheckedChange={(v) => props.onCambio(v)}
    >
      <Switch.Thumb className="perilla" />
    </Switch.Root>
  );
}

export function Casilla(props: { etiqueta: string; activo: boolean; deshabilitado?: boolean; onCambio: (v: boolean) => void }) {
  return (
    <Checkbox.Root
      className="casilla"
      aria-label={props.etiqueta}
      checked={props.activo}
      disabled={props.deshabilitado}
      onCheckedChange={(v) => props.onCambio(v === true)}
    >
      <Checkbox.Indicator className="tilde">
        <Check size={12} />
      </Checkbox.Indicator>
    </Checkbox.Root>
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
    <RadioGroup.Root
      aria-label={props.etiqueta}
      className="eleccion"
      orientation="horizontal"
      value={props.valor}
      disabled={props.deshabilitado}
      onValueChange={(v) => v !== props.valor && props.onCambio(v as T)}
    >
      {props.opciones.map(([v, texto]) => (
        <RadioGroup.Item key={v} value={v} className="opcion">
          {texto}
        </RadioGroup.Item>
      ))}
    </RadioGroup.Root>
  );
}

// A tooltip around any element that can take focus.
export function Consejo(props: { texto: ReactNode; lado?: "top" | "right" | "bottom" | "left"; children: ReactElement }) {
  return (
    <Tooltip.Provider delayDuration={250}>
      <Tooltip.Root>
        <Tooltip.Trigger asChild>{props.children}</Tooltip.Trigger>
        <Tooltip.Portal>
          <Tooltip.Content className="globo" side={props.lado ?? "top"} sideOffset={6}>
            {props.texto}
          </Tooltip.Content>
        </Tooltip.Portal>
      </Tooltip.Root>
    </Tooltip.Provider>
  );
}

// Help bubble: a question icon with its text; a click on it does not reach
// the element around it.
export function Ayuda(props: { texto: string }) {
  return (
    <span className="ayuda">
      <Consejo texto={props.texto}>
        <button type="button" aria-label="Ayuda" onClick={(e) => e.stopPropagation()}>
          <CircleHelp size={14} />
        </button>
      </Consejo>
    </span>
  );
}

export interface Pestana {
  id: string;
  titulo: ReactNode;
  contenido: ReactNode;
}

export function Pestanas(props: { etiqueta: string; valor: string; pestanas: readonly Pestana[]; onCambio: (id: string) => void }) {
  return (
    <Tabs.Root className="pestanas" value={props.valor} onValueChange={props.onCambio}>
      <Tabs.List aria-label={props.etiqueta} className="pestanas-lista">
        {props.pestanas.map((p) => (
          <Tabs.Trigger key={p.id} value={p.id} className="pestana">
            {p.titulo}
          </Tabs.Trigger>
        ))}
      </Tabs.List>
      {props.pestanas.map((p) => (
        <Tabs.Content key={p.id} value={p.id} className="pestanas-contenido">
          {p.contenido}
        </Tabs.Content>
      ))}
    </Tabs.Root>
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
