// The window around the screens before the shell: the title bar with the
// brand mark and the window buttons, and the content centred below.
import { Minus, Square, X } from "lucide-react";
import type { ReactNode } from "react";
import { ventanaActual } from "../confianza";

export function MarcoAcceso({ children }: { children: ReactNode }) {
  const ignorar = () => {};
  return (
    <div className="marco cuenta-marco">
      <header className="barra-titulo">
        <span className="marca">Ombrevale Lumo</span>
        <div className="botones-ventana">
          <button type="button" aria-label="Minimizar" title="Minimizar" onClick={() => ventanaActual.minimizar().catch(ignorar)}>
            <Minus size={14} />
          </button>
          <button type="button" aria-label="Maximizar" title="Maximizar" onClick={() => ventanaActual.maximizar().catch(ignorar)}>
            <Square size={12} />
          </button>
          <button type="button" className="cerrar" aria-label="Cerrar" title="Cerrar" onClick={() => ventanaActual.cerrar().catch(ignorar)}>
            <X size={14} />
          </button>
        </div>
      </header>
      <main className="cuenta-centro">{children}</main>
    </div>
  );
}
