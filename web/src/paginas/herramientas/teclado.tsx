// Keyboard test: a drawn Latin-American Spanish keyboard (main and
// navigation blocks); each press marks its key, held keys show pressed.
import { useEffect, useState } from "react";

type Tecla = [code: string, etiqueta: string, ancho?: number];

export const BLOQUE_PRINCIPAL: Tecla[][] = [
  [["Escape", "Esc"], ["F1", "F1"], ["F2", "F2"], ["F3", "F3"], ["F4", "F4"], ["F5", "F5"], ["F6", "F6"], ["F7", "F7"], ["F8", "F8"], ["F9", "F9"], ["F10", "F10"], ["F11", "F11"], ["F12", "F12"]],
  [["Backquote", "|"], ["Digit1", "1"], ["Digit2", "2"], ["Digit3", "3"], ["Digit4", "4"], ["Digit5", "5"], ["Digit6", "6"], ["Digit7", "7"], ["Digit8", "8"], ["Digit9", "9"], ["Digit0", "0"], ["Minus", "'"], ["Equal", "¿"], ["Backspace", "Borrar", 2]],
  [["Tab", "Tab", 1.5], ["KeyQ", "Q"], ["KeyW", "W"], ["KeyE", "E"], ["KeyR", "R"], ["KeyT", "T"], ["KeyY", "Y"], ["KeyU", "U"], ["KeyI", "I"], ["KeyO", "O"], ["KeyP", "P"], ["BracketLeft", "´"], ["BracketRight", "+"], ["Backslash", "}", 1.5]],
  [["CapsLock", "Bloq Mayús", 1.75], ["KeyA", "A"], ["KeyS", "S"], ["KeyD", "D"], ["KeyF", "F"], ["KeyG", "G"], ["KeyH", "H"], ["KeyJ", "J"], ["KeyK", "K"], ["KeyL", "L"], ["Semicolon", "Ñ"], ["Quote", "{"], ["Enter", "Enter", 2.25]],
  [["ShiftLeft", "Shift", 1.25], ["IntlBackslash", "<"], ["KeyZ", "Z"], ["KeyX", "X"], ["KeyC", "C"], ["KeyV", "V"], ["KeyB", "B"], ["KeyN", "N"], ["KeyM", "M"], ["Comma", ","], ["Period", "."], ["Slash", "-"], ["ShiftRight", "Shift", 2.75]],
  [["ControlLeft", "Ctrl", 1.25], ["MetaLeft", "Win", 1.25], ["AltLeft", "Alt", 1.25], ["Space", "Espacio", 6.25], ["AltRight", "Alt Gr", 1.25], ["MetaRight", "Win", 1.25], ["ContextMenu", "Menú", 1.25], ["ControlRight", "Ctrl", 1.25]],
];

export const BLOQUE_NAVEGACION: Tecla[][] = [
  [["PrintScreen", "Impr"], ["ScrollLock", "Bloq Despl"], ["Pause", "Pausa"]],
  [["Insert", "Insert"], ["Home", "Inicio"], ["PageUp", "Re Pág"]],
  [["Delete", "Supr"], ["End", "Fin"], ["PageDown", "Av Pág"]],
  [],
  [["", ""], ["ArrowUp", "↑"], ["", ""]],
  [["ArrowLeft", "←"], ["ArrowDown", "↓"], ["ArrowRight", "→"]],
];

export const TECLAS = new Set([...BLOQUE_PRINCIPAL, ...BLOQUE_NAVEGACION].flat().map((t) => t[0]).filter(Boolean));

export function Teclado() {
  const [probadas, setProbadas] = useState<Set<string>>(new Set());
  const [apretadas, setApretadas] = useState<Set<string>>(new Set());
  const [juntas, setJuntas] = useState(0);
  const [ultima, setUltima] = useState("");
  useEffect(() => {
    const bajar = (e: KeyboardEvent) => {
      e.preventDefault();
      setUltima(e.code);
      setProbadas((p) => new Set(p).add(e.code));
      setApretadas((a) => {
        const n = new Set(a).add(e.code);
        setJuntas((j) => Math.max(j, n.size));
        return n;
      });
    };
    const subir = (e: KeyboardEvent) => {
      e.preventDefault();
      setApretadas((a) => {
        const n = new Set(a);
        n.delete(e.code);
        return n;
      });
    };
    const soltarTodo = () => setApretadas(new Set());
    window.addEventListener("keydown", bajar);
    window.addEventListener("keyup", subir);
    window.addEventListener("blur", soltarTodo);
    return () => {
      window.removeEventListener("keydown", bajar);
      window.removeEventListener("keyup", subir);
      window.removeEventListener("blur", soltarTodo);
    };
  }, []);
  const contadas = [...probadas].filter((c) => TECLAS.has(c)).length;
  const dibujar = (bloque: Tecla[][], clase: string) => (
    <div className={`teclado ${clase}`}>
      {bloque.map((fila, i) => (
        <div key={i} className="fila-teclas">
          {fila.map(([code, etiqueta, ancho], j) =>
            code ? (
              <span key={code} data-tecla={code} className={`tecla${probadas.has(code) ? " probada" : ""}${apretadas.has(code) ? " apretada" : ""}`} style={{ flexGrow: ancho ?? 1 }}>
                {etiqueta}
              </span>
            ) : (
              <span key={`h${j}`} className="tecla hueco" aria-hidden="true" />
            ),
          )}
        </div>
      ))}
    </div>
  );
  return (
    <>
      <div className="cifras">
        <div className="cifra">
          <span className="suave">Probadas</span>
          <strong>{`${contadas} de ${TECLAS.size}`}</strong>
        </div>
        <div className="cifra">
          <span className="suave">Juntas al mismo tiempo</span>
          <strong>{juntas}</strong>
        </div>
        <div className="cifra">
          <span className="suave">Última</span>
          <strong>{ultima || "—"}</strong>
        </div>
      </div>
      <div className="teclados">
        {dibujar(BLOQUE_PRINCIPAL, "principal")}
        {dibujar(BLOQUE_NAVEGACION, "navegacion")}
      </div>
      <button
        type="button"
        className="boton"
        onClick={(e) => {
          (e.currentTarget as HTMLButtonElement).blur();
          setProbadas(new Set());
          setApretadas(new Set());
          setJuntas(0);
          setUltima("");
        }}
      >
        Reiniciar
      </button>
    </>
  );
}
