// The assistant's last step: a tour over the shell that frames each part of
// the interface, and the closing recommendations.
import { ChevronLeft, X } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { MEMORIA_VACIA, destinoMenu } from "../../shell/navegacion";
import { GRUPOS, MENUS, paginasDeGrupo, type IdMenu } from "../../shell/tabla";
import type { EstadoAsistente } from "./estado";

export interface Parada {
  // The shell element it frames (none: the card stands alone over a veil).
  objetivo: (() => Element | null) | null;
  pagina?: string;
  titulo: string;
  texto: string;
  lista?: string[];
  final?: boolean;
}

const TEXTOS_MENU: Record<IdMenu, string> = {
  optimizar: "Todo lo que hace rendir más a tu PC: el escaneo, el plan de energía y los ajustes de Windows, servicios e Internet.",
  utilidades: "Limpiar la RAM y el disco, probar el mouse y el teclado, desinstalar apps a fondo e instalar programas.",
  proteccion: "El Guardián vigila que Windows no deshaga tus ajustes. En Restauración deshacés cualquier cambio, de a uno.",
  jugar: "Modo Competitivo, Medir FPS, la superposición en el juego y la config de otros jugadores.",
  misJuegos: "Tus partidas, estadísticas y herramientas de cada juego. Arriba elegís el juego.",
};

const buscar = (selector: string, i = 0) => () => document.querySelectorAll(selector)[i] ?? null;

export function paradas(): Parada[] {
  const r: Parada[] = [
    { objetivo: buscar(".lateral-menus > button.item"), pagina: "inicio", titulo: "Inicio", texto: "Tu resumen: cómo está tu PC, tu cuenta y lo último que cambiaste. Siempre volvés acá." },
  ];
  MENUS.forEach((m, i) => {
    const lista = m.grupos.length > 1 ? m.grupos.map((g) => GRUPOS[g].titulo) : paginasDeGrupo(m.grupos[0]!).map((p) => p.titulo);
    r.push({ objetivo: buscar(".lateral-menus > div.menu", i), pagina: destinoMenu(MEMORIA_VACIA, m.id), titulo: m.titulo, texto: TEXTOS_MENU[m.id], lista });
    if (m.id === "optimizar")
      r.push({ objetivo: buscar(".barra-pestanas"), titulo: "Las pestañas de arriba", texto: "Cada parte del menú tiene sus pestañas acá arriba. Tocás una y cambia la página, sin perderte." });
  });
  r.push(
    { objetivo: buscar(".boton-buscar"), titulo: "¿No encontrás algo? Buscalo", texto: "Tocá acá o apretá Ctrl + K y escribí lo que buscás: ping, limpiar, FPS, overlay… Te lleva directo." },
    { objetivo: buscar(".cuenta-caja"), titulo: "Tu cuenta", texto: "Acá está tu cuenta. Desde Configuración podés volver a hacer estos primeros pasos cuando quieras." },
    { objetivo: null, titulo: "¡Ya está todo listo!", texto: "Para vos, según lo que jugás y lo que te importa, empezá por acá:", final: true },
  );
  return r;
}

// The closing recommendations (at most three): competitive mode always, the
// game pages of the games the user marked, then by objective.
export function recomendaciones(e: Pick<EstadoAsistente, "objetivo">, nombresJuegos: string[]): [string, string, string?][] {
  const r: [string, string, string?][] = [["competitivo", "Modo Competitivo", "Que se active solo cada vez que abrís un juego"]];
  const nombres = nombresJuegos.map((n) => n.toLowerCase());
  if (nombres.some((n) => n.includes("counter") || n.includes("cs2"))) r.push(["partidas", "Mis partidas de CS2"]);
  if (nombres.some((n) => n.includes("deadlock"))) r.push(["deadlockCounters", "Counters de Deadlock"]);
  if (e.objetivo === "ping") r.push(["herramientas", "Latencia a juegos"]);
  if (e.objetivo === "fps") r.push(["fps", "Medir FPS"]);
  if (e.objetivo === "latencia") r.push(["red", "Internet"]);
  return r.slice(0, 3);
}

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export const ANCHO_TARJETA = 340;

// Where the card stands: beside a narrow target near the left edge (the
// sidebar), else under it; always 16 px inside the window.
export function ubicarTarjeta(o: Rect, ventana: { ancho: number; alto: number }, altoTarjeta: number): { left: number; top: number } {
  const dentro = (v: number, min: number, max: number) => Math.max(min, Math.min(v, max));
  if (o.left < 300 && o.width < 300) {
    const top = o.top + o.height / 2 - altoTarjeta / 2;
    return { left: dentro(o.left + o.width + 18, 16, ventana.ancho - ANCHO_TARJETA - 16), top: dentro(top, 16, ventana.alto - altoTarjeta - 16) };
  }
  const left = o.width > 500 ? o.left + 24 : o.left + o.width / 2 - ANCHO_TARJETA / 2;
  return { left: dentro(left, 16, ventana.ancho - ANCHO_TARJETA - 16), top: o.top + o.height + 16 };
}

export function Recorrido(props: { estado: EstadoAsistente; nombresJuegos: string[]; ir?: (id: string) => void; alTerminar: () => void }) {
  const lista = useMemo(paradas, []);
  const [i, setI] = useState(0);
  const actual = useRef(0);
  actual.current = i;
  const [rect, setRect] = useState<Rect | null>(null);
  const [altoTarjeta, setAltoTarjeta] = useState(200);
  const parada = lista[i]!;
  const { ir, alTerminar } = props;

  useEffect(() => {
    if (parada.pagina) ir?.(parada.pagina);
  }, [parada.pagina, ir]);

  // The target is measured on every animation frame (pages move under it).
  useEffect(() => {
    let cuadro = 0;
    const medir = () => {
      const el = parada.objetivo?.();
      const r = el?.getBoundingClientRect();
      setRect((previo) => {
        if (!r) return null;
        if (previo && previo.left === r.left && previo.top === r.top && previo.width === r.width && previo.height === r.height) return previo;
        return { left: r.left, top: r.top, width: r.width, height: r.height };
      });
      const t = document.querySelector(".recorrido-tarjeta");
      if (t) setAltoTarjeta((h) => (h === t.getBoundingClientRect().height ? h : t.getBoundingClientRect().height));
      cuadro = requestAnimationFrame(medir);
    };
    medir();
    return () => cancelAnimationFrame(cuadro);
  }, [parada]);

  useEffect(() => {
    const tecla = (ev: KeyboardEvent) => {
      const n = actual.current;
      if (ev.key === "ArrowRight" || ev.key === "Enter") {
        ev.preventDefault();
        if (n + 1 >= lista.length) alTerminar();
        else setI(n + 1);
      } else if (ev.key === "ArrowLeft") setI(Math.max(0, n - 1));
      else if (ev.key === "Escape") alTerminar();
    };
    window.addEventListener("keydown", tecla);
    return () => window.removeEventListener("keydown", tecla);
  }, [lista.length, alTerminar]);

  const ventana = { ancho: window.innerWidth, alto: window.innerHeight };
  const conObjetivo = parada.objetivo !== null && rect !== null;
  const lugar: CSSProperties = conObjetivo ? ubicarTarjeta(rect!, ventana, altoTarjeta) : { left: "50%", top: "50%", transform: "translate(-50%, -50%)" };
  const ultima = i === lista.length - 1;

  return (
    <div className="recorrido" aria-live="polite">
      {conObjetivo ? (
        <div className="recorrido-marco" style={{ left: rect!.left - 6, top: rect!.top - 6, width: rect!.width + 12, height: rect!.height + 12 }} />
      ) : (
        <div className="recorrido-velo" />
      )}
      <section className="recorrido-tarjeta tarjeta" role="dialog" aria-label="Dónde está cada cosa" style={{ ...lugar, width: ANCHO_TARJETA }}>
        <header>
          <span className="suave">{`Dónde está cada cosa · ${i + 1} / ${lista.length}`}</span>
          <button type="button" className="boton-icono" aria-label="Terminar el recorrido" onClick={alTerminar}>
            <X size={14} />
          </button>
        </header>
        <h2>{parada.titulo}</h2>
        <p>{parada.texto}</p>
        {parada.lista && (
          <ul>
            {parada.lista.map((x) => (
              <li key={x}>{x}</li>
            ))}
          </ul>
        )}
        {parada.final && (
          <div className="asistente-opciones">
            {recomendaciones(props.estado, props.nombresJuegos).map(([id, t, x]) => (
              <button
                key={id}
                type="button"
                className="tarjeta"
                onClick={() => {
                  alTerminar();
                  ir?.(id);
                }}
              >
                <strong>{t}</strong>
                {x && <span>{x}</span>}
              </button>
            ))}
          </div>
        )}
        <footer>
          <span className="puntos" aria-hidden="true">
            {lista.map((_, n) => (
              <span key={n} className={n === i ? "punto actual" : "punto"} />
            ))}
          </span>
          <button type="button" className="boton-icono" aria-label="Anterior" disabled={i === 0} onClick={() => setI((n) => Math.max(0, n - 1))}>
            <ChevronLeft size={14} />
          </button>
          <button type="button" className="boton primario" onClick={() => (ultima ? alTerminar() : setI(i + 1))}>
            {ultima ? "Empezar a usar Ombrevale" : "Siguiente"}
          </button>
        </footer>
      </section>
    </div>
  );
}
