// A plain frame around the settings page: the title bar with the product name
// and the window buttons, then the page header and the page.
import { Minus, Settings, Square, X } from "lucide-react";
import { ventanaActual } from "./confianza";
import { Configuracion } from "./paginas/configuracion";
import { PAGINA_CONFIGURACION } from "./paginas/tabla";

export function Marco() {
  const ignorar = () => {};
  return (
    <div className="marco">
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
      <main className="contenido">
        <div className="encabezado">
          <Settings size={22} aria-hidden="true" />
          <div>
            <h1>{PAGINA_CONFIGURACION.titulo}</h1>
            <p className="bajada">{PAGINA_CONFIGURACION.bajada}</p>
          </div>
        </div>
        <Configuracion />
      </main>
    </div>
  );
}
