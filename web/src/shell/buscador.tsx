// The search modal over the shell.
import { Search } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { Modal } from "../componentes/dialogo";
import { buscar, sinResultados, type ItemNombrado } from "./buscar";

export function Buscador(props: { abierto: boolean; items: readonly ItemNombrado[]; onCerrar: () => void; onIr: (id: string) => void }) {
  const [consulta, setConsulta] = useState("");
  const [elegido, setElegido] = useState(0);
  const entrada = useRef<HTMLInputElement>(null);
  const resultados = useMemo(() => buscar(consulta, props.items), [consulta, props.items]);

  useEffect(() => {
    if (props.abierto) {
      setConsulta("");
      setElegido(0);
    }
  }, [props.abierto]);
  useEffect(() => setElegido(0), [consulta]);

  function tecla(e: React.KeyboardEvent) {
    if (e.key === "ArrowDown") {
      e.preventDefault();
      setElegido((i) => Math.min(resultados.length - 1, i + 1));
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      setElegido((i) => Math.max(0, i - 1));
    } else if (e.key === "Enter") {
      e.preventDefault();
      const r = resultados[elegido];
      if (r) props.onIr(r.id);
    }
  }

  const vacia = consulta.trim() === "";
  return (
    <Modal abierto={props.abierto} onCerrar={props.onCerrar} titulo="Buscar en la app" ocultarTitulo enfocar={entrada} clase="buscador">
      <div className="buscador-entrada">
        <Search size={16} aria-hidden="true" />
        <input
          ref={entrada}
          type="search"
          aria-label="Buscar en la app"
          placeholder="¿Qué querés hacer? Probá con ping, limpiar, FPS, overlay…"
          value={consulta}
          onChange={(e) => setConsulta(e.target.value)}
          onKeyDown={tecla}
          aria-controls="buscador-resultados"
          aria-activedescendant={resultados[elegido] ? `resultado-${elegido}` : undefined}
        />
      </div>
      {vacia && <div className="buscador-seccion">Para empezar</div>}
      {resultados.length === 0 ? (
        <p className="buscador-nada">{sinResultados(consulta)}</p>
      ) : (
        <ul id="buscador-resultados" role="listbox" aria-label="Resultados" className="buscador-resultados">
          {resultados.map((r, i) => (
            <li
              key={r.id + r.titulo}
              id={`resultado-${i}`}
              role="option"
              aria-selected={i === elegido}
              className={i === elegido ? "elegido" : undefined}
              onMouseEnter={() => setElegido(i)}
              onClick={() => props.onIr(r.id)}
            >
              <span className="resultado-titulo">{r.titulo}</span>
              <span className="resultado-detalle">{r.detalle}</span>
            </li>
          ))}
        </ul>
      )}
    </Modal>
  );
}
