// Parts of the first-steps assistant: the games of "¿Qué jugás?", the
// measuring box of the frame-rate steps, the before/after comparison, the
// maker's Windows card and the home page's checklist.
import { Check, X } from "lucide-react";
import { useEffect, useState } from "react";
import { abrir, escuchar } from "../../confianza";
import { comandos, textoDeFallo } from "../../servicios/comandos";
import { bool, obj, texto } from "../leer";
import { abrirEn, escucharAsistente, guardarAsistente, leerAsistente, type EstadoAsistente, type Fase, type IdPaso, type Tarea } from "./estado";
import { CLAVE_JUEGO, CLAVE_MANUALES, SEGUNDOS, comparar, juegoInicial, leerJuegos, leerManuales, progresoDe, type Juego, type Medicion, type Progreso } from "./medir";

export const SITIO_OMBREVALEOS = "https://ombrevale.com/os";

// The detected games (with the ones added by hand); null while loading.
export function useJuegos(activo: boolean): Juego[] | null {
  const [juegos, setJuegos] = useState<Juego[] | null>(null);
  useEffect(() => {
    if (!activo || juegos !== null) return;
    let vigente = true;
    comandos.juegos(leerManuales(localStorage.getItem(CLAVE_MANUALES))).then(
      (v) => vigente && setJuegos(leerJuegos(v)),
      () => vigente && setJuegos([]),
    );
    return () => {
      vigente = false;
    };
  }, [activo, juegos]);
  return juegos;
}

export function ListaJuegos(props: { juegos: Juego[] | null; elegidos: string[]; onCambio: (ids: string[]) => void }) {
  if (props.juegos === null) return <p className="suave">Buscando tus juegos…</p>;
  if (props.juegos.length === 0) return <p className="suave">No encontramos juegos instalados. Los podés agregar después en Medir FPS.</p>;
  return (
    <div className="asistente-juegos" role="group" aria-label="¿Qué jugás?">
      {props.juegos.slice(0, 8).map((j) => {
        const marcado = props.elegidos.includes(j.id);
        return (
          <button
            key={j.id}
            type="button"
            aria-pressed={marcado}
            className={`tarjeta juego${marcado ? " destacada" : ""}`}
            onClick={() => props.onCambio(marcado ? props.elegidos.filter((x) => x !== j.id) : [...props.elegidos, j.id])}
          >
            {j.portada ? <img src={j.portada} alt="" /> : <span className="inicial" aria-hidden="true">{j.nombre.slice(0, 1).toUpperCase()}</span>}
            <span>{j.nombre}</span>
          </button>
        );
      })}
    </div>
  );
}

function leerElegido(): string | null {
  const crudo = localStorage.getItem(CLAVE_JUEGO);
  if (crudo === null) return null;
  try {
    const v: unknown = JSON.parse(crudo);
    return typeof v === "string" ? v : null;
  } catch {
    return crudo;
  }
}

const Tecla = () => <kbd>F9</kbd>;

// Measures one game for the stage, following the meter's "fps" events while
// the assistant says it is measuring.
export function CajaMedicion(props: {
  etapa: "antes" | "despues";
  juegos: Juego[] | null;
  procesoAnterior: string | null;
  midiendo: boolean;
  // The stage's newest stored measurement, shown as its result.
  ultima: Medicion | null;
  cambiar: (f: (e: EstadoAsistente) => EstadoAsistente) => void;
}) {
  const [elegido, setElegido] = useState<string | null>(leerElegido);
  const [progreso, setProgreso] = useState<Progreso>({ tipo: "esperando" });
  const [juegoMedido, setJuegoMedido] = useState<string>("");
  const [falla, setFalla] = useState<string | null>(null);

  useEffect(() => {
    let vigente = true;
    let dejar: (() => void) | null = null;
    void escuchar("fps", (p) => {
      setProgreso((previo) => progresoDe(p, previo));
    }).then((f) => (vigente ? (dejar = f) : f()));
    return () => {
      vigente = false;
      dejar?.();
    };
  }, []);

  const juegos = props.juegos ?? [];
  const resultado = props.ultima;
  const juego = juegos.find((j) => j.id === elegido) ?? juegoInicial(juegos, elegido, props.procesoAnterior);

  async function medir() {
    if (!juego) return;
    setFalla(null);
    setProgreso({ tipo: "esperando" });
    localStorage.setItem(CLAVE_JUEGO, JSON.stringify(juego.id));
    try {
      await comandos.fpsIniciar(juego.nombre, juego.proceso, juego.exe, props.etapa, SEGUNDOS);
      setJuegoMedido(juego.nombre);
      props.cambiar((x) => ({ ...x, midiendo: true }));
    } catch (e) {
      setFalla(textoDeFallo(e));
    }
  }

  if (props.midiendo) {
    return (
      <section className="tarjeta caja-medicion" aria-label="Medición">
        {progreso.tipo === "midiendo" ? (
          <>
            <strong>{progreso.pausada ? "En pausa" : `Midiendo · ${progreso.fps} FPS`}</strong>
            <span className="suave">{progreso.pausada ? "Volvé al juego para seguir" : `${progreso.segundos} de ${progreso.total} segundos`}</span>
            <div className="progreso">
              <div style={{ width: `${Math.min(100, (100 * progreso.segundos) / Math.max(1, progreso.total))}%` }} />
            </div>
          </>
        ) : progreso.tipo === "preparado" ? (
          <>
            <strong>Juego detectado</strong>
            <span>
              Entrá a una partida y tocá <Tecla />
            </span>
            <span className="suave">Si te olvidás, arranca sola cuando los FPS se estabilicen.</span>
          </>
        ) : progreso.tipo === "error" ? (
          <p role="alert" className="mensaje error">
            {progreso.texto}
          </p>
        ) : (
          <>
            <strong>Esperando el juego</strong>
            <span>{`Abrí ${juegoMedido || juego?.nombre || "el juego"}`}</span>
            <span className="suave">Podés dejar esta ventana abierta: cuando termine, el resultado aparece acá.</span>
          </>
        )}
        <button type="button" className="boton" onClick={() => void comandos.fpsDetener().catch(() => {})}>
          Cancelar
        </button>
      </section>
    );
  }

  return (
    <section className="tarjeta caja-medicion" aria-label="Medición">
      {props.juegos === null ? (
        <span className="suave">Buscando tus juegos…</span>
      ) : juegos.length === 0 ? (
        <span className="suave">No encontramos juegos instalados. Los podés agregar después en Medir FPS.</span>
      ) : (
        <label className="campo">
          <span>Juego</span>
          <select className="entrada" aria-label="Juego para medir" value={juego?.id ?? ""} onChange={(ev) => setElegido(ev.target.value)}>
            {juegos.map((j) => (
              <option key={j.id} value={j.id}>
                {j.nombre}
              </option>
            ))}
          </select>
        </label>
      )}
      {progreso.tipo === "error" && (
        <p role="alert" className="mensaje error">
          {progreso.texto}
        </p>
      )}
      {falla && (
        <p role="alert" className="mensaje error">
          {falla}
        </p>
      )}
      {resultado && (
        <dl className="resultado-fps" aria-label="Resultado">
          <div>
            <dt>FPS promedio</dt>
            <dd>{Math.round(resultado.fps)}</dd>
          </div>
          <div>
            <dt>1% low</dt>
            <dd>{Math.round(resultado.low1)}</dd>
          </div>
          <div>
            <dt>0.1% low</dt>
            <dd>{Math.round(resultado.low01)}</dd>
          </div>
        </dl>
      )}
      <button type="button" className="boton primario" disabled={!juego} onClick={() => void medir()}>
        {resultado ? "Medir de nuevo" : "Medir ahora"}
      </button>
    </section>
  );
}

export function Comparacion(props: { antes: Medicion; despues: Medicion }) {
  const c = comparar(props.antes, props.despues);
  return (
    <section className="tarjeta comparacion" aria-label="Comparación">
      <strong className="total">{c.total}</strong>
      <span>{c.nota}</span>
      <table>
        <thead>
          <tr>
            <th />
            <th>Antes</th>
            <th>Después</th>
            <th>Cambio</th>
          </tr>
        </thead>
        <tbody>
          {c.filas.map((f) => (
            <tr key={f.titulo}>
              <th scope="row">{f.titulo}</th>
              <td>{f.antes}</td>
              <td>{f.despues}</td>
              <td>{`${f.cambio >= 0 ? "+" : ""}${f.cambio}%`}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}

// The maker's Windows edition, from `ombrevaleos_estado` (null: unknown).
export function TarjetaOmbrevaleOS(props: { estado: unknown }) {
  if (props.estado === null || props.estado === undefined) return null;
  const o = obj(props.estado);
  if (bool(o.instalado)) {
    const cual = texto(o.edicion) || texto(o.version);
    return (
      <section className="tarjeta" aria-label="OmbrevaleOS">
        <strong>Tenés OmbrevaleOS</strong>
        {cual && <span className="suave">{cual}</span>}
      </section>
    );
  }
  const otro = texto(o.otro);
  const sistema = otro ? (otro === "un Windows modificado" ? otro : `${otro}, un Windows modificado`) : texto(o.windows) || "Windows";
  return (
    <section className="tarjeta" aria-label="OmbrevaleOS">
      <span className="suave">{`Tu sistema: ${sistema}`}</span>
      <strong>Para el máximo rendimiento: OmbrevaleOS</strong>
      <button type="button" className="boton" onClick={() => void abrir(SITIO_OMBREVALEOS).catch(() => {})}>
        Conocer OmbrevaleOS
      </button>
    </section>
  );
}

// The home page's checklist of the assistant's six tasks.
export const TAREAS: readonly [Tarea, string, IdPaso, Fase?][] = [
  ["antes", "Medir los FPS de antes", "perfil"],
  ["revision", "Escanear la PC", "escaneo"],
  ["punto", "Crear un punto de restauración", "plan"],
  ["energia", "Elegir el plan de energía", "plan"],
  ["optimizar", "Aplicar tu plan", "plan"],
  ["despues", "Medir los FPS de después", "aplicando", "despues"],
];

export function ListaPrimeros() {
  const [e, setE] = useState(leerAsistente);
  useEffect(() => escucharAsistente(setE), []);
  const hechas = TAREAS.filter(([t]) => e.hechos.includes(t)).length;
  if (e.listaOculta || hechas === TAREAS.length) return null;
  return (
    <section className="tarjeta lista-primeros" aria-label="Primeros pasos">
      <header>
        <strong>Primeros pasos</strong>
        <span className="suave">{`${hechas} de ${TAREAS.length}`}</span>
        <button type="button" className="boton-icono" aria-label="Ocultar" title="Ocultar" onClick={() => guardarAsistente({ ...leerAsistente(), listaOculta: true })}>
          <X size={14} />
        </button>
      </header>
      <div className="progreso">
        <div style={{ width: `${(100 * hechas) / TAREAS.length}%` }} />
      </div>
      <ul>
        {TAREAS.map(([t, titulo, paso, fase]) => {
          const hecha = e.hechos.includes(t);
          return (
            <li key={t}>
              <button type="button" className={`enlace${hecha ? " hecha" : ""}`} disabled={hecha} onClick={() => guardarAsistente({ ...abrirEn(leerAsistente(), paso, fase), terminado: false })}>
                {hecha ? <Check size={14} /> : <span aria-hidden="true">·</span>} {titulo}
              </button>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
