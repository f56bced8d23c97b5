// "Superposición": the overlay on or off, its hotkey, and each game's
// design with a live, scaled preview of the player's screen that shows the
// overlay window's own panels and lets the user drag them into place.
import { useCallback, useEffect, useMemo, useRef, useState, type PointerEvent as EventoPuntero } from "react";
import { escribirJson, leerJson } from "../../almacen";
import { Ayuda, Casilla, Interruptor, LineaMensaje, Pestanas, type Mensaje } from "../../componentes/controles";
import { comandos, textoDeFallo } from "../../servicios/comandos";
import { leerDatos, type DatosSuperposicion, type DlCounters, type DlItemVentaja, type DlRango, type DlSesion, type JuegoConfig, type Partida } from "../../superposicion/eventos";
import { PanelCounters, PanelDatos, PanelSesion } from "../../superposicion/paneles";
import { WIDGETS, esDeadlock } from "../../superposicion/widgets";
import { alternarWidget, cambiarEntrada, entradaDe, equiposDePrueba, GuardadoDemorado, leerConfig, posicionArrastre, type ConfigSuperposicion, type Temporizador } from "./config";
import { listarJuegos, type JuegoListado } from "./juegos";
import { vecinosSuperposicion } from "./vecinos";
import "./superposicion.css";

const CLAVE_JUEGO = "superposicion-juego";
const TECLAS: [string, string][] = [
  ["Home", "Inicio"],
  ["End", "Fin"],
  ["Insert", "Insert"],
  ["PageUp", "Re Pág"],
  ["PageDown", "Av Pág"],
  ...["F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F10", "F11", "F12"].map((f): [string, string] => [f, f]),
  ["", "Ninguna"],
];
const ESQUINAS: [string, number, number][] = [
  ["Arriba a la izquierda", 0.01, 0.02],
  ["Arriba a la derecha", 0.99, 0.02],
  ["Abajo a la izquierda", 0.01, 0.98],
  ["Abajo a la derecha", 0.99, 0.98],
];
const TAMANOS: [string, number][] = [
  ["Chica", 0.8],
  ["Normal", 1],
  ["Grande", 1.25],
];
const RED_WIDGETS = ["ping", "jitter", "perdida", "servidor"];
const RELOJ: Temporizador = { poner: (f, ms) => window.setTimeout(f, ms), quitar: (t) => window.clearTimeout(t as number) };

// The preview's counters when none are chosen in Deadlock → Counters.
function muestraCounters(): DlCounters {
  const item = (ranura: string, i: number): DlItemVentaja => ({ id: i, nombre: "Ítem", imagen: null, ranura, costo: 0, ventaja: 0 });
  const ranuras = [
    ["vitality", "weapon", "spirit", "vitality"],
    ["spirit", "vitality", "weapon", "weapon"],
    ["vitality", "weapon"],
    ["spirit", "vitality"],
    ["weapon", "spirit"],
    ["vitality", "weapon"],
  ];
  const lineas = [4, 4, 1, 1, 6, 6];
  return {
    heroe: null,
    linea: 4,
    rivales: ranuras.map((rs, i) => ({
      id: i + 1,
      nombre: `Rival ${i + 1}`,
      icono: null,
      linea: lineas[i],
      enTuLinea: lineas[i] === 4,
      items: rs.map(item),
      counters: [],
      tuWinrate: lineas[i] === 4 ? 0.5 : null,
      cargando: false,
    })),
    equipo: ["vitality", "weapon", "spirit", "vitality"].map(item),
    error: null,
  };
}

const idLanzamiento = (proceso: string) => (proceso.toLowerCase() === "cs2" ? "cs2" : esDeadlock(proceso) ? "deadlock" : null);

export function Superposicion() {
  const [cfg, setCfg] = useState<ConfigSuperposicion | null>(null);
  const [juegos, setJuegos] = useState<JuegoListado[] | null>(null);
  const [idJuego, setIdJuego] = useState<unknown>(() => leerJson<unknown>(CLAVE_JUEGO, ""));
  const [mensaje, setMensaje] = useState<Mensaje>(null);
  const [medidas, setMedidas] = useState<DatosSuperposicion>({});
  const [pestana, setPestana] = useState("datos");
  const [partida, setPartida] = useState<Partida | null>(() => vecinosSuperposicion().partida?.leer() ?? null);
  const [counters, setCounters] = useState<DlCounters | null>(null);
  const [rango, setRango] = useState<DlRango | null>(null);

  const guardado = useRef<GuardadoDemorado<ConfigSuperposicion> | null>(null);
  if (!guardado.current) {
    guardado.current = new GuardadoDemorado<ConfigSuperposicion>((c) => {
      comandos.superposicionGuardar(c).catch((e) => setMensaje({ texto: textoDeFallo(e), error: true }));
    }, RELOJ);
  }

  useEffect(() => {
    let vigente = true;
    comandos.superposicionLeer().then(
      (v) => vigente && setCfg(leerConfig(v)),
      (e) => vigente && setMensaje({ texto: textoDeFallo(e), error: true }),
    );
    listarJuegos().then(
      (j) => vigente && setJuegos(j),
      (e) => {
        if (!vigente) return;
        setJuegos([]);
        setMensaje({ texto: textoDeFallo(e), error: true });
      },
    );
    const medir = () =>
      comandos.superposicionMedir().then(
        (v) => vigente && setMedidas(leerDatos(v)),
        () => {},
      );
    void medir();
    const cada = window.setInterval(() => void medir(), 1000);
    const v = vecinosSuperposicion();
    const dejar = [v.partida?.escuchar((p) => vigente && setPartida(p)), v.counters?.escuchar((c) => vigente && setCounters(c))];
    v.rangoDeInsignia?.(74).then(
      (r) => vigente && setRango(r),
      () => {},
    );
    const g = guardado.current;
    return () => {
      vigente = false;
      window.clearInterval(cada);
      for (const f of dejar) f?.();
      // Leaving the page saves the last change instead of dropping it.
      g?.vaciar();
    };
  }, []);

  const juego = useMemo(() => (juegos ? (juegos.find((j) => j.id === idJuego) ?? juegos[0] ?? null) : null), [juegos, idJuego]);
  const entrada = useMemo(() => (cfg && juego ? entradaDe(cfg, juego) : null), [cfg, juego]);

  const poner = useCallback((nueva: ConfigSuperposicion) => {
    setCfg(nueva);
    guardado.current?.cambiar(nueva);
  }, []);
  const cambiar = useCallback(
    (cambio: Partial<JuegoConfig>) => {
      if (!cfg || !entrada) return;
      poner(cambiarEntrada(cfg, entrada, cambio));
    },
    [cfg, entrada, poner],
  );

  if (!cfg || !juegos) {
    return (
      <div className="pagina ajustes-superposicion">
        {mensaje ? <LineaMensaje mensaje={mensaje} /> : <p className="suave">Cargando…</p>}
      </div>
    );
  }

  const elegir = (id: string) => {
    setIdJuego(id);
    escribirJson(CLAVE_JUEGO, id);
  };

  return (
    <div className="pagina ajustes-superposicion">
      <div className="sp-barra-superior">
        <div className="sp-titulo">
          <h2>Superposición</h2>
          <p className="suave">Arriba del juego, sin tocarlo: sin riesgo de ban.</p>
        </div>
        <Interruptor etiqueta="Superposición" activo={cfg.activo} onCambio={(v) => poner({ ...cfg, activo: v })} />
        <label className="campo">
          <span>Juego</span>
          <select className="entrada" aria-label="Juego" value={juego?.id ?? ""} disabled={juegos.length === 0} onChange={(e) => elegir(e.target.value)}>
            {juegos.map((j) => (
              <option key={j.id} value={j.id}>
                {j.nombre}
              </option>
            ))}
          </select>
          <span className="suave">
            Se muestra en todos tus juegos{" "}
            <Ayuda texto="Para que se vea, poné el juego en pantalla completa en ventana (o sin bordes). En pantalla completa exclusiva Windows no deja dibujar nada encima." />
          </span>
        </label>
        <label className="campo">
          <span>Mostrar / esconder</span>
          <select className="entrada" aria-label="Mostrar / esconder" value={cfg.tecla} onChange={(e) => poner({ ...cfg, tecla: e.target.value })}>
            {TECLAS.map(([v, t]) => (
              <option key={v || "ninguna"} value={v}>
                {t}
              </option>
            ))}
          </select>
        </label>
      </div>
      <LineaMensaje mensaje={mensaje} />
      {!juego || !entrada ? (
        <div className="vacio">
          <strong>No encontramos juegos instalados</strong>
          <p className="suave">Agregalos desde Perfiles de juego o Medir FPS y vas a poder armar la superposición de cada uno.</p>
        </div>
      ) : (
        <div className={`sp-editor${cfg.activo ? "" : " apagado"}`}>
          <VistaPrevia entrada={entrada} medidas={medidas} counters={counters} rango={rango} onCambio={cambiar} />
          <Opciones
            entrada={entrada}
            pestana={pestana}
            onPestana={setPestana}
            onCambio={cambiar}
            partida={partida}
            onMensaje={setMensaje}
          />
        </div>
      )}
    </div>
  );
}

type Panel = "datos" | "sesion" | "counters";
const CLAVES: Record<Panel, ["x" | "sesionX" | "countersX", "y" | "sesionY" | "countersY"]> = {
  datos: ["x", "y"],
  sesion: ["sesionX", "sesionY"],
  counters: ["countersX", "countersY"],
};

function VistaPrevia(props: {
  entrada: JuegoConfig;
  medidas: DatosSuperposicion;
  counters: DlCounters | null;
  rango: DlRango | null;
  onCambio: (c: Partial<JuegoConfig>) => void;
}) {
  const caja = useRef<HTMLDivElement>(null);
  const pantalla = { ancho: window.screen?.width || 1920, alto: window.screen?.height || 1080 };
  const [escala, setEscala] = useState(0.3);
  const alCambio = useRef(props.onCambio);
  alCambio.current = props.onCambio;

  useEffect(() => {
    const el = caja.current;
    if (!el) return;
    const medir = () => setEscala(el.clientWidth / pantalla.ancho);
    medir();
    const o = new ResizeObserver(medir);
    o.observe(el);
    return () => o.disconnect();
  }, [pantalla.ancho]);

  const sesion: DlSesion = { rango: props.rango, victorias: 3, derrotas: 1 };
  const counters = props.counters && props.counters.rivales.length > 0 ? props.counters : muestraCounters();

  const arrastrar = (panel: Panel) => (e: EventoPuntero<HTMLDivElement>) => {
    const box = caja.current;
    if (!box) return;
    e.preventDefault();
    const p = e.currentTarget.getBoundingClientRect();
    const desfase = { x: e.clientX - p.left, y: e.clientY - p.top };
    const mover = (m: PointerEvent) => {
      const b = box.getBoundingClientRect();
      const [kx, ky] = CLAVES[panel];
      alCambio.current({
        [kx]: posicionArrastre(m.clientX, desfase.x, b.left, b.width - p.width),
        [ky]: posicionArrastre(m.clientY, desfase.y, b.top, b.height - p.height),
      });
    };
    const soltar = () => {
      window.removeEventListener("pointermove", mover);
      window.removeEventListener("pointerup", soltar);
    };
    window.addEventListener("pointermove", mover);
    window.addEventListener("pointerup", soltar);
  };

  return (
    <section className="sp-vista" aria-label="Vista previa">
      <header>
        <h3>Vista previa</h3>
        <span className="suave">Arrastrá los paneles para ubicarlos</span>
      </header>
      <div className="sp-caja" ref={caja} style={{ aspectRatio: `${pantalla.ancho} / ${pantalla.alto}` }}>
        <div className="sp-pantalla" style={{ width: pantalla.ancho, height: pantalla.alto, transform: `scale(${escala})` }}>
          <span className="sp-mira" aria-hidden="true" />
          <PanelDatos juego={props.entrada} datos={props.medidas} onPointerDown={arrastrar("datos")} />
          <PanelSesion juego={props.entrada} sesion={sesion} onPointerDown={arrastrar("sesion")} />
          <PanelCounters juego={props.entrada} counters={counters} onPointerDown={arrastrar("counters")} />
        </div>
      </div>
      <p className="nota">Los datos son los de tu PC ahora; FPS, ping, jitter, pérdida y servidor aparecen en el juego.</p>
    </section>
  );
}

function FilaCasilla(props: { etiqueta: string; texto: string; activo: boolean; onCambio: () => void }) {
  return (
    <div className="sp-opcion" onClick={props.onCambio}>
      <span onClick={(e) => e.stopPropagation()}>
        <Casilla etiqueta={props.etiqueta} activo={props.activo} onCambio={props.onCambio} />
      </span>
      <span>{props.texto}</span>
    </div>
  );
}

function Opciones(props: {
  entrada: JuegoConfig;
  pestana: string;
  onPestana: (p: string) => void;
  onCambio: (c: Partial<JuegoConfig>) => void;
  partida: Partida | null;
  onMensaje: (m: Mensaje) => void;
}) {
  const e = props.entrada;
  const widgets = e.widgets ?? [];
  const alternar = (id: string) => props.onCambio({ widgets: alternarWidget(widgets, id) });
  const fila = (id: string) => {
    const w = WIDGETS.find((x) => x.id === id)!;
    return <FilaCasilla key={id} etiqueta={w.corto} texto={w.opcion} activo={widgets.includes(id)} onCambio={() => alternar(id)} />;
  };
  const cs2 = e.proceso.toLowerCase() === "cs2";
  const dl = esDeadlock(e.proceso);
  const tercera = cs2 ? { id: "jugadores", titulo: "Jugadores" } : dl ? { id: "deadlock", titulo: "Deadlock" } : null;
  const lanzamiento = idLanzamiento(e.proceso);

  const pestanas = [
    {
      id: "datos",
      titulo: "Datos",
      contenido: (
        <div className="sp-opciones">
          {WIDGETS.slice(0, 8).map((w) => fila(w.id))}
          {lanzamiento && widgets.some((w) => RED_WIDGETS.includes(w)) && <PistaCondebug juegoId={lanzamiento} onMensaje={props.onMensaje} />}
        </div>
      ),
    },
    {
      id: "ubicacion",
      titulo: "Ubicación",
      contenido: (
        <div className="sp-opciones">
          <h4>Esquina</h4>
          <div className="sp-esquinas">
            {ESQUINAS.map(([t, x, y]) => (
              <button key={t} type="button" title={t} aria-label={t} aria-pressed={e.x === x && e.y === y} className={`sp-esquina${e.x === x && e.y === y ? " elegida" : ""}`} onClick={() => props.onCambio({ x, y })} />
            ))}
          </div>
          <h4>Forma</h4>
          <div className="botones">
            {[
              ["Vertical", false],
              ["Horizontal", true],
            ].map(([t, h]) => (
              <button key={String(t)} type="button" aria-pressed={(e.horizontal === true) === h} className={`boton${(e.horizontal === true) === h ? " elegido" : ""}`} onClick={() => props.onCambio({ horizontal: h as boolean })}>
                {t}
              </button>
            ))}
          </div>
          <h4>Tamaño</h4>
          <div className="botones">
            {TAMANOS.map(([t, v]) => (
              <button key={t} type="button" aria-pressed={e.escala === v} className={`boton${e.escala === v ? " elegido" : ""}`} onClick={() => props.onCambio({ escala: v })}>
                {t}
              </button>
            ))}
          </div>
          <label className="campo">
            <span>{`Opacidad ${Math.round((e.opacidad ?? 0.9) * 100)}%`}</span>
            <input type="range" aria-label="Opacidad" min={40} max={100} step={5} value={Math.round((e.opacidad ?? 0.9) * 100)} onChange={(ev) => props.onCambio({ opacidad: Number(ev.target.value) / 100 })} />
          </label>
        </div>
      ),
    },
    ...(tercera?.id === "deadlock"
      ? [
          {
            id: "deadlock",
            titulo: "Deadlock",
            contenido: (
              <div className="sp-opciones">
                <h4>Rango y sesión</h4>
                {fila("rango")}
                {fila("sesion")}
                <h4>Counters</h4>
                <div className="sp-fila-titulo">Ítems contra los rivales</div>
                <FilaCasilla etiqueta="Mostrar los counters de los rivales" texto="Mostrar los counters de los rivales" activo={e.panelCounters !== false} onCambio={() => props.onCambio({ panelCounters: e.panelCounters === false })} />
                <p className="nota">Cada uno es un panel aparte que se ve todo el tiempo. Los counters salen cuando elegís rivales en Deadlock → Counters.</p>
              </div>
            ),
          },
        ]
      : []),
    ...(tercera?.id === "jugadores"
      ? [{ id: "jugadores", titulo: "Jugadores", contenido: <Jugadores entrada={e} partida={props.partida} onCambio={props.onCambio} onMensaje={props.onMensaje} /> }]
      : []),
  ];
  const valor = pestanas.some((p) => p.id === props.pestana) ? props.pestana : "datos";
  return (
    <section className="sp-lado" aria-label="Opciones">
      <Pestanas etiqueta="Opciones" valor={valor} pestanas={pestanas} onCambio={props.onPestana} />
    </section>
  );
}

function Jugadores(props: { entrada: JuegoConfig; partida: Partida | null; onCambio: (c: Partial<JuegoConfig>) => void; onMensaje: (m: Mensaje) => void }) {
  const p = props.partida;
  const store = vecinosSuperposicion().partida;
  const probar = () => {
    const equipos = equiposDePrueba(leerJson<unknown>("fichas-recientes", []));
    if (!equipos) {
      props.onMensaje({ texto: "Primero buscá algunos jugadores en Buscar jugador.", error: true });
      return;
    }
    store?.poner("prueba", "Prueba", equipos);
  };
  return (
    <div className="sp-opciones">
      <div className="sp-fila-titulo">Jugadores de la partida con TAB</div>
      <FilaCasilla etiqueta="Mostrar los jugadores de la partida" texto="Mostrar los jugadores de la partida" activo={props.entrada.panelTab !== false} onCambio={() => props.onCambio({ panelTab: props.entrada.panelTab === false })} />
      <p className="nota">Mientras mantenés TAB aparecen a la derecha, con su confianza, rango, K/D y alertas.</p>
      {p ? (
        <div className="sp-partida">
          <span>{`${p.titulo}: ${p.equipos.reduce((n, e) => n + e.jugadores.length, 0)} jugadores`}</span>
          <button type="button" className="boton" onClick={() => store?.quitar()}>
            Quitar
          </button>
        </div>
      ) : (
        <button type="button" className="boton" onClick={probar}>
          Probar con mis búsquedas
        </button>
      )}
    </div>
  );
}

// Whether the game opens with -condebug, which the real server and ping
// need; nothing until the first answer.
function PistaCondebug(props: { juegoId: "cs2" | "deadlock"; onMensaje: (m: Mensaje) => void }) {
  const [puesto, setPuesto] = useState<boolean | null | undefined>(undefined);
  const [agregando, setAgregando] = useState(false);
  useEffect(() => {
    let vigente = true;
    setPuesto(undefined);
    comandos.lanzamientoOpciones(props.juegoId).then(
      (v) => vigente && setPuesto(Array.isArray(v) ? v.includes("-condebug") : null),
      () => vigente && setPuesto(null),
    );
    return () => {
      vigente = false;
    };
  }, [props.juegoId]);
  if (puesto === undefined) return null;
  const nombre = props.juegoId === "cs2" ? "CS2" : "Deadlock";
  if (puesto) return <p className="sp-pista bien">{`Listo: ${nombre} ya se abre con -condebug, vas a ver el servidor y el ping reales.`}</p>;
  const agregar = async () => {
    setAgregando(true);
    try {
      await comandos.lanzamientoAgregar(props.juegoId, ["-condebug"]);
      setPuesto(true);
    } catch (e) {
      props.onMensaje({ texto: textoDeFallo(e), error: true });
    } finally {
      setAgregando(false);
    }
  };
  return (
    <div className="sp-pista">
      <p>{`Para ver el servidor y el ping reales, ${nombre} tiene que abrirse con -condebug. Sin eso se ve el relé por el que entra la partida, que puede estar en otro país.`}</p>
      <button type="button" className="boton" disabled={agregando} onClick={() => void agregar()}>
        {agregando ? "Agregando…" : "Agregarlo automáticamente"}
      </button>
      <p className="nota">{agregando ? "Cerrando Steam un momento, se vuelve a abrir solo." : "Si Steam está abierto, se cierra y se abre solo."}</p>
    </div>
  );
}
