// The title bar: the whole bar drags the window; the guide and news button,
// the search button and the window buttons.
import { BookOpen, Copy, Minus, Search, Square, X } from "lucide-react";
import { useEffect, useState } from "react";
import { ventanaActual } from "../confianza";

const ignorar = () => {};

function maximizada(): boolean {
  const s = window.screen;
  return Boolean(s && s.availWidth > 0 && window.outerWidth >= s.availWidth && window.outerHeight >= s.availHeight);
}

export function BotonesVentana() {
  const [max, setMax] = useState(maximizada);
  useEffect(() => {
    const leer = () => setMax(maximizada());
    window.addEventListener("resize", leer);
    return () => window.removeEventListener("resize", leer);
  }, []);
  const etiquetaMax = max ? "Restaurar" : "Maximizar";
  return (
    <div className="botones-ventana">
      <button type="button" aria-label="Minimizar" title="Minimizar" onClick={() => ventanaActual.minimizar().catch(ignorar)}>
        <Minus size={14} />
      </button>
      <button type="button" aria-label={etiquetaMax} title={etiquetaMax} onClick={() => ventanaActual.maximizar().catch(ignorar)}>
        {max ? <Copy size={12} /> : <Square size={12} />}
      </button>
      <button type="button" className="cerrar" aria-label="Cerrar" title="Cerrar" onClick={() => ventanaActual.cerrar().catch(ignorar)}>
        <X size={14} />
      </button>
    </div>
  );
}

// Access screens (before the shell): the brand mark in place of the guide
// and the search.
export function BarraAcceso() {
  return (
    <header className="barra-titulo" data-arrastre="">
      <span className="marca">
        Ombrevale <span>Lumo</span>
      </span>
      <BotonesVentana />
    </header>
  );
}

export function BarraTitulo(props: { onBuscar: () => void; onGuia: () => void; puntoGuia: boolean }) {
  return (
    <header className="barra-titulo" data-arrastre="">
      <div className="barra-izquierda">
        <button type="button" className="boton-guia" aria-label="Guía y novedades" title="Guía y novedades" onClick={props.onGuia}>
          <BookOpen size={15} />
          {props.puntoGuia && <span className="punto" data-punto="" aria-label="Hay novedades" />}
        </button>
        <button type="button" className="boton-buscar" onClick={props.onBuscar}>
          <Search size={14} aria-hidden="true" /> Buscar en la app… <kbd>Ctrl K</kbd>
        </button>
      </div>
      <BotonesVentana />
    </header>
  );
}
