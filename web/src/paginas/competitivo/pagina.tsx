// "Modo Competitivo": the games found on the PC, what the mode does while
// one runs, the manual start and stop, the automatic mode per game, the last
// session report and, for Deadlock, its graphics presets. The session, the
// discovery and the preferences file are the backend's; this page reads and
// writes them through commands and follows the session's events.
import {
  Cpu,
  Gamepad2,
  Gauge,
  HardDrive,
  MemoryStick,
  Plus,
  RefreshCw,
  ServerOff,
  Snail,
  X,
  Zap,
  FileBarChart,
  SlidersHorizontal,
} from "lucide-react";
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { escribirJson, leerJson } from "../../almacen";
import { Ayuda, Consejo, Interruptor } from "../../componentes/controles";
import { bytes } from "../../componentes/formatos";
import { escuchar, ventanaActual } from "../../confianza/puente";
import { comandos, textoDeFallo, type Prefs } from "../../servicios/comandos";
import type { PropsPagina } from "../../shell/paginas";
import { elegirArchivo } from "../archivos";
import { lista, obj } from "../leer";
import { leerReporte, leerReportes, leerVisto, ponerPrimero, CLAVE_VISTOS, type Reporte } from "../reportes/analisis";
import { VisorReportes } from "../reportes/visor";
import { GraficosDeadlockDialogo, OpcionesAvanzadas } from "./dialogos";
import {
  accionesActivas,
  agregarManual,
  alternarAutomatico,
  automaticoDe,
  cambiarOpciones,
  fondoDe,
  guardarProceso,
  insignia,
  leerJuegos,
  migrar,
  nuevos,
  opcionesDe,
  portadaDe,
  prioridadPrendida,
  procesoDe,
  quitarManual,
  RECOMENDADAS,
  SIN_SESION,
  sonRecomendadas,
  textoReportes,
  tiempoRelativo,
  vistaDeEstado,
  vistaDeEvento,
  type ConfigSesion,
  type Juego,
  type VistaSesion,
} from "./logica";
import "./competitivo.css";

const DEADLOCK = "steam:1422450";

const almacenLocal = {
  claves(): string[] {
    try {
      return Object.keys(localStorage);
    } catch {
      return [];
    }
  },
  leer: (k: string) => leerJson<unknown>(k, null),
};

// A picture that shows `respaldo` when it is missing or fails to load.
function Imagen(props: { src: string | null; clase: string; respaldo: ReactNode; onCarga?: (ok: boolean) => void }) {
  const [fallo, setFallo] = useState(false);
  useEffect(() => setFallo(false), [props.src]);
  const { onCarga } = props;
  useEffect(() => {
    if (!props.src) onCarga?.(false);
  }, [props.src, onCarga]);
  if (!props.src || fallo) return <div className={`${props.clase} respaldo`}>{props.respaldo}</div>;
  return (
    <img
      className={props.clase}
      src={props.src}
      alt=""
      onLoad={() => onCarga?.(true)}
      onError={() => {
        setFallo(true);
        onCarga?.(false);
      }}
    />
  );
}

function Respaldo(props: { juego: Juego; tamano?: number }) {
  return props.juego.icono ? <img src={props.juego.icono} alt="" className="respaldo-icono" /> : <Gamepad2 size={props.tamano ?? 22} aria-hidden="true" />;
}

interface Accion {
  titulo: string;
  beneficio: string;
  detalle: string;
  ayuda: string;
  icono: typeof Cpu;
  prendida: (o: ConfigSesion) => boolean;
  cambio: (v: boolean) => Partial<ConfigSesion>;
}

const ACCIONES: readonly Accion[] = [
  {
    titulo: "Prioridad para el juego",
    beneficio: "Menos tirones",
    detalle: "Procesador y placa de video, primero el juego",
    ayuda:
      "Le dice a Windows que atienda primero al juego cuando el procesador o la placa de video están ocupados (Discord, el navegador, OBS). Ayuda a que no haya tirones ni bajones de FPS. El nivel exacto se elige en Opciones avanzadas.",
    icono: Cpu,
    prendida: prioridadPrendida,
    cambio: (v) => ({ prioridadCpu: v ? "alta" : "normal", prioridadGpu: v ? "alta" : "normal" }),
  },
  {
    titulo: "Pausar servicios",
    beneficio: "Menos procesos",
    detalle: "Telemetría, precarga de apps, impresión",
    ayuda:
      "Pausa mientras jugás: telemetría de Microsoft, precarga de apps (SysMain), descargas de actualizaciones de fondo (Optimización de distribución), mapas, informes de errores, impresión y el asistente de compatibilidad. Al cerrar el juego se vuelven a prender solos.",
    icono: ServerOff,
    prendida: (o) => o.pausarServicios,
    cambio: (v) => ({ pausarServicios: v }),
  },
  {
    titulo: "Frenar lo de fondo",
    beneficio: "Más FPS con cosas abiertas",
    detalle: "Navegador, launchers y OneDrive en modo eficiencia",
    ayuda:
      "Con el juego abierto, pasa a modo eficiencia (el mismo del Administrador de tareas) y a prioridad baja los navegadores, los launchers (Steam, Epic, Battle.net, EA, Ubisoft, GOG), OneDrive, Dropbox, Google Drive, Teams, Slack, WhatsApp y Telegram. Siguen abiertos y andando, pero no le sacan procesador al juego. Discord y Spotify no se tocan para que no se corte la voz ni la música. Al cerrar el juego vuelven a la normalidad.",
    icono: Snail,
    prendida: (o) => o.frenarFondo,
    cambio: (v) => ({ frenarFondo: v }),
  },
  {
    titulo: "Liberar memoria",
    beneficio: "Más RAM libre",
    detalle: "El juego arranca con la RAM libre",
    ayuda:
      "Windows guarda en la RAM cosas que usaste hace poco por si las volvés a abrir. Al empezar a jugar se liberan para que el juego tenga toda la memoria libre. Es seguro: no cierra nada.",
    icono: MemoryStick,
    prendida: (o) => o.liberarMemoria,
    cambio: (v) => ({ liberarMemoria: v }),
  },
  {
    titulo: "Plan de energía para jugar",
    beneficio: "Más velocidad",
    detalle: "El procesador no baja la velocidad",
    ayuda:
      "Mientras jugás pasa al plan elegido en Energía (Ombrevale Competitivo o Máximo rendimiento si no elegiste ninguno). Al cerrar el juego vuelve tu plan de siempre.",
    icono: Gauge,
    prendida: (o) => o.planJuego,
    cambio: (v) => ({ planJuego: v }),
  },
  {
    titulo: "Pausar la búsqueda",
    beneficio: "Disco libre",
    detalle: "Frena el indexado de archivos",
    ayuda:
      "Frena el indexado de archivos de Windows, que a veces usa el disco en el peor momento. Mientras está pausado, buscar archivos en el menú Inicio va más lento. Vuelve al cerrar el juego.",
    icono: HardDrive,
    prendida: (o) => o.pausarBusqueda,
    cambio: (v) => ({ pausarBusqueda: v }),
  },
];

const textos = (v: unknown) => lista(v).filter((x): x is string => typeof x === "string");

export function Competitivo(_props: PropsPagina) {
  const [prefs, setPrefsEstado] = useState<Prefs | null>(null);
  const prefsRef = useRef<Prefs | null>(null);
  const [juegos, setJuegos] = useState<Juego[]>([]);
  const [listando, setListando] = useState(false);
  const [elegido, setElegido] = useState<string | null>(null);
  const [vista, setVista] = useState<VistaSesion>(SIN_SESION);
  const [reportes, setReportes] = useState<Reporte[]>([]);
  const [visto, setVisto] = useState(leerVisto);
  const [error, setError] = useState<string | null>(null);
  const [ocupado, setOcupado] = useState(false);
  const [visor, setVisor] = useState<{ id: string | null } | null>(null);
  const [avanzadas, setAvanzadas] = useState(false);
  const [graficos, setGraficos] = useState(false);
  const [ahora, setAhora] = useState(() => Date.now());
  const vigente = useRef(true);

  const ponerPrefs = (p: Prefs) => {
    prefsRef.current = p;
    setPrefsEstado(p);
  };

  const listar = useCallback(async (manuales: string[]) => {
    setJuegos([]);
    setListando(true);
    try {
      const encontrados = leerJuegos(await comandos.juegos(manuales));
      if (!vigente.current) return;
      setJuegos(encontrados);
      setElegido((previo) => (previo && encontrados.some((j) => j.id === previo) ? previo : encontrados[0]?.id ?? null));
    } catch (e) {
      if (vigente.current) setError(textoDeFallo(e));
    } finally {
      if (vigente.current) setListando(false);
    }
  }, []);

  // Every change: the page's record first, then the whole record to the backend.
  const guardar = useCallback(async (nuevo: Prefs) => {
    ponerPrefs(nuevo);
    escribirJson("juegos-manuales", nuevo.manuales);
    try {
      await comandos.competitivoGuardarPrefs(nuevo);
    } catch (e) {
      if (vigente.current) setError(textoDeFallo(e));
    }
  }, []);

  useEffect(() => {
    vigente.current = true;
    (async () => {
      let p: Prefs;
      try {
        p = await comandos.competitivoPrefs();
      } catch (e) {
        if (vigente.current) setError(textoDeFallo(e));
        return;
      }
      if (!p.migrado) {
        p = migrar(p, almacenLocal);
        try {
          await comandos.competitivoGuardarPrefs(p);
        } catch {
          /* the move is tried again on the next opening */
        }
      }
      if (!vigente.current) return;
      ponerPrefs(p);
      await listar(p.manuales);
    })();
    comandos.competitivoEstado().then(
      (v) => vigente.current && setVista(vistaDeEstado(v)),
      () => {},
    );
    comandos.competitivoReportes().then(
      (v) => vigente.current && setReportes(leerReportes(v)),
      () => {},
    );
    const bajas = [
      escuchar("competitivo", (p) => {
        const r = leerReporte(obj(p).reporte);
        if (r) setReportes((l) => ponerPrimero(l, r));
        setVista((v) => vistaDeEvento(v, p));
      }),
      escuchar("competitivo-reporte", (p) => {
        const r = leerReporte(p);
        if (r) setReportes((l) => ponerPrimero(l, r));
      }),
    ];
    const releerVisto = () => setVisto(leerVisto());
    window.addEventListener(CLAVE_VISTOS, releerVisto);
    const reloj = setInterval(() => setAhora(Date.now()), 30_000);
    return () => {
      vigente.current = false;
      for (const b of bajas) void b.then((f) => f());
      window.removeEventListener(CLAVE_VISTOS, releerVisto);
      clearInterval(reloj);
    };
  }, [listar]);

  const juego = juegos.find((j) => j.id === elegido) ?? null;
  const opciones = prefs && juego ? opcionesDe(prefs, juego.id) : { ...RECOMENDADAS };
  const proceso = prefs && juego ? procesoDe(prefs, juego) : "";
  const sinVer = nuevos(reportes, visto);
  const vigilados = prefs ? juegos.filter((j) => automaticoDe(prefs, j.id)).length : 0;

  const cambiar = (c: Partial<ConfigSesion>) => {
    const p = prefsRef.current;
    if (p && juego) void guardar(cambiarOpciones(p, juego.id, c));
  };

  async function agregar() {
    let ruta: string | null;
    try {
      ruta = await elegirArchivo({ nombre: "Juegos", extension: "exe" });
    } catch (e) {
      setError(textoDeFallo(e));
      return;
    }
    const p = prefsRef.current;
    if (!ruta || !p) return;
    const nuevo = agregarManual(p, ruta);
    await guardar(nuevo);
    setElegido("manual:" + ruta);
    await listar(nuevo.manuales);
  }

  async function quitar(j: Juego) {
    const p = prefsRef.current;
    if (!p) return;
    const nuevo = quitarManual(p, j.id);
    await guardar(nuevo);
    await listar(nuevo.manuales);
  }

  async function jugar() {
    const p = prefsRef.current;
    if (!juego || !p) return;
    setOcupado(true);
    setError(null);
    const nombre = juego.nombre;
    try {
      const r = await comandos.competitivoIniciar(
        { nombre, exe: juego.exe, proceso, lanzar: juego.lanzar },
        { ...opciones, planJuegoGuid: p.planJuegoGuid || "" },
      );
      const avisos = textos(obj(r).avisos);
      // The session's own event may already have said it is running.
      setVista((v) =>
        v.activo && v.juego === nombre && v.estado === "jugando"
          ? v
          : { ...SIN_SESION, activo: true, juego: nombre, estado: "esperando", automatico: false, avisos },
      );
      if (opciones.minimizar) ventanaActual.minimizar().catch(() => {});
    } catch (e) {
      setError(textoDeFallo(e));
    } finally {
      setOcupado(false);
    }
  }

  async function detener() {
    setOcupado(true);
    try {
      await comandos.competitivoDetener();
    } catch (e) {
      setError(textoDeFallo(e));
    }
    setVista(SIN_SESION);
    setOcupado(false);
  }

  const ultimo = reportes[0] ?? null;
  const automatico = prefs?.automatico ?? false;
  const etiquetas = textoReportes(sinVer);

  const botonReportes = (
    <button type="button" className="boton icono-boton" aria-label={etiquetas.etiqueta} onClick={() => setVisor({ id: null })}>
      <FileBarChart size={16} aria-hidden="true" />
      {sinVer > 0 && <span className="insignia-contador">{insignia(sinVer)}</span>}
    </button>
  );

  return (
    <div className="pagina competitivo">
      <section className={`barra-automatico${automatico ? " prendido" : ""}`} aria-label="Modo automático">
        <Zap size={20} aria-hidden="true" className="rayo" />
        <div className="barra-automatico-texto">
          <div className="barra-automatico-titulo">
            {automatico ? "Automático prendido" : "Automático apagado"}
            <Ayuda texto="Ombrevale Lumo tiene que estar abierto, aunque sea escondido en la bandeja (al lado del reloj). Para que funcione desde que prendés la PC, activá 'Abrir con Windows' en Configuración." />
          </div>
          <p>
            {automatico
              ? "Abrí tu juego como siempre (Steam, Epic o un acceso directo) y la PC se pone en modo juego sola. Al cerrarlo, todo vuelve a como estaba."
              : "Prendelo para que la PC se ponga en modo juego sola cada vez que abrís un juego. Mientras tanto, solo se activa si tocás Jugar acá."}
          </p>
        </div>
        <EstadoSesion
          vista={vista}
          ocupado={ocupado}
          automatico={automatico}
          vigilados={vigilados}
          onDetener={() => void detener()}
          onVerReporte={(id) => setVisor({ id })}
          onCerrar={() => setVista(SIN_SESION)}
        />
        <Interruptor
          etiqueta="Modo Competitivo automático"
          activo={automatico}
          deshabilitado={prefs === null}
          onCambio={(v) => prefsRef.current && void guardar({ ...prefsRef.current, automatico: v })}
        />
      </section>

      {error && (
        <div role="alert" className="barra-error">
          <span>{error}</span>
          <button type="button" className="aviso-cerrar" aria-label="Cerrar aviso" onClick={() => setError(null)}>
            <X size={14} aria-hidden="true" />
          </button>
        </div>
      )}

      <div className="tarjeta competitivo-cuerpo">
        <aside className="competitivo-juegos" aria-label="Tus juegos">
          <div className="juegos-cabeza">
            <h2>{`Tus juegos · ${juegos.length}`}</h2>
            <div className="juegos-botones">
              {etiquetas.consejo ? <Consejo texto={etiquetas.consejo}>{botonReportes}</Consejo> : botonReportes}
              <Consejo texto="Agregar un juego (.exe)">
                <button type="button" className="boton icono-boton" aria-label="Agregar juego" onClick={() => void agregar()}>
                  <Plus size={16} aria-hidden="true" />
                </button>
              </Consejo>
              <Consejo texto="Volver a buscar juegos">
                <button type="button" className="boton icono-boton" aria-label="Volver a buscar juegos" disabled={listando || !prefs} onClick={() => prefs && void listar(prefs.manuales)}>
                  <RefreshCw size={16} aria-hidden="true" className={listando ? "gira" : undefined} />
                </button>
              </Consejo>
            </div>
          </div>
          {listando ? (
            <ul className="juegos-lista" aria-hidden="true">
              {[0, 1, 2, 3, 4].map((i) => (
                <li key={i} className="juego-fila vacia" />
              ))}
            </ul>
          ) : juegos.length === 0 ? (
            <div className="juegos-vacio">
              <p>No encontramos juegos.</p>
              <button type="button" className="boton" onClick={() => void agregar()}>
                Agregar juego…
              </button>
            </div>
          ) : (
            <ul className="juegos-lista" aria-label="Juegos">
              {juegos.map((j) => (
                <li key={j.id} className={`juego-fila${j.id === elegido ? " elegido" : ""}`} data-juego={j.id}>
                  <button type="button" className="juego-elegir" aria-pressed={j.id === elegido} onClick={() => setElegido(j.id)}>
                    <Imagen src={portadaDe(j)} clase="juego-portada" respaldo={<Respaldo juego={j} />} />
                    <span className="juego-textos">
                      <span className="juego-nombre">{j.nombre}</span>
                      <span className="juego-modo">{prefs && automaticoDe(prefs, j.id) ? "Automático" : "Solo con Jugar"}</span>
                    </span>
                  </button>
                  {vista.activo && vista.juego === j.nombre && (
                    <Consejo texto="Modo Competitivo activo">
                      <span className="punto-vivo" tabIndex={0} aria-label="Modo Competitivo activo" />
                    </Consejo>
                  )}
                  {j.tienda === "Agregado" && (
                    <button type="button" className="juego-quitar" aria-label={`Quitar ${j.nombre}`} onClick={() => void quitar(j)}>
                      <X size={14} aria-hidden="true" />
                    </button>
                  )}
                </li>
              ))}
            </ul>
          )}
        </aside>

        <section className="competitivo-juego" aria-label={juego ? juego.nombre : "Juego elegido"}>
          {!juego ? (
            <div className="juego-ninguno">
              <Gamepad2 size={36} aria-hidden="true" />
              <p>{listando ? "Buscando tus juegos…" : "Elegí un juego de la lista."}</p>
            </div>
          ) : (
            <>
              <Banner
                juego={juego}
                automaticoGeneral={automatico}
                automatico={prefs ? automaticoDe(prefs, juego.id) : false}
                botonJugar={
                  <button type="button" className="boton primario jugar" disabled={ocupado || vista.activo || !proceso} onClick={() => void jugar()}>
                    {ocupado ? "Preparando…" : vista.activo && vista.juego === juego.nombre ? "Activo" : "Jugar"}
                  </button>
                }
                onAutomatico={(v) => prefsRef.current && void guardar(alternarAutomatico(prefsRef.current, juego.id, v))}
              />

              <div className="acciones-cabeza">
                <div>
                  <h3>Qué hace mientras jugás</h3>
                  <p>{`${accionesActivas(opciones)} de 6 activas · al cerrar el juego se deshace todo solo`}</p>
                </div>
                <div className="acciones-botones">
                  {!sonRecomendadas(opciones) && (
                    <button type="button" className="enlace" onClick={() => cambiar({ ...RECOMENDADAS })}>
                      Volver a lo recomendado
                    </button>
                  )}
                  <button type="button" className="boton" onClick={() => setAvanzadas(true)}>
                    <SlidersHorizontal size={15} aria-hidden="true" />
                    Opciones avanzadas
                  </button>
                </div>
              </div>

              <div className="acciones">
                {ACCIONES.map((a) => {
                  const prendida = a.prendida(opciones);
                  return (
                    <div key={a.titulo} className={`accion${prendida ? " prendida" : ""}`} data-accion={a.titulo}>
                      <a.icono size={18} aria-hidden="true" className="accion-icono" />
                      <div className="accion-textos">
                        <div className="accion-titulo">
                          {a.titulo}
                          <Ayuda texto={a.ayuda} />
                        </div>
                        <div className="accion-detalle">{a.detalle}</div>
                        <div className="accion-beneficio">{a.beneficio}</div>
                      </div>
                      <Interruptor etiqueta={a.titulo} activo={prendida} onCambio={(v) => cambiar(a.cambio(v))} />
                    </div>
                  );
                })}
              </div>

              <UltimoReporte
                ultimo={ultimo}
                total={reportes.length}
                sinVer={sinVer}
                ahora={ahora}
                onTodas={() => setVisor({ id: null })}
                onVer={() => ultimo && setVisor({ id: ultimo.id })}
              />

              {juego.id === DEADLOCK ? (
                <div className="tarjeta deadlock-graficos">
                  <div>
                    <h3>Gráficos de Deadlock</h3>
                    <p>Elegí Normal, Rendimiento o Cartón para tener más FPS y un límite de FPS, sin entrar al juego.</p>
                  </div>
                  <button type="button" className="boton" onClick={() => setGraficos(true)}>
                    Elegir gráficos
                  </button>
                </div>
              ) : (
                <ol className="pasos-juego">
                  <li>
                    <strong>Abrís el juego</strong>
                    <span>Desde Steam, Epic o donde sea</span>
                  </li>
                  <li>
                    <strong>La PC se pone en modo juego</strong>
                    <span>Hace lo que tengas prendido arriba</span>
                  </li>
                  <li>
                    <strong>Lo cerrás y vuelve todo</strong>
                    <span>Y te queda el reporte de la partida</span>
                  </li>
                </ol>
              )}
            </>
          )}
        </section>
      </div>

      {juego && (
        <OpcionesAvanzadas
          abierto={avanzadas}
          nombre={juego.nombre}
          opciones={opciones}
          proceso={proceso}
          onCambio={cambiar}
          onProceso={(escrito) => prefsRef.current && void guardar(guardarProceso(prefsRef.current, juego, escrito))}
          onCerrar={() => setAvanzadas(false)}
        />
      )}
      <GraficosDeadlockDialogo abierto={graficos} onCerrar={() => setGraficos(false)} />
      <VisorReportes abierto={visor !== null} reportes={reportes} seleccion={visor?.id ?? null} onCerrar={() => setVisor(null)} />
    </div>
  );
}

function EstadoSesion(props: {
  vista: VistaSesion;
  ocupado: boolean;
  automatico: boolean;
  vigilados: number;
  onDetener: () => void;
  onVerReporte: (id: string) => void;
  onCerrar: () => void;
}) {
  const v = props.vista;
  const nombre = v.juego || "el juego";
  if (v.activo) {
    return (
      <div className="estado-sesion activa" role="status">
        <span className="punto-vivo" aria-hidden="true" />
        <span>{v.estado === "jugando" ? `Activo en ${nombre}` : `Esperando que abras ${nombre}…`}</span>
        {v.avisos.length > 0 && <Ayuda texto={v.avisos.join(" ")} />}
        <button type="button" className="boton" disabled={props.ocupado} onClick={props.onDetener}>
          Detener
        </button>
      </div>
    );
  }
  if (v.estado === "terminado" || v.estado === "error") {
    return (
      <div className={`estado-sesion ${v.estado}`} role="status">
        <span>{v.estado === "error" ? v.error || "El Modo Competitivo se cortó." : "Listo: todo quedó como estaba"}</span>
        {v.reporte && (
          <button type="button" className="boton" onClick={() => props.onVerReporte(v.reporte!)}>
            Ver reporte
          </button>
        )}
        <button type="button" className="aviso-cerrar" aria-label="Cerrar aviso" onClick={props.onCerrar}>
          <X size={14} aria-hidden="true" />
        </button>
      </div>
    );
  }
  return (
    <div className="estado-sesion" role="status">
      <span>{props.automatico ? `Atento a ${props.vigilados} ${props.vigilados === 1 ? "juego" : "juegos"}` : "Apagado: solo con Jugar"}</span>
    </div>
  );
}

function Banner(props: { juego: Juego; automaticoGeneral: boolean; automatico: boolean; botonJugar: ReactNode; onAutomatico: (v: boolean) => void }) {
  const j = props.juego;
  const [fondoCargado, setFondoCargado] = useState(false);
  const alCargar = useCallback((ok: boolean) => setFondoCargado(ok), []);
  useEffect(() => setFondoCargado(false), [j.id]);
  const interruptor = (
    <span>
      <Interruptor etiqueta={`Activar solo al abrir ${j.nombre}`} activo={props.automatico} deshabilitado={!props.automaticoGeneral} onCambio={props.onAutomatico} />
    </span>
  );
  return (
    <div className="banner">
      <Imagen src={fondoDe(j)} clase="banner-fondo" respaldo={<Respaldo juego={j} tamano={40} />} onCarga={alCargar} />
      <div className="banner-frente">
        <div className="banner-titulo">
          {j.logo && fondoCargado ? <img className="banner-logo" src={j.logo} alt={j.nombre} /> : <h2>{j.nombre}</h2>}
          <p>{j.tamano !== null ? `${j.tienda} · ${bytes(j.tamano)}` : j.tienda}</p>
        </div>
        <div className="banner-acciones">
          <div className="banner-auto">
            {props.automaticoGeneral ? interruptor : <Consejo texto="Prendé el automático de arriba">{interruptor}</Consejo>}
            <div>
              <div className="banner-auto-titulo">{props.automatico ? "Se activa solo" : "Solo con Jugar"}</div>
              <div className="banner-auto-texto">
                {props.automatico ? "al abrir este juego" : props.automaticoGeneral ? "prendelo para que sea automático" : "prendé el automático de arriba"}
              </div>
            </div>
          </div>
          {props.botonJugar}
        </div>
      </div>
    </div>
  );
}

function UltimoReporte(props: { ultimo: Reporte | null; total: number; sinVer: number; ahora: number; onTodas: () => void; onVer: () => void }) {
  const r = props.ultimo;
  const redondo = (v: number | null | undefined) => (v === null || v === undefined ? null : Math.round(v));
  const temps = [r?.tempCpu?.max, r?.tempGpu?.max].filter((x): x is number => typeof x === "number");
  const baldosas: [string, string, string][] = r
    ? [
        ["FPS promedio", r.fps?.prom != null ? String(redondo(r.fps.prom)) : "—", "Cuántos cuadros por segundo dio el juego en promedio."],
        ["FPS más bajos", r.fps?.bajo != null ? String(redondo(r.fps.bajo)) : "—", "El 1% de los peores momentos: si está muy lejos del promedio, se sienten tirones."],
        ["Ping", r.ping?.prom != null ? `${redondo(r.ping.prom)} ms` : "—", "Lo que tarda tu conexión en llegar al servidor del juego. Menos es mejor."],
        [
          "Temperatura",
          temps.length > 0 ? `${Math.round(Math.max(...temps))} °C` : "—",
          "La más alta que llegaron el procesador o la placa de video. Arriba de 90 °C conviene limpiar o mejorar la refrigeración.",
        ],
      ]
    : [];
  return (
    <div className="tarjeta ultimo-reporte" aria-label="Reporte de tu última partida" role="region">
      <div className="ultimo-cabeza">
        <div>
          <h3>
            Reporte de tu última partida
            {props.sinVer > 0 && <span className="insignia-nuevo">{props.sinVer === 1 ? "Nuevo" : `${props.sinVer} nuevos`}</span>}
          </h3>
          <p>{r ? `${r.juego} · ${tiempoRelativo(r.inicio, props.ahora)} · ${r.minutos} min` : "Cuando juegues con el Modo Competitivo, acá ves cómo anduvo tu PC."}</p>
        </div>
        <div className="ultimo-botones">
          {props.total > 1 && (
            <button type="button" className="boton" onClick={props.onTodas}>
              {`Todas (${props.total})`}
            </button>
          )}
          {r && (
            <button type="button" className="boton" onClick={props.onVer}>
              Ver reporte
            </button>
          )}
        </div>
      </div>
      {r ? (
        <div className="ultimo-baldosas">
          {baldosas.map(([nombre, valor, ayuda]) => (
            <div key={nombre} className="ultimo-baldosa" data-baldosa={nombre}>
              <span className="baldosa-nombre">
                {nombre}
                <Ayuda texto={ayuda} />
              </span>
              <span className="baldosa-valor">{valor}</span>
            </div>
          ))}
        </div>
      ) : (
        <p className="ultimo-vacio">
          FPS, bajones, ping y temperaturas de cada partida, para saber si tu PC rinde bien o qué mejorar.
        </p>
      )}
    </div>
  );
}
