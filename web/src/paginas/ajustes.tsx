// Page "Ajustes": the thirty Windows tweaks, one at a time or the
// recommended set at once; each change goes to the history.
import { LoaderCircle, RefreshCw } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { Ayuda, Eleccion, Interruptor, LineaMensaje, Panel, type Mensaje } from "../componentes/controles";
import { usePreguntar } from "../componentes/dialogo";
import { comandos, textoDeFallo } from "../servicios/comandos";
import { AJUSTES, GRUPOS_AJUSTES, RECOMENDADOS, TEXTO_ETIQUETA, TEXTO_RECOMENDACION, type Ajuste } from "./catalogos/ajustes";
import { elegirArchivo } from "./archivos";
import { Anillo, esObjeto } from "./comun";
import { TEXTO_RANGO, comoTexto, estaActivo, estadoOptimista, leerDispositivos, textoEstado, valorForeground, type Dispositivo, type EstadoAjuste } from "./ajustes-estado";

// The page cache: the last readings stay for the life of the window.
const cache: { estados: Record<string, EstadoAjuste> | null; admin: boolean | null; timer: number | null; dispositivos: Dispositivo[] } = {
  estados: null,
  admin: null,
  timer: null,
  dispositivos: [],
};

export function Ajustes(props: { ir?: (id: string) => void }) {
  const [estados, setEstados] = useState<Record<string, EstadoAjuste> | null>(cache.estados);
  const [admin, setAdmin] = useState<boolean | null>(cache.admin);
  const [timer, setTimer] = useState<number | null>(cache.timer);
  const [dispositivos, setDispositivos] = useState<Dispositivo[]>(cache.dispositivos);
  const [falloAudio, setFalloAudio] = useState<string | null>(null);
  const [dispositivo, setDispositivo] = useState<string | null>(null);
  const [ejecutable, setEjecutable] = useState<string | null>(null);
  const [estadoJuego, setEstadoJuego] = useState<EstadoAjuste | null>(null);
  const juego = useRef<string | null>(null);
  const [mensaje, setMensaje] = useState<Mensaje>(null);
  const [aplicando, setAplicando] = useState<string | null>(null);
  const [filtro, setFiltro] = useState("");
  const [solo, setSolo] = useState<"todos" | "recomendados">("todos");
  const [eleccionForeground, setEleccionForeground] = useState("default");
  const [personalizado, setPersonalizado] = useState("");
  const [preguntar, dialogo] = usePreguntar();

  // The full-screen state of the chosen game; a failure is that tweak's own.
  async function leerJuego() {
    const exe = juego.current;
    if (!exe) return;
    try {
      const r = await comandos.ajustesJuegoEstado(exe);
      if (juego.current === exe) setEstadoJuego(r);
    } catch (e) {
      if (juego.current === exe) setEstadoJuego({ error: true, motivo: textoDeFallo(e) });
    }
  }

  const leer = useCallback(async () => {
    const [e, a, t, d] = await Promise.allSettled([comandos.ajustesEstado(), comandos.esAdmin(), comandos.ajustesTimer(null), comandos.ajustesAudioListar()]);
    if (e.status === "fulfilled" && esObjeto(e.value)) {
      cache.estados = e.value as Record<string, EstadoAjuste>;
      setEstados(cache.estados);
    } else if (e.status === "rejected") {
      setMensaje({ texto: textoDeFallo(e.reason), error: true });
      if (!cache.estados) setEstados({});
    }
    cache.admin = a.status === "fulfilled" && a.value === true;
    setAdmin(cache.admin);
    cache.timer = t.status === "fulfilled" ? t.value : null;
    setTimer(cache.timer);
    if (d.status === "fulfilled") {
      cache.dispositivos = leerDispositivos(d.value);
      setFalloAudio(null);
    } else {
      cache.dispositivos = [];
      setFalloAudio(textoDeFallo(d.reason));
    }
    setDispositivos(cache.dispositivos);
    setDispositivo((elegido) => (elegido && cache.dispositivos.some((x) => x.id === elegido) ? elegido : (cache.dispositivos[0]?.id ?? null)));
    await leerJuego();
  }, []);

  useEffect(() => {
    void leer();
  }, [leer]);

  const elegido = dispositivos.find((d) => d.id === dispositivo) ?? null;
  const estadoDe = (a: Ajuste): EstadoAjuste | null | undefined => {
    if (a.id === "fullscreen") return estadoJuego;
    if (a.id === "audio") return elegido?.estado ?? null;
    return estados?.[a.id];
  };

  async function aplicar(a: Ajuste, valor: string, preguntarAntes = true): Promise<string | null> {
    if (aplicando) return null;
    if (preguntarAntes && (a.etiquetas.includes("avanzado") || a.etiquetas.includes("experimental"))) {
      const si = await preguntar({
        titulo: a.nombre,
        texto: [a.descripcion, a.aviso, "El valor anterior se guarda en Restauración."].filter(Boolean).join(" "),
        aceptar: "Aplicar",
      });
      if (!si) return null;
    }
    setAplicando(a.id);
    setMensaje(null);
    if (a.id !== "audio" && a.id !== "fullscreen") setEstados((e) => ({ ...(e ?? {}), [a.id]: estadoOptimista(a, valor) }));
    let fallo: string | null = null;
    try {
      await comandos.ajustesAplicar(a.id, valor, a.id === "fullscreen" ? ejecutable : null, a.id === "audio" ? dispositivo : null);
    } catch (e) {
      fallo = `${a.nombre}: ${textoDeFallo(e)}`;
    }
    setAplicando(null);
    await leer();
    return fallo;
  }

  async function uno(a: Ajuste, valor: string) {
    const fallo = await aplicar(a, valor);
    if (fallo) setMensaje({ texto: fallo, error: true });
  }

  async function aplicarForeground(a: Ajuste) {
    const v = valorForeground(eleccionForeground, personalizado);
    if (v === null) {
      setMensaje({ texto: TEXTO_RANGO, error: true });
      return;
    }
    await uno(a, v);
  }

  async function pedirTimer(activo: boolean) {
    if (aplicando) return;
    setAplicando("timer");
    setMensaje(null);
    try {
      const r = await comandos.ajustesTimer(activo ? 1 : 0);
      cache.timer = r;
      setTimer(r);
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    } finally {
      setAplicando(null);
    }
  }

  async function elegirJuego() {
    if (aplicando) return;
    let ruta: string | null;
    try {
      ruta = await elegirArchivo({ nombre: "Ejecutable del juego", extension: "exe" });
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
      return;
    }
    if (ruta === null) return;
    juego.current = ruta;
    setEjecutable(ruta);
    setEstadoJuego(null);
    await leerJuego();
  }

  async function abrirEnWindows(a: Ajuste) {
    if (a.id === "sysmain") {
      props.ir?.("servicios");
      return;
    }
    try {
      await comandos.ajustesAbrir(a.id);
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    }
  }

  const disponibles = RECOMENDADOS.filter((a) => estados?.[a.id] && !estados[a.id].error);
  const pendientes = disponibles.filter((a) => !estaActivo(a, estados?.[a.id]));
  const activos = RECOMENDADOS.filter((a) => estaActivo(a, estados?.[a.id])).length;

  async function recomendados() {
    if (aplicando || pendientes.length === 0) return;
    const lista = pendientes;
    const si = await preguntar({
      titulo: "Aplicar los recomendados",
      texto: `Se van a activar ${lista.length} ajustes que convienen en casi todas las PCs para jugar: ` + lista.map((a) => `${a.nombre} (${a.corto})`).join(", ") + ". Cada uno se deshace desde Restauración.",
      aceptar: "Aplicar",
    });
    if (!si) return;
    const fallos: string[] = [];
    for (const a of lista) {
      const f = await aplicar(a, a.interruptor!.si, false);
      if (f) fallos.push(f);
    }
    setMensaje(
      fallos.length > 0
        ? { texto: fallos.join(" · "), error: true }
        : {
            texto: `Listo: se aplicaron ${lista.length} ajustes recomendados.` + (lista.some((a) => a.etiquetas.includes("reiniciar")) ? " Algunos terminan de aplicarse al reiniciar la PC." : ""),
            error: false,
          },
    );
  }

  const texto = filtro.trim().toLocaleLowerCase("es-AR");
  const visibles = useMemo(
    () =>
      AJUSTES.filter((a) => solo === "todos" || a.recomendacion === "si").filter(
        (a) => !texto || [a.nombre, a.en, a.corto, a.descripcion].some((t) => t.toLocaleLowerCase("es-AR").includes(texto)),
      ),
    [texto, solo],
  );

  const resumen = estados === null ? "Revisando…" : activos === RECOMENDADOS.length ? "Windows listo para jugar" : activos > 0 ? "Optimizado en parte" : "Como viene Windows";

  return (
    <div className="pagina pagina-ancha ajustes">
      <div className="columnas">
        <aside className="lado">
          <section className="tarjeta" aria-label="Resumen de ajustes">
            <Anillo valor={activos} total={RECOMENDADOS.length} texto={`${activos}/${RECOMENDADOS.length}`} color={activos === RECOMENDADOS.length ? "verde" : "dorado"} etiqueta={resumen} />
            <h3>{resumen}</h3>
          </section>
          <section className="tarjeta" aria-label="Recomendados">
            <strong>{aplicando ? "Aplicando…" : pendientes.length > 0 ? `${pendientes.length} para aplicar` : "Ya están todos aplicados"}</strong>
            <button type="button" className="boton primario" disabled={!admin || pendientes.length === 0 || aplicando !== null} onClick={() => void recomendados()}>
              Aplicar los recomendados
            </button>
            <p>El resto depende de tu PC: cada uno dice cuándo conviene. Los interruptores muestran lo que está guardado en Windows y cada cambio se deshace desde Restauración.</p>
          </section>
        </aside>
        <div className="pagina">
          <LineaMensaje mensaje={mensaje} />
          <Panel titulo="Ajustes de Windows" texto={admin === false ? "Abrí Ombrevale Lumo como administrador para poder cambiar estos ajustes." : "Cada ajuste dice qué cambia y cuándo conviene."}>
            <div className="barra-filtro">
              <input type="search" aria-label="Buscar…" placeholder="Buscar…" value={filtro} onChange={(e) => setFiltro(e.target.value)} />
              <Eleccion etiqueta="Mostrar" valor={solo} opciones={[["todos", "Todos"], ["recomendados", "Recomendados"]]} onCambio={setSolo} />
              <button type="button" className="boton" disabled={aplicando !== null} onClick={() => void leer()}>
                <RefreshCw size={14} /> Volver a leer la configuración
              </button>
            </div>
            {visibles.length === 0 ? (
              <div className="vacio">
                <strong>Sin resultados</strong>
                <span>{`No hay ajustes que coincidan con «${filtro}».`}</span>
              </div>
            ) : (
              GRUPOS_AJUSTES.map((g) => {
                const delGrupo = visibles.filter((a) => a.grupo === g);
                if (delGrupo.length === 0) return null;
                const prendidos = delGrupo.filter((a) => estaActivo(a, estadoDe(a), timer)).length;
                return (
                  <div key={g} role="group" aria-label={g}>
                    <div className="grupo-titulo">
                      <span>{g}</span>
                      <span>{`${prendidos}/${delGrupo.length}`}</span>
                    </div>
                    {delGrupo.map((a) => {
                      const e = estadoDe(a);
                      const activo = estaActivo(a, e, timer);
                      const rec = TEXTO_RECOMENDACION[a.recomendacion];
                      const pasos = a.etiquetas.filter((t) => t === "reiniciar" || t === "sesion" || t === "juego");
                      const insignias = a.etiquetas.filter((t) => t === "avanzado" || t === "experimental");
                      const estadoTexto = textoEstado(a, e, { leyendo: estados === null, aplicando: aplicando === a.id, sinJuego: !ejecutable, timer });
                      return (
                        <div key={a.id} className="fila" data-ajuste={a.id}>
                          <div className="fila-texto">
                            <div className="fila-titulo">
                              {a.nombre}
                              <Ayuda texto={`${a.en}. ${a.descripcion} ${a.motivo}${a.aviso ? " " + a.aviso : ""}`} />
                              <span className="insignias">
                                {rec && <span className="chip">{rec}</span>}
                                {insignias.map((t) => (
                                  <span key={t} className="chip mal">
                                    {TEXTO_ETIQUETA[t]}
                                  </span>
                                ))}
                              </span>
                            </div>
                            <div className="fila-bajada">{a.corto}</div>
                            {(a.recomendacion === "depende" || a.recomendacion === "no") && <div className="fila-bajada">{a.motivo}</div>}
                            {pasos.length > 0 && <div className="fila-bajada">{pasos.map((t) => TEXTO_ETIQUETA[t]).join(" · ")}</div>}
                            {e?.motivo && <div className="fila-bajada">{e.motivo}</div>}
                            {a.id === "audio" && dispositivos.length === 0 && <div className="fila-bajada">{falloAudio ?? "No hay dispositivos con efectos configurables."}</div>}
                          </div>
                          <div className="fila-control">
                            <span className="suave" aria-label={`Estado de ${a.nombre}`}>
                              {aplicando === a.id && <LoaderCircle size={12} className="gira" />} {estadoTexto}
                            </span>
                            {a.id === "timer" ? (
                              <Interruptor etiqueta="Pedir temporizador de 1 ms para esta app" activo={timer === 1} deshabilitado={aplicando !== null} onCambio={(v) => void pedirTimer(v)} />
                            ) : a.id === "foreground" ? (
                              <span className="insignias">
                                <select aria-label={a.nombre} className="campo-texto" value={eleccionForeground} onChange={(ev) => setEleccionForeground(ev.target.value)}>
                                  {a.opciones!.map(([v, t], i) => (
                                    <option key={i} value={v}>
                                      {t}
                                    </option>
                                  ))}
                                </select>
                                {eleccionForeground === "custom" && (
                                  <input className="campo-texto" aria-label="Valor personalizado (0 a 63)" placeholder="Valor personalizado (0 a 63)" value={personalizado} onChange={(ev) => setPersonalizado(ev.target.value)} />
                                )}
                                <button type="button" className="boton" disabled={!admin || aplicando !== null} onClick={() => void aplicarForeground(a)}>
                                  Aplicar
                                </button>
                              </span>
                            ) : a.interruptor ? (
                              <Interruptor
                                etiqueta={a.nombre}
                                activo={activo}
                                deshabilitado={!admin || !e || !!e.error || aplicando !== null}
                                onCambio={(v) => void uno(a, v ? a.interruptor!.si : a.interruptor!.no)}
                              />
                            ) : (
                              <button type="button" className="boton" onClick={() => void abrirEnWindows(a)}>
                                Abrir en Windows
                              </button>
                            )}
                            {a.id === "audio" && dispositivos.length > 0 && (
                              <select aria-label="Dispositivo de audio" className="campo-texto" value={dispositivo ?? ""} onChange={(ev) => setDispositivo(ev.target.value)}>
                                {dispositivos.map((d) => (
                                  <option key={d.id} value={d.id}>
                                    {(d.flujo === "Capture" ? "Entrada" : "Salida") + ": " + d.nombre}
                                  </option>
                                ))}
                              </select>
                            )}
                            {a.id === "audio" && elegido && elegido.estado && !elegido.estado.existe && !elegido.estado.error && (
                              <button type="button" className="boton" disabled={!admin || aplicando !== null} onClick={() => void uno(a, "1")}>
                                Desactivar mejoras
                              </button>
                            )}
                            {a.id === "sleep" && e?.existe && comoTexto(e.valor) === "2" && (
                              <button type="button" className="boton" disabled={!admin || aplicando !== null} onClick={() => void uno(a, "0")}>
                                Desactivar perfil
                              </button>
                            )}
                            {a.id === "fullscreen" && (
                              <span className="insignias">
                                {ejecutable && <span className="suave">{nombreDeArchivo(ejecutable)}</span>}
                                <button type="button" className="boton" disabled={aplicando !== null} onClick={() => void elegirJuego()}>
                                  {ejecutable ? "Cambiar" : "Elegir juego"}
                                </button>
                              </span>
                            )}
                          </div>
                        </div>
                      );
                    })}
                  </div>
                );
              })
            )}
          </Panel>
        </div>
      </div>
      {dialogo}
    </div>
  );
}

// The file name of a path of either kind of separator.
function nombreDeArchivo(ruta: string): string {
  return ruta.split(/[\\/]/).pop() || ruta;
}
