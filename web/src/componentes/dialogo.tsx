// Modals on the component library's dialog: focus stays inside while open,
// Escape and a click outside close them, focus returns where it was.
// preguntar() answers true or false; the page renders the element it gets.
import { Dialog } from "radix-ui";
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";

let abiertos = 0;
// Whether any modal of the interface is open (the shell's shortcuts wait).
export function hayModalAbierto(): boolean {
  return abiertos > 0;
}

function useContarAbierto(abierto: boolean) {
  useEffect(() => {
    if (!abierto) return;
    abiertos++;
    return () => {
      abiertos--;
    };
  }, [abierto]);
}

export interface PropsModal {
  abierto: boolean;
  onCerrar?: () => void;  // absent: the modal cannot be dismissed
  titulo: ReactNode;
  descripcion?: ReactNode;
  rol?: "dialog" | "alertdialog";
  etiqueta?: string;
  clase?: string;
  // The element focused first (else the library's first focusable one).
  enfocar?: React.RefObject<HTMLElement | null>;
  ocultarTitulo?: boolean;
  children?: ReactNode;
}

export function Modal(props: PropsModal) {
  useContarAbierto(props.abierto);
  const cerrable = props.onCerrar !== undefined;
  return (
    <Dialog.Root open={props.abierto} onOpenChange={(v) => !v && props.onCerrar?.()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fondo-modal" />
        <Dialog.Content
          role={props.rol ?? "dialog"}
          aria-label={props.etiqueta}
          {...(props.etiqueta ? { "aria-labelledby": undefined } : {})}
          {...(props.descripcion ? {} : { "aria-describedby": undefined })}
          className={`dialogo ${props.clase ?? ""}`}
          onOpenAutoFocus={(e) => {
            if (props.enfocar?.current) {
              e.preventDefault();
              props.enfocar.current.focus();
            }
          }}
          onEscapeKeyDown={(e) => !cerrable && e.preventDefault()}
          onPointerDownOutside={(e) => !cerrable && e.preventDefault()}
          onInteractOutside={(e) => !cerrable && e.preventDefault()}
        >
          <Dialog.Title className={props.ocultarTitulo ? "oculto" : undefined}>{props.titulo}</Dialog.Title>
          {props.descripcion ? <Dialog.Description className="descripcion">{props.descripcion}</Dialog.Description> : null}
          {props.children}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

export interface Pregunta {
  titulo: string;
  texto: string;
  aceptar: string;
  peligro?: boolean;
}

type Abierta = Pregunta & { responder: (v: boolean) => void };

export function usePreguntar(): [(p: Pregunta) => Promise<boolean>, ReactNode] {
  const [abierta, setAbierta] = useState<Abierta | null>(null);
  const preguntar = useCallback(
    (p: Pregunta) =>
      new Promise<boolean>((responder) => {
        setAbierta((previa) => {
          // A second question replaces the first, which answers no.
          previa?.responder(false);
          return { ...p, responder };
        });
      }),
    [],
  );
  const responder = useCallback(
    (v: boolean) => {
      setAbierta((a) => {
        a?.responder(v);
        return null;
      });
    },
    [],
  );
  return [preguntar, <Confirmacion key="confirmacion" pregunta={abierta} onRespuesta={responder} />];
}

function Confirmacion(props: { pregunta: Abierta | null; onRespuesta: (v: boolean) => void }) {
  const aceptar = useRef<HTMLButtonElement>(null);
  const p = props.pregunta;
  return (
    <Modal abierto={p !== null} onCerrar={() => props.onRespuesta(false)} titulo={p?.titulo ?? ""} enfocar={aceptar} clase="confirmacion" descripcion={p?.texto}>
      <div className="dialogo-botones">
        <button type="button" className="boton" onClick={() => props.onRespuesta(false)}>
          Cancelar
        </button>
        <button type="button" ref={aceptar} className={`boton${p?.peligro ? " peligro" : " primario"}`} onClick={() => props.onRespuesta(true)}>
          {p?.aceptar}
        </button>
      </div>
    </Modal>
  );
}
