// The competitive page's two dialogs: the advanced options of one game and
// Deadlock's graphics presets.
import { useEffect, useRef, useState } from "react";
import { Ayuda, Casilla, Eleccion } from "../../componentes/controles";
import { Modal } from "../../componentes/dialogo";
import { comandos, textoDeFallo } from "../../servicios/comandos";
import {
  estadoGraficos,
  hayCambiosGraficos,
  leerGraficos,
  leerLimite,
  limiteValido,
  GRAFICOS_NORMALES,
  type ConfigSesion,
  type GraficosDeadlock,
  type Nivel,
} from "./logica";

const PRIORIDADES = [
  ["normal", "Normal"],
  ["arriba", "Por encima de lo normal"],
  ["alta", "Alta"],
] as const;

function Selector<T extends string>(props: {
  etiqueta: string;
  ayuda: string;
  valor: T;
  opciones: ReadonlyArray<readonly [T, string]>;
  onCambio: (v: T) => void;
}) {
  return (
    // Not a <label>: it would label the help button, its first control.
    <div className="avanzada-fila">
      <span className="avanzada-titulo">
        {props.etiqueta}
        <Ayuda texto={props.ayuda} />
      </span>
      <select aria-label={props.etiqueta} value={props.valor} onChange={(e) => props.onCambio(e.target.value as T)}>
        {props.opciones.map(([v, t]) => (
          <option key={v} value={v}>
            {t}
          </option>
        ))}
      </select>
    </div>
  );
}

function FilaCasilla(props: { etiqueta: string; ayuda: string; activo: boolean; onCambio: (v: boolean) => void }) {
  return (
    // The whole row toggles; the box itself stops the click so it counts once.
    <div className="avanzada-fila clicable" onClick={() => props.onCambio(!props.activo)}>
      <span className="avanzada-titulo">
        {props.etiqueta}
        <Ayuda texto={props.ayuda} />
      </span>
      <span onClick={(e) => e.stopPropagation()}>
        <Casilla etiqueta={props.etiqueta} activo={props.activo} onCambio={props.onCambio} />
      </span>
    </div>
  );
}

export function OpcionesAvanzadas(props: {
  abierto: boolean;
  nombre: string;
  opciones: ConfigSesion;
  proceso: string;
  onCambio: (c: Partial<ConfigSesion>) => void;
  onProceso: (escrito: string) => void;
  onCerrar: () => void;
}) {
  const [editando, setEditando] = useState(false);
  const [escrito, setEscrito] = useState("");
  const campo = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (!props.abierto) setEditando(false);
  }, [props.abierto]);
  useEffect(() => {
    if (editando) campo.current?.focus();
  }, [editando]);
  const o = props.opciones;
  return (
    <Modal abierto={props.abierto} onCerrar={props.onCerrar} titulo={`Opciones avanzadas · ${props.nombre}`} clase="opciones-avanzadas">
      <div className="avanzadas">
        <Selector
          etiqueta="Prioridad del procesador"
          ayuda="'Alta' ayuda a que no haya tirones si tenés cosas abiertas; no conviene más que eso porque puede trabar el mouse o el audio."
          valor={o.prioridadCpu}
          opciones={PRIORIDADES}
          onCambio={(v) => props.onCambio({ prioridadCpu: v })}
        />
        <Selector
          etiqueta="Prioridad de la placa de video"
          ayuda="Cuando varios programas usan la placa de video a la vez, le dice a Windows que atienda primero al juego."
          valor={o.prioridadGpu}
          opciones={PRIORIDADES}
          onCambio={(v) => props.onCambio({ prioridadGpu: v })}
        />
        <Selector
          etiqueta="Prioridad del disco"
          ayuda="Le da prioridad al juego cuando lee del disco (cargar mapas, texturas). Se nota más en discos lentos o si hay descargas en segundo plano."
          valor={o.prioridadEs}
          opciones={[
            ["normal", "Normal"],
            ["alta", "Alta"],
          ]}
          onCambio={(v) => props.onCambio({ prioridadEs: v })}
        />
        <Selector
          etiqueta="Núcleos"
          ayuda="En qué núcleos del procesador corre el juego. 'Sin el núcleo 0' lo aparta del núcleo donde Windows atiende la mayoría de las tareas del sistema. 'Un hilo por núcleo' sirve en algunos juegos viejos. Si no sabés, dejá 'Todos'."
          valor={o.nucleos}
          opciones={[
            ["todos", "Todos"],
            ["sin0", "Sin el núcleo 0"],
            ["fisicos", "Un hilo por núcleo"],
          ]}
          onCambio={(v) => props.onCambio({ nucleos: v })}
        />
        <FilaCasilla
          etiqueta="Usar la placa de video potente"
          ayuda="En notebooks con dos placas (la integrada y la dedicada), obliga a Windows a usar la dedicada para este juego. En una PC con una sola placa no cambia nada. Se nota desde la próxima vez que abras el juego con Jugar."
          activo={o.gpuAlta}
          onCambio={(v) => props.onCambio({ gpuAlta: v })}
        />
        <FilaCasilla
          etiqueta="Minimizar Lumo al tocar Jugar"
          ayuda="Saca Ombrevale Lumo de la vista al tocar Jugar. Sigue abierto de fondo (o en la bandeja) para devolver todo a como estaba cuando cierres el juego."
          activo={o.minimizar}
          onCambio={(v) => props.onCambio({ minimizar: v })}
        />
        <div className="avanzada-fila">
          <span className="avanzada-titulo">
            Programa del juego
            <Ayuda texto="Es el programa que la app espera ver abierto para aplicar todo y saber cuándo cerraste el juego. Algunos juegos se abren con un launcher y después corren con otro .exe (Minecraft Java corre como javaw.exe). Si no se activa solo, abrí el juego, fijate su nombre en el Administrador de tareas (pestaña Detalles) y ponelo acá." />
          </span>
          {editando ? (
            <form
              className="avanzada-proceso"
              onSubmit={(e) => {
                e.preventDefault();
                props.onProceso(escrito);
                setEditando(false);
              }}
            >
              <input ref={campo} aria-label="Programa del juego" placeholder="nombre.exe" value={escrito} onChange={(e) => setEscrito(e.target.value)} />
              <button type="submit" className="boton primario">
                Guardar
              </button>
              <button type="button" className="boton" onClick={() => setEditando(false)}>
                Cancelar
              </button>
            </form>
          ) : (
            <span className="avanzada-proceso">
              <code>{(props.proceso || "desconocido") + ".exe"}</code>
              <button
                type="button"
                className="enlace"
                onClick={() => {
                  setEscrito(props.proceso ? props.proceso + ".exe" : "");
                  setEditando(true);
                }}
              >
                Cambiar
              </button>
            </span>
          )}
        </div>
        <p className="nota">Algunos anticheats no dejan cambiar la prioridad o los núcleos: si pasa, la app avisa y sigue con lo demás.</p>
        <div className="dialogo-botones">
          <button type="button" className="boton" onClick={props.onCerrar}>
            Cerrar
          </button>
        </div>
      </div>
    </Modal>
  );
}

const NIVELES: ReadonlyArray<readonly [Nivel, string, string]> = [
  ["normal", "Normal", "Los gráficos que tenías en el juego, sin tocar nada."],
  ["rendimiento", "Rendimiento", "Sin sombreado de ambiente, profundidad de campo, bloom, desenfoque de movimiento ni luces de área, y con NVIDIA Reflex."],
  ["carton", "Cartón", "Lo de Rendimiento más sombras, niebla y sombreadores al mínimo, texturas por debajo de Baja (lisas) y resolución de render al 90%: el máximo de FPS."],
];

export function GraficosDeadlockDialogo(props: { abierto: boolean; onCerrar: () => void }) {
  return (
    <Modal abierto={props.abierto} onCerrar={props.onCerrar} titulo="Gráficos de Deadlock" clase="graficos-deadlock">
      {props.abierto && <ContenidoGraficos />}
      <div className="dialogo-botones">
        <button type="button" className="boton" onClick={props.onCerrar}>
          Cerrar
        </button>
      </div>
    </Modal>
  );
}

function ContenidoGraficos() {
  const [cargado, setCargado] = useState(false);
  const [carpeta, setCarpeta] = useState<string | null>(null);
  const [guardada, setGuardada] = useState<GraficosDeadlock | null>(null);
  const [edicion, setEdicion] = useState<GraficosDeadlock>(GRAFICOS_NORMALES);
  const [entrada, setEntrada] = useState("0");
  const [corriendo, setCorriendo] = useState(false);
  const [mensaje, setMensaje] = useState<{ texto: string; error: boolean } | null>(null);

  async function leer() {
    let r: ReturnType<typeof leerGraficos>;
    try {
      r = leerGraficos(await comandos.deadlockAutoexecLeer());
    } catch {
      r = { carpeta: null, config: null };
    }
    setCarpeta(r.carpeta);
    setGuardada(r.config);
    const e = r.config ?? GRAFICOS_NORMALES;
    setEdicion(e);
    setEntrada(String(e.fps_max));
    setCargado(true);
  }

  useEffect(() => {
    void leer();
  }, []);

  if (!cargado || !carpeta) return null;
  const valido = limiteValido(edicion.fps_max);
  const cambios = hayCambiosGraficos(edicion, guardada);
  const detalle = NIVELES.find(([id]) => id === edicion.nivel)?.[2] ?? "";

  async function aplicar() {
    setCorriendo(true);
    setMensaje(null);
    try {
      await comandos.deadlockAutoexecGuardar({ nivel: edicion.nivel, fps_max: edicion.fps_max });
      setMensaje({ texto: "Listo. Abrí Deadlock y ya vas a tener los gráficos nuevos.", error: false });
      await leer();
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    } finally {
      setCorriendo(false);
    }
  }

  return (
    <div className="graficos">
      <h3>
        Gráficos del juego
        <Ayuda texto="Se cambian los mismos ajustes que el menú de gráficos del juego, así que quedan puestos aunque juegues sin el Modo Competitivo. Deadlock tiene que estar cerrado al aplicar. La app guarda cómo los tenías y Normal los devuelve." />
      </h3>
      <Eleccion etiqueta="Gráficos del juego" valor={edicion.nivel} opciones={NIVELES.map(([id, t]) => [id, t] as const)} onCambio={(nivel) => setEdicion((e) => ({ ...e, nivel }))} />
      <p className="graficos-detalle">{detalle}</p>
      <label className="graficos-limite">
        Límite de FPS
        <input
          type="number"
          min={0}
          max={1000}
          title="0 deja el que tenés en el juego"
          aria-invalid={!valido}
          value={entrada}
          onChange={(e) => {
            const n = leerLimite(e.target.value);
            setEntrada(e.target.value === "" ? "" : String(n));
            setEdicion((x) => ({ ...x, fps_max: n }));
          }}
        />
      </label>
      <p className="graficos-estado">{estadoGraficos(edicion, guardada)}</p>
      {mensaje && (
        <p role={mensaje.error ? "alert" : "status"} className={`mensaje${mensaje.error ? " error" : ""}`}>
          {mensaje.texto}
        </p>
      )}
      <button type="button" className="boton primario" disabled={corriendo || !valido || !cargado || !(cambios || guardada !== null)} onClick={() => void aplicar()}>
        {corriendo ? "Aplicando…" : "Aplicar"}
      </button>
    </div>
  );
}
