// Toasts: short notices that pages raise with avisar(); they leave by
// themselves and are announced to screen readers.
import { Toast } from "radix-ui";
import { createContext, useCallback, useContext, useState, type ReactNode } from "react";

export interface Aviso {
  titulo: string;
  texto?: string;
  error?: boolean;
}

const Contexto = createContext<(a: Aviso) => void>(() => {});

export function useAvisar(): (a: Aviso) => void {
  return useContext(Contexto);
}

export function Avisos(props: { children: ReactNode }) {
  const [lista, setLista] = useState<(Aviso & { id: number })[]>([]);
  const avisar = useCallback((a: Aviso) => setLista((l) => [...l, { ...a, id: Date.now() + Math.random() }]), []);
  return (
    <Contexto.Provider value={avisar}>
      <Toast.Provider swipeDirection="right" duration={5000} label="Aviso">
        {props.children}
        {lista.map((a) => (
          <Toast.Root
            key={a.id}
            className={`aviso${a.error ? " error" : ""}`}
            onOpenChange={(abierto) => !abierto && setLista((l) => l.filter((x) => x.id !== a.id))}
          >
            <Toast.Title className="aviso-titulo">{a.titulo}</Toast.Title>
            {a.texto && <Toast.Description className="aviso-texto">{a.texto}</Toast.Description>}
            <Toast.Close className="aviso-cerrar" aria-label="Cerrar aviso">
              ×
            </Toast.Close>
          </Toast.Root>
        ))}
        <Toast.Viewport className="avisos" />
      </Toast.Provider>
    </Contexto.Provider>
  );
}
