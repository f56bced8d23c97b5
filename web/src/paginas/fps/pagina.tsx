// "Medir FPS": measure a game before and after optimising, compare both,
// study one measurement's frame times, follow the game's evolution, compare
// with other users' PCs, publish to the community table and share the
// result as an image. The measurement itself is the backend's; this page
// starts and cancels it and follows its "fps" event.
import { Save, Trash2 } from "lucide-react";
import { useCallback, useEffect, useMemo, useState } from "react";
import { escribirJson, leerJson } from "../../almacen";
import { Ayuda, Consejo, LineaMensaje, Pestanas, type Mensaje } from "../../componentes/controles";
import { useCuenta } from "../../cuenta";
import { comandos, textoDeFallo } from "../../servicios/comandos";
import type { PropsPagina } from "../../shell/paginas";
import { listarJuegos, type JuegoListado } from "../superposicion/juegos";
import { cambio, culpables, delJuego, fechaCorta, filaPublicada, graficoCuadros, leerMediciones, leerPc, sugerencia, textoCambio, textoMs, textoSugerencia, type Medicion, type PcDescrita } from "./calculos";
import { Comunidad, OtrasPcs, publicar } from "./comunidad";
import { Evolucion } from "./evolucion";
import { armarImagen, base64DePng, comoPng, type DatosImagen } from "./imagen";
import { alEventoFps, medicionEnCurso, type EventoFps } from "./vivo";
import "./fps.css";

const DURACIONES = [30, 60, 120];
export const SIN_PORTAPAPELES = "Esta ventana no deja copiar imágenes al portapapeles: guardala con el botón de al lado.";
const sinPc: PcDescrita = { cpu: "", gpu: "", totalGb: null, tipo: "", velocidad: null };

function pcGuardada(): PcDescrita | null {
  const v = leerJson<unknown>("datos-pc", null);
  return v ? leerPc(v) : null;
}

export function Fps(props: PropsPagina) {
  const { sesion, usuario } = useCuenta();
  const [juegos, setJuegos] = useState<JuegoListado[] | null>(null);
  const [idJuego, setIdJuego] = useState<unknown>(() => leerJson<unknown>("fps-juego", ""));
  const [duracion, setDuracion] = useState<number>(() => {
    const d = leerJson<unknown>("fps-duracion", 60);
    return typeof d === "number" && DURACIONES.includes(d) ? d : 60;
  });
  const [mediciones, setMediciones] = useState<Medicion[]>([]);
  const [vivo, setVivo] = useState<EventoFps | null>(() => medicionEnCurso());
  const [mensaje, setMensaje] = useState<Mensaje>(null);
  const [elegida, setElegida] = useState<string | null>(null);
  const [pestana, setPestana] = useState("cuadros");
  const [pc, setPc] = useState<PcDescrita | null>(() => pcGuardada());
  const [publicando, setPublicando] = useState(false);
  const [recargarComunidad, setRecargarComunidad] = useState(0);

  const leerLista = useCallback(async () => {
    try {
      setMediciones(leerMediciones(await comandos.fpsMediciones()));
    } catch {
      setMediciones([]);
    }
  }, []);

  useEffect(() => {
    let vigente = true;
    listarJuegos().then(
      (j) => vigente && setJuegos(j),
      (e) => {
        if (!vigente) return;
        setJuegos([]);
        setMensaje({ texto: textoDeFallo(e), error: true });
      },
    );
    void leerLista();
    if (!pcGuardada())
      comandos.datosPc().then(
        (v) => vigente && setPc(leerPc(v)),
        () => vigente && setPc(sinPc),
      );
    const dejar = alEventoFps((e) => {
      if (!vigente) return;
      setVivo(medicionEnCurso());
      if (e.estado === "listo") {
        void leerLista();
        setElegida(null);
        const m = (e.medicion ?? {}) as { fps?: unknown; juego?: unknown };
        setMensaje({ texto: `Listo: ${Math.round(typeof m.fps === "number" ? m.fps : 0)} FPS promedio en ${typeof m.juego === "string" ? m.juego : ""}.`, error: false });
      } else if (e.estado === "error") {
        setMensaje({ texto: e.error ?? "", error: true });
      }
    });
    return () => {
      vigente = false;
      dejar();
    };
  }, [leerLista]);

  const juego = useMemo(() => (juegos ? (juegos.find((j) => j.id === idJuego) ?? juegos[0] ?? null) : null), [juegos, idJuego]);
  const { propias, antes, despues } = useMemo(() => delJuego(mediciones, juego?.proceso ?? "\u0000"), [mediciones, juego]);
  const midiendo = vivo !== null;

  const medir = async (etapa: "antes" | "despues") => {
    if (!juego) return;
    setMensaje(null);
    try {
      await comandos.fpsIniciar(juego.nombre, juego.proceso, juego.exe, etapa, duracion);
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    }
  };

  const borrar = async (id: string) => {
    try {
      await comandos.fpsBorrar(id);
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    }
    await leerLista();
  };

  const datosImagen = (): DatosImagen | null =>
    antes && despues
      ? { juego: juego?.nombre ?? "", antes, despues, cpu: pc?.cpu ?? "", gpu: pc?.gpu ?? "" }
      : null;

  const copiar = async () => {
    const d = datosImagen();
    if (!d) return;
    try {
      const png = await comoPng(await armarImagen(d));
      // Outside a secure context the browser has no clipboard at all.
      if (typeof ClipboardItem === "undefined" || !navigator.clipboard?.write) throw new Error(SIN_PORTAPAPELES);
      await navigator.clipboard.write([new ClipboardItem({ "image/png": png })]);
      setMensaje({ texto: "Imagen copiada: pegala en Discord, WhatsApp o donde quieras.", error: false });
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    }
  };

  // The backend opens the save dialog itself: the page only suggests the name.
  const guardar = async () => {
    const d = datosImagen();
    if (!d) return;
    try {
      const png = await base64DePng(await comoPng(await armarImagen(d)));
      const ruta = await comandos.fpsGuardarImagen(`${juego?.nombre || "FPS"} - antes y después.png`, png);
      if (ruta) setMensaje({ texto: "Imagen guardada.", error: false });
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    }
  };

  const alPublicar = async () => {
    if (!juego || !antes || !despues || !pc?.cpu || !pc.gpu) return;
    setPublicando(true);
    try {
      const fila = filaPublicada({
        juego: juego.nombre,
        alias: usuario ?? null,
        pc,
        ancho: Math.round(window.screen.width * window.devicePixelRatio),
        alto: Math.round(window.screen.height * window.devicePixelRatio),
        antes,
        despues,
        ahora: new Date(),
      });
      const error = await publicar(fila);
      if (error) setMensaje({ texto: `No se pudo publicar: ${error}`, error: true });
      else {
        setMensaje({ texto: "Publicado en la tabla de la comunidad.", error: false });
        setRecargarComunidad((n) => n + 1);
        setPestana("comunidad");
      }
    } finally {
      setPublicando(false);
    }
  };

  const conSerie = [...propias].reverse().filter((m) => m.grafico.length > 0);
  const analizada = (elegida ? conSerie.find((m) => m.id === elegida) : null) ?? conSerie[0] ?? null;
  const comparada = despues ?? antes;
  const textoPc = pc?.gpu || pc?.cpu ? [pc.gpu, pc.cpu, pc.totalGb !== null ? `${pc.totalGb} GB` : ""].filter(Boolean).join(" · ") : "leyendo componentes…";

  return (
    <div className="pagina ancha fps">
      <div className="fps-columnas">
        <div className="fps-izquierda">
          <section className="tarjeta fps-control" aria-label="Medición">
            <div className="fps-selects">
              <label className="campo">
                <span>Juego</span>
                <select
                  className="entrada"
                  aria-label="Juego"
                  value={juego?.id ?? ""}
                  disabled={midiendo || !juegos?.length}
                  onChange={(e) => {
                    setIdJuego(e.target.value);
                    escribirJson("fps-juego", e.target.value);
                  }}
                >
                  {!juegos && <option value="">Buscando juegos…</option>}
                  {juegos?.length === 0 && <option value="">No encontramos juegos</option>}
                  {juegos?.map((j) => (
                    <option key={j.id} value={j.id}>
                      {j.nombre}
                    </option>
                  ))}
                </select>
              </label>
              <label className="campo">
                <span>Duración</span>
                <select
                  className="entrada"
                  aria-label="Duración"
                  value={duracion}
                  disabled={midiendo}
                  onChange={(e) => {
                    const d = Number(e.target.value);
                    setDuracion(d);
                    escribirJson("fps-duracion", d);
                  }}
                >
                  {DURACIONES.map((d) => (
                    <option key={d} value={d}>{`Medir ${d} segundos`}</option>
                  ))}
                </select>
              </label>
              <Ayuda texto="Para que la comparación sea justa: misma partida o mapa, misma calidad gráfica y misma duración en las dos mediciones. El 1% low es el promedio del 1% de cuadros más lentos: si sube, el juego se traba menos." />
            </div>
            {vivo ? (
              <EnVivo vivo={vivo} juego={juego?.nombre} />
            ) : (
              juego && (
                <div className="botones">
                  <button type="button" className={`boton${antes ? "" : " primario"}`} onClick={() => void medir("antes")}>
                    {antes ? "Antes, de nuevo" : "Medir antes"}
                  </button>
                  <button type="button" className={`boton${antes && !despues ? " primario" : ""}`} disabled={!antes} onClick={() => void medir("despues")}>
                    {despues ? "Después, de nuevo" : "Medir después"}
                  </button>
                </div>
              )
            )}
            <LineaMensaje mensaje={mensaje} />
          </section>

          <div className="fps-resultados">
            <Resultado titulo="Antes" m={antes} vacio="Medí primero, antes de optimizar." />
            <Resultado titulo="Después" m={despues} vacio="Optimizá la PC y volvé a medir en la misma partida o mapa." />
          </div>

          {antes && despues && (
            <section className="tarjeta fps-total" aria-label="Resultado">
              <strong className={`fps-cambio${(cambio(antes.fps, despues.fps) ?? 0) < 0 ? " negativo" : ""}`}>{textoCambio(antes.fps, despues.fps)}</strong>
              <span>{`${Math.round(antes.fps)} → ${Math.round(despues.fps)} FPS`}</span>
              <span className="suave">{`1% low ${textoCambio(antes.low1, despues.low1)} · 0.1% low ${textoCambio(antes.low01, despues.low01)}`}</span>
              <div className="botones">
                <button type="button" className="boton" onClick={() => void copiar()}>
                  Copiar imagen
                </button>
                <button type="button" className="boton-icono" title="Guardar imagen" aria-label="Guardar imagen" onClick={() => void guardar()}>
                  <Save size={14} />
                </button>
                <Consejo texto={`Se publica el juego, tus FPS y tu PC (${textoPc}) con tu nombre de usuario${usuario ? ` @${usuario}` : ""}. Tu mail no lo ve nadie.`}>
                  <span>
                    <button type="button" className="boton primario" disabled={publicando || !pc?.cpu || !pc.gpu} onClick={() => void alPublicar()}>
                      {publicando ? "Publicando…" : "Publicar"}
                    </button>
                  </span>
                </Consejo>
              </div>
            </section>
          )}

          <section className="tarjeta fps-lista" aria-label="Mediciones">
            <h3>
              {`Mediciones de ${juego?.nombre ?? ""} `}
              <span className="chip">{propias.length}</span>
            </h3>
            {propias.length === 0 ? (
              <p className="suave">Todavía no mediste este juego.</p>
            ) : (
              <ul>
                {[...propias].reverse().map((m) => {
                  const conGrafico = m.grafico.length > 0;
                  const fila = (
                    <div className="fps-fila-texto">
                      <span className={`chip${m.etapa === "despues" ? " bueno" : ""}`}>{m.etapa === "antes" ? "Antes" : "Después"}</span>
                      <strong>{`${Math.round(m.fps)} FPS`}</strong>
                      <span className="suave">
                        {`${fechaCorta(m.fecha)} · 1% ${Math.round(m.low1)}` + (conGrafico ? ` · ${m.tirones.length} ${m.tirones.length === 1 ? "tirón" : "tirones"}` : "")}
                      </span>
                    </div>
                  );
                  return (
                    <li key={m.id} className={`fps-fila${analizada?.id === m.id ? " elegida" : ""}`} data-medicion={m.id}>
                      {conGrafico ? (
                        <button
                          type="button"
                          className="fps-fila-boton"
                          title="Ver su tiempo de cuadro"
                          onClick={() => {
                            setElegida(m.id);
                            setPestana("cuadros");
                          }}
                        >
                          {fila}
                        </button>
                      ) : (
                        fila
                      )}
                      <button type="button" className="boton-icono" title="Borrar" aria-label="Borrar medición" disabled={midiendo} onClick={() => void borrar(m.id)}>
                        <Trash2 size={14} />
                      </button>
                    </li>
                  );
                })}
              </ul>
            )}
          </section>
        </div>

        <div className="fps-derecha">
          <Pestanas
            etiqueta="Análisis"
            valor={pestana}
            onCambio={setPestana}
            pestanas={[
              { id: "cuadros", titulo: "Tiempo de cuadro", contenido: midiendo || !analizada ? <SinCuadros midiendo={midiendo} /> : <TiempoDeCuadro m={analizada} ir={props.ir} /> },
              { id: "evolucion", titulo: "Evolución", contenido: <Evolucion mediciones={propias} ir={props.ir} /> },
              {
                id: "otras",
                titulo: "Otras PCs",
                contenido: comparada && juego ? <OtrasPcs juego={juego.nombre} mio={comparada.fps} pc={pc} propioId={sesion?.user.id ?? null} /> : <SinComparar />,
              },
              { id: "comunidad", titulo: "Comunidad", contenido: <Comunidad juego={juego?.nombre ?? ""} pc={pc} propioId={sesion?.user.id ?? null} recargar={recargarComunidad} /> },
            ]}
          />
        </div>
      </div>
    </div>
  );
}

function EnVivo(props: { vivo: EventoFps; juego?: string }) {
  const v = props.vivo;
  const s = Math.floor(v.segundos ?? 0);
  const total = v.total ?? 0;
  const pausada = v.estado === "midiendo" && v.pausada === true;
  const etiqueta = pausada ? "En pausa" : v.estado === "esperando" ? "Esperando el juego" : v.estado === "preparado" ? "Listo para medir" : "Midiendo";
  return (
    <div className="fps-vivo" aria-live="polite">
      <span className={`chip${pausada ? " aviso" : ""}`}>{etiqueta}</span>
      {v.estado === "midiendo" ? (
        <>
          <strong>{pausada ? `Volvé al juego · ${s} de ${total} s` : `${Math.round(v.fps ?? 0)} FPS · ${s} de ${total} s`}</strong>
          <div className={`progreso${pausada ? " pausado" : ""}`} role="progressbar" aria-valuenow={Math.min(100, total > 0 ? (s / total) * 100 : 0)}>
            <span style={{ width: `${Math.min(100, total > 0 ? (s / total) * 100 : 0)}%` }} />
          </div>
        </>
      ) : v.estado === "esperando" ? (
        <strong>{`Abrí ${v.juego || props.juego || "el juego"}`}</strong>
      ) : (
        <>
          <strong>Entrá a una partida y tocá F9</strong>
          <p className="suave">
            Ya jugando (no en el menú), tocá <kbd>F9</kbd>: suena un pitido al empezar y otro al terminar. Si te olvidás, arranca sola.
          </p>
        </>
      )}
      <button type="button" className="boton" onClick={() => void comandos.fpsDetener().catch(() => {})}>
        Cancelar
      </button>
    </div>
  );
}

function Resultado(props: { titulo: string; m: Medicion | null; vacio: string }) {
  const m = props.m;
  return (
    <section className="tarjeta fps-resultado" aria-label={props.titulo}>
      <h3>{props.titulo}</h3>
      {m ? (
        <>
          <strong className="fps-grande">{Math.round(m.fps)}</strong>
          <span className="suave">FPS promedio</span>
          <span>{`1% low ${Math.round(m.low1)}`}</span>
          <span>{`0.1% low ${Math.round(m.low01)}`}</span>
          <span className="suave">{`${fechaCorta(m.fecha)} · ${Math.round(m.segundos)} s`}</span>
        </>
      ) : (
        <p className="suave">{props.vacio}</p>
      )}
    </section>
  );
}

function SinCuadros(props: { midiendo: boolean }) {
  return (
    <div className="vacio">
      <strong>{props.midiendo ? "Midiendo…" : "Medí un juego para ver su tiempo de cuadro"}</strong>
      <p className="suave">Muestra cada cuadro de la medición y marca los tirones, para ver si el juego se traba aunque los FPS sean altos.</p>
    </div>
  );
}

function SinComparar() {
  return (
    <div className="vacio">
      <strong>Medí para compararte</strong>
      <p className="suave">Con tu primera medición ves cómo te va contra otras PCs con tu misma placa de video.</p>
    </div>
  );
}

function TiempoDeCuadro(props: { m: Medicion; ir: (id: string) => void }) {
  const m = props.m;
  const g = graficoCuadros(m);
  const c = culpables(m);
  const s = sugerencia(m);
  const n = m.tirones.length;
  return (
    <section className="fps-cuadros" aria-label="Tiempo de cuadro">
      <h3>
        Tiempo de cuadro{" "}
        <Ayuda texto="Cuánto tarda en dibujarse cada imagen. Una línea pareja se siente fluida aunque los FPS no sean altísimos. Cada pico es un tirón: un cuadro que tardó más de 2,5 veces lo normal." />
      </h3>
      <div className="fps-cifras">
        <div className={n > 0 ? "malo" : ""}>
          <strong>{n}</strong>
          <span>{`${n === 1 ? "tirón" : "tirones"} en ${Math.round(m.segundos)} s`}</span>
        </div>
        <div>
          <strong>{textoMs(m.mediana)}</strong>
          <span>cuadro típico</span>
        </div>
        <div>
          <strong>{textoMs(g.maximo)}</strong>
          <span>el más lento</span>
        </div>
        {m.hz > 0 && (
          <div>
            <strong>{`${m.hz} Hz`}</strong>
            <span>tu monitor</span>
          </div>
        )}
      </div>
      <div className="fps-grafico">
        <svg viewBox="0 0 600 150" preserveAspectRatio="none" role="img" aria-label="Gráfico de tiempo de cuadro">
          <polygon points={g.area} className="area" />
          <polyline points={g.linea} className="linea" />
          <line x1="0" x2="600" y1={g.yMediana} y2={g.yMediana} className="mediana" />
        </svg>
        {g.marcas.map((t, i) => (
          <span key={i} className="fps-tiron" title={t.titulo} style={{ left: `${t.x}%`, top: `${(t.y / 150) * 100}%` }} />
        ))}
      </div>
      <div className="fps-eje">
        <span>0 s</span>
        <span>{`cuadro típico (${textoMs(m.mediana)})`}</span>
        <span>{`${Math.round(m.segundos)} s`}</span>
      </div>
      {c.frase && <p>{c.frase}</p>}
      {c.deFondo && (
        <button type="button" className="enlace-texto" onClick={() => props.ir("competitivo")}>
          El Modo Competitivo puede frenarlos mientras jugás
        </button>
      )}
      {c.sinCulpables && <p>No coincidieron con ningún programa de fondo: suelen ser del mismo juego (cargando shaders, texturas o una zona nueva) o del driver de video.</p>}
      {c.muchos !== null && <p>{`Son ${c.muchos} por minuto: se notan. Revisar la PC busca las causas más comunes.`}</p>}
      {s && (
        <div className="fps-sugerencia">
          <strong>{`Probá limitar a ${s.n} FPS`}</strong>
          <p className="suave">{textoSugerencia(s, m)}</p>
        </div>
      )}
    </section>
  );
}
