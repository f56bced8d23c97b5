// "Perfiles de juego": players publish and browse their settings for four
// games (sensitivity, crosshair, video, peripherals, PC) with a public player
// card; a viewer converts a sensitivity to their own DPI and copies codes.
// Everything lives in the hosted backend; the only commands are `datos_pc`
// and `steam_cuenta`.
import { ArrowLeft, Check, Copy, Pencil, Trash2 } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { escribirJson, leerJson } from "../../almacen";
import { useCuenta } from "../../cuenta";
import { backend } from "../../servicios/backend";
import { comandos, textoDeFallo } from "../../servicios/comandos";
import { VistaMira } from "../../mira/vista";
import { JUEGOS, PAISES_ORDENADOS, PERIFERICOS, REDES, juegoPorId, nombrePais, type Campo, type Juego, type Seccion } from "./catalogo";
import {
  camposDeJuego,
  cifras,
  claveCuenta,
  edpi,
  filtrarYOrdenar,
  leerUsuarioRed,
  pcDeDatos,
  uuidAzar,
  validarCampos,
  sensConMiDpi,
  validarPerfil,
  type Jugador,
  type Orden,
  type PerfilJuego,
  type Valores,
} from "./logica";
import { conRespuesta, crearTurnos, leerRespuesta, mostrarEstado, type Consulta, type Llamada } from "./faceit";
import { CreditoLeetify } from "./credito-leetify";
import { crearRegistroFaceit, rangosConConsultas } from "./premier";
import { CajaFaceit, CajaPremier, RangoPremier, llamarFuncion, useCerca } from "./rangos";
import { LIENZO_NAVEGADOR, prepararAvatar, prepararBanner } from "./imagenes";
import { Avatar, BUCKET_FOTOS, TarjetaJugador, urlFoto } from "./tarjeta";
import "../perfil/perfil.css";
import "./juegos.css";

interface Rango {
  usuario_id: string;
  nickname: string;
  nivel: number;
  elo: number;
  cuenta: string;
  actualizado: string;
}
interface Recomendada {
  juego: string;
  config: Valores;
  parche: string | null;
  notas: string | null;
  actualizado: string;
}

export function rangoValido(r: unknown): r is Rango {
  if (typeof r !== "object" || r === null) return false;
  const x = r as Record<string, unknown>;
  return (
    typeof x.nickname === "string" && x.nickname.trim() !== "" &&
    typeof x.cuenta === "string" && x.cuenta !== "" &&
    Number.isInteger(x.nivel) && (x.nivel as number) >= 1 && (x.nivel as number) <= 10 &&
    Number.isInteger(x.elo) && (x.elo as number) >= 0
  );
}

interface Datos {
  perfiles: PerfilJuego[];
  jugadores: Map<string, Jugador>;
  rangos: Map<string, Rango>;
  recomendadas: Map<string, Recomendada>;
}

// Step 2 of the page: the four reads; failures reported together.
async function cargarTodo(): Promise<{ datos: Datos; error: string | null }> {
  const [rec, per, jug, ran] = await Promise.all([
    backend.from("configs_recomendadas").select("juego,config,parche,notas,actualizado"),
    backend.from("perfiles_juego").select("id,usuario_id,usuario,juego,config,equipo,pc,actualizado").order("actualizado", { ascending: false }).limit(2000),
    backend.from("jugadores").select("usuario_id,nombre,pais,equipo,bio,redes,foto,banner").limit(5000),
    backend.from("rangos_faceit").select("usuario_id,nickname,nivel,elo,cuenta,actualizado").limit(5000),
  ]);
  const errores: string[] = [];
  if (per.error) errores.push(`Perfiles: ${per.error.message}`);
  if (jug.error) errores.push(`Jugadores: ${jug.error.message}`);
  if (ran.error) errores.push(`Rangos FACEIT: ${ran.error.message}`);
  const rangos = new Map<string, Rango>();
  for (const r of (ran.data ?? []) as unknown[]) {
    if (!rangoValido(r)) continue;
    const previo = rangos.get(r.usuario_id);
    if (!previo || r.actualizado > previo.actualizado) rangos.set(r.usuario_id, r);
  }
  return {
    datos: {
      perfiles: ((per.data ?? []) as PerfilJuego[]).filter((p) => juegoPorId(p.juego)),
      jugadores: new Map(((jug.data ?? []) as Jugador[]).map((j) => [j.usuario_id ?? "", j])),
      rangos,
      recomendadas: new Map(((rec.data ?? []) as Recomendada[]).map((r) => [r.juego, r])),
    },
    error: errores.length ? errores.join(" · ") : null,
  };
}

// One call of the hosted function `faceit` for a user's stored account.
const llamarFaceit = (usuarioId: string): Promise<Llamada> => llamarFuncion("faceit", { usuario_id: usuarioId });

const valorTexto = (v: unknown) => (v === null || v === undefined || v === "" ? "—" : String(v));
const fechaCorta = (t: string) => new Date(t).toLocaleDateString("es-AR", { day: "numeric", month: "short" });
const miDpiGuardado = () => {
  const v = leerJson<unknown>("mi-dpi", 800);
  return typeof v === "number" && v >= 100 ? v : 800;
};

function BotonCopiar(props: { texto: string; etiqueta: string }) {
  const [hecho, setHecho] = useState(false);
  return (
    <button
      type="button"
      className="boton-icono"
      aria-label={props.etiqueta}
      onClick={() => {
        void navigator.clipboard?.writeText(props.texto).then(() => {
          setHecho(true);
          setTimeout(() => setHecho(false), 1500);
        }, () => {});
      }}
    >
      {hecho ? <Check size={14} /> : <Copy size={14} />}
    </button>
  );
}

function RangoFaceit(props: { rango: Rango | null }) {
  if (!props.rango) return null;
  const r = props.rango;
  return (
    <span className={`faceit nivel-${r.nivel}`} title={`FACEIT nivel ${r.nivel} · ${r.elo} ELO`}>
      <strong>{r.nivel}</strong> FACEIT <small>{`${r.elo} ELO`}</small>
    </span>
  );
}

export function PerfilesJuego() {
  const { sesion } = useCuenta();
  const yo = sesion?.user.id ?? null;
  const [juegoId, setJuegoId] = useState(() => {
    const v = leerJson<unknown>("perfiles-juego", "valorant");
    return typeof v === "string" && juegoPorId(v) ? v : "valorant";
  });
  const juego = juegoPorId(juegoId)!;
  const [datos, setDatos] = useState<Datos | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busqueda, setBusqueda] = useState("");
  const [orden, setOrden] = useState<Orden>("nuevos");
  const [vista, setVista] = useState<{ tipo: "lista" } | { tipo: "perfil"; id: string } | { tipo: "editor" } | { tipo: "recomendada" }>({ tipo: "lista" });
  const [admin, setAdmin] = useState(false);
  const [miDpi, setMiDpi] = useState(miDpiGuardado);
  const [vistas, setVistas] = useState<Record<string, string>>(() => {
    const v = leerJson<unknown>("recomendadas-vistas", {});
    return typeof v === "object" && v !== null && !Array.isArray(v) ? (v as Record<string, string>) : {};
  });

  // A FACEIT lookup that runs while the page loads knows better than the
  // rank row that load reads: that row is ignored.
  const registroFaceit = useRef(crearRegistroFaceit());
  const cargar = useCallback(async () => {
    const desde = registroFaceit.current.marca();
    const r = await cargarTodo();
    const ignorar = registroFaceit.current.durante(desde);
    setDatos((previos) => ({ ...r.datos, rangos: rangosConConsultas(r.datos.rangos, previos?.rangos, ignorar) }));
    setError(r.error);
  }, []);

  // FACEIT refresh of a user: only the newest request per user counts.
  const turnosFaceit = useRef(crearTurnos());
  const [consultasFaceit, setConsultasFaceit] = useState<Map<string, Consulta>>(new Map());
  const refrescarFaceit = useCallback(async (usuarioId: string, clave: string) => {
    if (!clave) return;
    const vigente = turnosFaceit.current.tomar(usuarioId);
    registroFaceit.current.empezar(usuarioId);
    let l: Llamada;
    try {
      l = await llamarFaceit(usuarioId);
    } finally {
      registroFaceit.current.terminar(usuarioId);
    }
    const c = leerRespuesta(l, clave, false);
    if (!vigente()) return;
    setConsultasFaceit((m) => new Map(m).set(usuarioId, c));
    if (c.ok) setDatos((d) => (d ? { ...d, rangos: conRespuesta(d.rangos, usuarioId, c.respuesta) as Map<string, Rango> } : d));
  }, []);
  const abiertoId = vista.tipo === "perfil" ? vista.id : null;
  useEffect(() => {
    if (!abiertoId || !datos) return;
    const p = datos.perfiles.find((x) => x.id === abiertoId);
    if (p?.juego !== "cs2") return;
    void refrescarFaceit(p.usuario_id, claveCuenta(datos.jugadores.get(p.usuario_id)?.redes));
    // Once per opened profile.
  }, [abiertoId, refrescarFaceit]);

  useEffect(() => {
    void cargar();
    void backend.rpc("es_admin").then(({ data }) => setAdmin(data === true));
  }, [cargar]);

  const elegirJuego = (id: string) => {
    setJuegoId(id);
    setVista({ tipo: "lista" });
    setBusqueda("");
    escribirJson("perfiles-juego", id);
  };

  const delJuego = useMemo(() => (datos?.perfiles ?? []).filter((p) => p.juego === juegoId), [datos, juegoId]);
  const mio = delJuego.find((p) => p.usuario_id === yo) ?? null;
  const recomendada = datos?.recomendadas.get(juegoId) ?? null;
  const nueva = recomendada !== null && (vistas[juegoId] ?? "") < recomendada.actualizado;
  const rangoDe = (p: PerfilJuego) => {
    if (p.juego !== "cs2" || !datos) return null;
    const r = datos.rangos.get(p.usuario_id);
    const clave = claveCuenta(datos.jugadores.get(p.usuario_id)?.redes);
    return r && clave && r.cuenta.toLowerCase() === clave ? r : null;
  };

  // An administrator takes another user's photo off the card, then its file.
  const sacarFoto = async (usuarioId: string) => {
    const { data, error: e } = await backend.rpc("quitar_foto_jugador", { p_usuario_id: usuarioId });
    if (e) return setError(e.message);
    if (typeof data === "string" && data) await backend.storage.from(BUCKET_FOTOS).remove([data]).then(() => {}, () => {});
    await cargar();
  };

  const borrar = async (p: PerfilJuego) => {
    const { error: e } = await backend.from("perfiles_juego").delete().eq("id", p.id);
    if (e) return setError(e.message);
    setVista({ tipo: "lista" });
    await cargar();
  };

  const estadoFaceit = (usuarioId: string | null) => {
    if (juegoId !== "cs2" || !usuarioId || !datos) return null;
    const c = consultasFaceit.get(usuarioId) ?? null;
    if (!mostrarEstado(c)) return null;
    const clave = claveCuenta(datos.jugadores.get(usuarioId)?.redes);
    return (
      <div className="mensaje aviso" role="status">
        <span>{c!.ok ? c!.respuesta.mensaje : c!.error}</span>
        {c!.ok && c!.respuesta.desactualizado && <span> Mostrando el último rango guardado; todavía no se pudo actualizar.</span>}{" "}
        <button type="button" className="enlace" onClick={() => void refrescarFaceit(usuarioId, clave)}>Reintentar FACEIT</button>
      </div>
    );
  };

  const selector = (
    <div className="juegos-selector" role="tablist" aria-label="Juego">
      {JUEGOS.map((j) => {
        const n = datos ? datos.perfiles.filter((p) => p.juego === j.id).length : null;
        return (
          <button key={j.id} type="button" role="tab" aria-selected={j.id === juegoId} style={{ "--acento-juego": j.color } as React.CSSProperties} onClick={() => elegirJuego(j.id)}>
            <span className="juego-inicial">{j.nombre[0]}</span>
            <span>
              <strong>{j.nombre}</strong>
              <small>{j.bajada}</small>
              <small>{n === null ? "…" : `${n} ${n === 1 ? "perfil" : "perfiles"}`}</small>
            </span>
          </button>
        );
      })}
    </div>
  );

  if (vista.tipo === "editor") {
    return (
      <div className="pagina juegos" style={{ "--acento-juego": juego.color } as React.CSSProperties}>
        {selector}
        <Editor
          juego={juego}
          mio={mio}
          jugador={yo ? (datos?.jugadores.get(yo) ?? null) : null}
          yo={yo}
          alCancelar={() => setVista({ tipo: "lista" })}
          alBorrar={mio ? () => void borrar(mio) : undefined}
          alGuardar={async (redes) => {
            await cargar();
            setVista({ tipo: "lista" });
            if (juego.id === "cs2" && yo) void refrescarFaceit(yo, claveCuenta(redes));
          }}
        />
      </div>
    );
  }

  if (vista.tipo === "perfil") {
    const p = delJuego.find((x) => x.id === vista.id);
    if (p) {
      const propio = p.usuario_id === yo;
      const e = edpi(juego, p.config);
      const convertida = sensConMiDpi(juego, p.config, miDpi);
      const equipo = PERIFERICOS.filter((c) => valorTexto(p.equipo?.[c.id]) !== "—");
      return (
        <div className="pagina juegos" style={{ "--acento-juego": juego.color } as React.CSSProperties}>
          {selector}
          <div className="juegos-acciones">
            <button type="button" className="boton" onClick={() => setVista({ tipo: "lista" })}>
              <ArrowLeft size={14} /> Volver
            </button>
            {propio && (
              <button type="button" className="boton" onClick={() => setVista({ tipo: "editor" })}>
                <Pencil size={14} /> Editar
              </button>
            )}
            {(propio || admin) && (
              <button type="button" className="boton peligro" title={propio ? "Borrar mi perfil" : "Borrar (admin)"} onClick={() => void borrar(p)}>
                <Trash2 size={14} /> Borrar
              </button>
            )}
          </div>
          {error && <p className="mensaje error" role="alert">{error}</p>}
          {estadoFaceit(p.usuario_id)}
          <TarjetaJugador usuario={p.usuario} jugador={datos?.jugadores.get(p.usuario_id) ?? null} esMio={propio} detalle={`${juego.nombre} · ${new Date(p.actualizado).toLocaleDateString("es-AR")}`}
            alMensaje={setError}
            sacarFoto={admin ? () => void sacarFoto(p.usuario_id) : undefined}
          />
          <div className="juegos-figuras">
            {[["DPI", p.config.dpi], ["Sensibilidad", p.config[juego.sens]], ["eDPI", e], ["Resolución", p.config.resolucion], ["Polling rate", p.config.hz]].map(([t, v]) => (
              <div key={String(t)} className="tarjeta horas-tile">
                <strong>{valorTexto(v)}</strong>
                <span>{t}</span>
              </div>
            ))}
            <RangoFaceit rango={rangoDe(p)} />
            {juego.id === "cs2" && <RangoPremier usuarioId={p.usuario_id} redes={datos?.jugadores.get(p.usuario_id)?.redes} manual={p.config.premier} grande alMensaje={setError} />}
          </div>
          <div className="juegos-detalle">
            <div className="juegos-secciones">
              {juego.secciones.filter((s) => !s.rango).map((s, i) => (
                <section key={s.titulo} className="tarjeta">
                  <h3>{s.titulo}</h3>
                  <dl className="juegos-campos">
                    {s.campos.map((c) => (
                      <div key={c.id}>
                        <dt>{c.nombre}</dt>
                        <dd>
                          {c.tipo === "texto" && c.copiar && p.config[c.id] ? (
                            <span className="juegos-codigo">
                              <code>{String(p.config[c.id])}</code>
                              <BotonCopiar texto={String(p.config[c.id])} etiqueta={`Copiar ${c.nombre}`} />
                            </span>
                          ) : (
                            valorTexto(p.config[c.id])
                          )}
                        </dd>
                      </div>
                    ))}
                    {i === 0 && (
                      <div>
                        <dt>eDPI</dt>
                        <dd>{valorTexto(e)}</dd>
                      </div>
                    )}
                  </dl>
                  {juego.id === "cs2" && s.titulo === "Mira" && <VistaMira codigo={String(p.config.mira ?? "")} />}
                </section>
              ))}
            </div>
            <aside className="juegos-lado">
              <section className="tarjeta">
                <h3>Su sensibilidad con tu mouse</h3>
                <p className="suave">Con tu DPI, esta es la sensibilidad que se siente igual que la suya.</p>
                <label>
                  Tu DPI
                  <input
                    type="number"
                    min={100}
                    step={50}
                    value={miDpi}
                    onChange={(ev) => {
                      const n = Number(ev.target.value);
                      setMiDpi(n);
                      if (n >= 100) escribirJson("mi-dpi", n);
                    }}
                  />
                </label>
                <div className="juegos-codigo">
                  <span>Sensibilidad</span>
                  <strong>{convertida === null ? "—" : convertida.toLocaleString("es-AR", { maximumFractionDigits: 3 })}</strong>
                  {convertida !== null && <BotonCopiar texto={String(convertida)} etiqueta="Copiar sensibilidad" />}
                </div>
              </section>
              <section className="tarjeta">
                <h3>Periféricos</h3>
                {equipo.length === 0 ? <p className="suave">No cargó periféricos.</p> : (
                  <dl className="juegos-campos">{equipo.map((c) => <div key={c.id}><dt>{c.nombre}</dt><dd>{valorTexto(p.equipo[c.id])}</dd></div>)}</dl>
                )}
              </section>
              <section className="tarjeta">
                <h3>PC</h3>
                <dl className="juegos-campos">
                  <div><dt>Placa de video</dt><dd>{valorTexto(p.pc?.gpu)}</dd></div>
                  <div><dt>Procesador</dt><dd>{valorTexto(p.pc?.cpu)}</dd></div>
                  <div><dt>RAM</dt><dd>{valorTexto(p.pc?.ram)}</dd></div>
                </dl>
              </section>
            </aside>
          </div>
          {juego.id === "cs2" && <CreditoLeetify />}
        </div>
      );
    }
  }

  if (vista.tipo === "recomendada") {
    return (
      <div className="pagina juegos" style={{ "--acento-juego": juego.color } as React.CSSProperties}>
        {selector}
        <VistaRecomendada juego={juego} recomendada={recomendada} mio={mio} miDpi={miDpi} admin={admin} alVolver={() => setVista({ tipo: "lista" })} alGuardar={() => void cargar()} />
      </div>
    );
  }

  const c = cifras(juego, delJuego);
  const lista = filtrarYOrdenar(juego, delJuego, busqueda, orden);
  return (
    <div className="pagina juegos" style={{ "--acento-juego": juego.color } as React.CSSProperties}>
      {selector}
      <div className="juegos-cuerpo">
        <aside className="juegos-lado">
          <section className="tarjeta">
            <h3>{`${juego.nombre} en números`}</h3>
            <dl className="juegos-campos">
              <div><dt>Perfiles</dt><dd>{datos ? c.perfiles : "…"}</dd></div>
              <div><dt>eDPI promedio</dt><dd>{valorTexto(c.edpi)}</dd></div>
              <div><dt>DPI más usado</dt><dd>{valorTexto(c.dpi)}</dd></div>
              <div><dt>Resolución más usada</dt><dd>{valorTexto(c.resolucion)}</dd></div>
            </dl>
          </section>
          <button type="button" className="boton juegos-accion" disabled={!datos} onClick={() => setVista({ tipo: "editor" })}>
            <strong>{mio ? "Editar mi perfil" : "Subir mi perfil"}</strong>
            <small>{mio ? `Tu configuración de ${juego.nombre} ya está publicada` : "Tu sensibilidad, mira, video y periféricos"}</small>
          </button>
          <button
            type="button"
            className="boton juegos-accion"
            onClick={() => {
              if (recomendada) {
                const v = { ...vistas, [juegoId]: recomendada.actualizado };
                setVistas(v);
                escribirJson("recomendadas-vistas", v);
              }
              setVista({ tipo: "recomendada" });
            }}
          >
            <strong>
              Config recomendada {nueva && <span className="chip">Nueva</span>}
            </strong>
            <small>
              {recomendada
                ? `${recomendada.parche ? `Parche ${recomendada.parche} · ` : ""}actualizada ${fechaCorta(recomendada.actualizado)}`
                : admin
                  ? "Todavía no la cargaste"
                  : "Todavía no está cargada para este juego"}
            </small>
          </button>
          {error && <p className="mensaje error" role="alert">{error}</p>}
          {estadoFaceit(yo)}
          <p className="suave">Tocá un perfil para ver su configuración completa, copiar la mira y pasar su sensibilidad a tu DPI.</p>
        </aside>
        <main className="juegos-principal">
          <div className="juegos-filtros">
            <input type="search" aria-label="Buscar perfiles" placeholder="Buscar usuario, mouse, placa…" value={busqueda} onChange={(e) => setBusqueda(e.target.value)} />
            <div className="horas-pestanas" role="tablist" aria-label="Orden">
              {([["nuevos", "Nuevos"], ["edpiBajo", "eDPI bajo"], ["edpiAlto", "eDPI alto"]] as const).map(([id, t]) => (
                <button key={id} type="button" role="tab" aria-selected={orden === id} onClick={() => setOrden(id)}>{t}</button>
              ))}
            </div>
          </div>
          {!datos ? (
            <div className="juegos-tarjetas">{[0, 1, 2].map((i) => <div key={i} className="tarjeta cargando" aria-hidden="true" />)}</div>
          ) : delJuego.length === 0 ? (
            <div className="vacio">
              <h3>{`Todavía no hay perfiles de ${juego.nombre}`}</h3>
              <p>Subí tu sensibilidad, tu mira y tu configuración de video. Los demás la pueden copiar y adaptar a su mouse.</p>
              <button type="button" className="boton" onClick={() => setVista({ tipo: "editor" })}>Ser el primero en subirlo</button>
            </div>
          ) : lista.length === 0 ? (
            <div className="vacio">
              <h3>Sin resultados</h3>
              <p>{`No hay perfiles que coincidan con «${busqueda}».`}</p>
            </div>
          ) : (
            <div className="juegos-tarjetas">
              {lista.map((p) => (
                <TarjetaPerfil key={p.id} juego={juego} perfil={p} jugador={datos.jugadores.get(p.usuario_id)} esMio={p.usuario_id === yo} rango={rangoDe(p)} alAbrir={() => setVista({ tipo: "perfil", id: p.id })} alMensaje={setError} />
              ))}
            </div>
          )}
        </main>
      </div>
    </div>
  );
}

// A profile in the list; for CS2 its Premier rank is looked up only once the
// card comes near the visible area.
function TarjetaPerfil(props: { juego: Juego; perfil: PerfilJuego; jugador: Jugador | undefined; esMio: boolean; rango: Rango | null; alAbrir: () => void; alMensaje: (t: string) => void }) {
  const { juego, perfil: p, jugador: j } = props;
  const [ref, cerca] = useCerca<HTMLButtonElement>();
  const e = edpi(juego, p.config);
  const pie = [[j?.equipo, nombrePais(j?.pais)].filter(Boolean).join(" · "), p.equipo?.mouse, p.pc?.gpu].filter(Boolean).join(" · ");
  return (
    <button ref={ref} type="button" className="tarjeta juegos-perfil" aria-label={`Perfil de @${p.usuario ?? "anónimo"}`} onClick={props.alAbrir}>
      <div className="juegos-perfil-cabeza">
        <Avatar foto={urlFoto(j?.foto)} nombre={p.usuario} tamano={36} />
        <strong>@{p.usuario ?? "anónimo"}</strong>
        {props.esMio && <span className="chip">Vos</span>}
        <span className="juegos-edpi"><strong>{valorTexto(e)}</strong> eDPI</span>
      </div>
      <div className="juegos-rangos">
        <RangoFaceit rango={props.rango} />
        {juego.id === "cs2" && <RangoPremier usuarioId={p.usuario_id} redes={j?.redes} manual={p.config.premier} grande={false} activo={cerca} alMensaje={props.alMensaje} />}
      </div>
      <dl className="juegos-campos cuatro">
        <div><dt>DPI</dt><dd>{valorTexto(p.config.dpi)}</dd></div>
        <div><dt>Sens</dt><dd>{p.config[juego.sens] === undefined ? "—" : `${p.config[juego.sens]}${juego.porcentaje ? "%" : ""}`}</dd></div>
        <div><dt>Resolución</dt><dd>{valorTexto(p.config.resolucion)}</dd></div>
        <div><dt>Polling</dt><dd>{valorTexto(p.config.hz)}</dd></div>
      </dl>
      {pie && <small className="suave">{pie}</small>}
    </button>
  );
}

function EditorRecomendada(props: { juego: Juego; recomendada: Recomendada | null; alCancelar: () => void; alGuardar: (r: Recomendada) => void }) {
  const { juego } = props;
  const [parche, setParche] = useState(props.recomendada?.parche ?? "");
  const [notas, setNotas] = useState(props.recomendada?.notas ?? "");
  const [config, setConfig] = useState<Valores>(() => ({ ...(props.recomendada?.config ?? {}) }));
  const [error, setError] = useState<string | null>(null);
  const [guardando, setGuardando] = useState(false);
  const campos = juego.secciones.filter((s) => !s.rango).flatMap((s) => s.campos);
  const publicar = async () => {
    const v = validarCampos(campos, config, 200);
    if (v.error) return setError(v.error);
    if (Object.keys(v.valores).length === 0) return setError("Cargá al menos un valor.");
    setGuardando(true);
    const { data, error: e } = await backend
      .from("configs_recomendadas")
      .upsert({ juego: juego.id, config: v.valores, parche: parche.trim().slice(0, 60) || null, notas: notas.trim().slice(0, 1500) || null }, { onConflict: "juego" })
      .select("juego,config,parche,notas,actualizado")
      .single<Recomendada>();
    setGuardando(false);
    if (e || !data) return setError(e?.message ?? "No se pudo guardar la recomendada.");
    props.alGuardar(data);
  };
  return (
    <section className="tarjeta juegos-editor" aria-label={`Config recomendada de ${juego.nombre}`}>
      <div className="juegos-acciones">
        <h2>{`Config recomendada de ${juego.nombre}`}</h2>
        <button type="button" className="boton" onClick={props.alCancelar}>Cancelar</button>
      </div>
      <div className="juegos-formulario">
        <label className="juegos-campo-editor">
          <span>Parche o temporada</span>
          <input maxLength={60} placeholder="Ej.: 1.40.2 o Temporada 3" value={parche} onChange={(e) => setParche(e.target.value)} />
        </label>
        <label className="juegos-campo-editor ancho">
          <span>Qué cambió (se ve arriba de la config)</span>
          <textarea maxLength={1500} rows={3} placeholder="Ej.: con el parche nuevo conviene apagar Reflex Boost porque…" value={notas} onChange={(e) => setNotas(e.target.value)} />
        </label>
        {campos.map((c) => (
          <label key={c.id} className="juegos-campo-editor">
            <span>{c.nombre}</span>
            {c.tipo === "eleccion" ? (
              <select value={String(config[c.id] ?? "")} onChange={(e) => setConfig({ ...config, [c.id]: e.target.value })}>
                <option value="">Sin recomendar</option>
                {c.opciones.map((o) => <option key={o} value={o}>{o}</option>)}
              </select>
            ) : (
              <input
                type={c.tipo === "numero" ? "number" : "text"}
                maxLength={c.tipo === "texto" ? 200 : undefined}
                placeholder={"ejemplo" in c && c.ejemplo ? c.ejemplo : "Sin recomendar"}
                value={String(config[c.id] ?? "")}
                onChange={(e) => setConfig({ ...config, [c.id]: e.target.value })}
              />
            )}
          </label>
        ))}
      </div>
      {error && <p className="mensaje error" role="alert">{error}</p>}
      <div className="juegos-acciones">
        <button type="button" className="boton primario" disabled={guardando} onClick={() => void publicar()}>{guardando ? "Guardando…" : "Publicar recomendada"}</button>
      </div>
    </section>
  );
}

function VistaRecomendada(props: { juego: Juego; recomendada: Recomendada | null; mio: PerfilJuego | null; miDpi: number; admin: boolean; alVolver: () => void; alGuardar: () => void }) {
  const [editando, setEditando] = useState(false);
  const [guardada, setGuardada] = useState<Recomendada | null>(null);
  const { juego, mio } = props;
  const r = guardada ?? props.recomendada;
  if (editando) {
    return (
      <EditorRecomendada
        juego={juego}
        recomendada={r}
        alCancelar={() => setEditando(false)}
        alGuardar={(nueva) => {
          setGuardada(nueva);
          setEditando(false);
          props.alGuardar();
        }}
      />
    );
  }
  const secciones = juego.secciones.filter((s) => !s.rango).map((s) => ({ ...s, campos: s.campos.filter((c) => r && r.config[c.id] !== undefined && r.config[c.id] !== "") })).filter((s) => s.campos.length > 0);
  const distintos = r && mio ? camposDeJuego(juego).filter((c) => r.config[c.id] !== undefined && mio.config[c.id] !== undefined && String(r.config[c.id]) !== String(mio.config[c.id])) : [];
  const convertida = r ? sensConMiDpi(juego, r.config, props.miDpi) : null;
  return (
    <>
      <div className="juegos-acciones">
        <button type="button" className="boton" onClick={props.alVolver}><ArrowLeft size={14} /> Volver</button>
        {props.admin && <button type="button" className="boton" onClick={() => setEditando(true)}>{r ? "Actualizar" : "Cargar"}</button>}
      </div>
      <section className="tarjeta">
        <h2>{`Config recomendada de ${juego.nombre}`}</h2>
        <p className="suave">
          {r ? `${r.parche ? `Parche ${r.parche} · ` : ""}actualizada el ${new Date(r.actualizado).toLocaleDateString("es-AR")}` : "Todavía no está cargada. Apenas salga, aparece acá."}
        </p>
        {r && mio && (
          <p>
            {distintos.length === 0 ? "Tu perfil ya está como la recomendada." : distintos.length === 1 ? "Tu perfil tiene 1 cosa distinta: están marcadas abajo." : `Tu perfil tiene ${distintos.length} cosas distintas: están marcadas abajo.`}
          </p>
        )}
        {r && !mio && <p className="suave">{`Subí tu perfil de ${juego.nombre} y te marcamos qué tenés distinto a la recomendada.`}</p>}
      </section>
      {r?.notas && (
        <section className="tarjeta">
          <h3>Qué cambió</h3>
          <p>{r.notas}</p>
        </section>
      )}
      {r && (
        <div className="juegos-detalle">
          <div className="juegos-secciones">
            {secciones.map((s) => (
              <section key={s.titulo} className="tarjeta">
                <h3>{s.titulo}</h3>
                <dl className="juegos-campos">
                  {s.campos.map((c) => {
                    const distinto = distintos.includes(c);
                    return (
                      <div key={c.id} className={distinto ? "distinto" : undefined}>
                        <dt>{c.nombre}</dt>
                        <dd>
                          {valorTexto(r.config[c.id])}
                          {distinto && <small>{c.tipo === "texto" && c.copiar ? " La tuya es otra" : ` Vos: ${valorTexto(mio?.config[c.id])}`}</small>}
                        </dd>
                      </div>
                    );
                  })}
                </dl>
              </section>
            ))}
          </div>
          <aside className="juegos-lado">
            <section className="tarjeta">
              <h3>La sensibilidad con tu mouse</h3>
              <p className="suave">Con tu DPI, esta es la sensibilidad que se siente igual que la recomendada.</p>
              <strong>{convertida === null ? "—" : convertida.toLocaleString("es-AR", { maximumFractionDigits: 3 })}</strong>
            </section>
          </aside>
        </div>
      )}
    </>
  );
}

function CampoEditor(props: { campo: Campo; valor: unknown; obligatorio?: boolean; alCambiar: (v: string) => void }) {
  const c = props.campo;
  const v = props.valor === undefined || props.valor === null ? "" : String(props.valor);
  return (
    <label className="juegos-campo-editor">
      <span>
        {c.nombre} {props.obligatorio && <small className="chip">obligatorio</small>}
      </span>
      {c.tipo === "eleccion" ? (
        <select value={v} onChange={(e) => props.alCambiar(e.target.value)}>
          <option value="">No sé / no quiero ponerlo</option>
          {c.opciones.map((o) => <option key={o} value={o}>{o}</option>)}
        </select>
      ) : (
        <input
          type={c.tipo === "numero" ? "number" : "text"}
          step={c.tipo === "numero" ? c.paso : undefined}
          min={c.tipo === "numero" ? c.min : undefined}
          max={c.tipo === "numero" ? c.max : undefined}
          maxLength={c.tipo === "texto" ? (c.copiar ? 200 : 60) : undefined}
          placeholder={"ejemplo" in c ? c.ejemplo : undefined}
          value={v}
          onChange={(e) => props.alCambiar(e.target.value)}
        />
      )}
      {c.ayuda && <small className="suave">{c.ayuda}</small>}
    </label>
  );
}

type Paso = { titulo: string; texto: string; tipo: "vos" } | { titulo: string; texto: string; tipo: "seccion"; seccion: Seccion } | { titulo: string; texto: string; tipo: "equipo" | "redes" | "revisar" };

function Editor(props: { juego: Juego; mio: PerfilJuego | null; jugador: Jugador | null; yo: string | null; alCancelar: () => void; alBorrar?: () => void; alGuardar: (redes: Record<string, string>) => Promise<void> }) {
  const { juego } = props;
  const [config, setConfig] = useState<Valores>(() => ({ ...(props.mio?.config ?? {}) }));
  const [equipo, setEquipo] = useState<Valores>(() => ({ ...(props.mio?.equipo ?? {}) }));
  const [tarjeta, setTarjeta] = useState(() => ({
    nombre: props.jugador?.nombre ?? "",
    pais: props.jugador?.pais ?? "",
    equipo: props.jugador?.equipo ?? "",
    bio: props.jugador?.bio ?? "",
    redes: { ...(props.jugador?.redes ?? {}) } as Record<string, string>,
  }));
  const [steamEncontrada, setSteamEncontrada] = useState(false);
  // The pictures: the stored path, a new file chosen (not uploaded until saving), or none.
  const [foto, setFoto] = useState<{ ruta: string | null; nueva: Blob | null }>(() => ({ ruta: props.jugador?.foto ?? null, nueva: null }));
  const [banner, setBanner] = useState<{ ruta: string | null; nueva: Blob | null }>(() => ({ ruta: props.jugador?.banner ?? null, nueva: null }));
  const [preparando, setPreparando] = useState(false);
  const eleccionFoto = useRef(0);
  const eleccionBanner = useRef(0);
  const vistaFoto = useMemo(() => (foto.nueva ? URL.createObjectURL(foto.nueva) : urlFoto(foto.ruta)), [foto]);
  const vistaBanner = useMemo(() => (banner.nueva ? URL.createObjectURL(banner.nueva) : urlFoto(banner.ruta)), [banner]);
  const [pc, setPc] = useState<{ gpu: string; cpu: string; ram: string } | null>(() => pcDeDatos(leerJson<unknown>("datos-pc", null)));
  const [paso, setPaso] = useState(0);
  const [error, setError] = useState<string | null>(null);
  const [guardando, setGuardando] = useState(false);

  useEffect(() => {
    let vivo = true;
    comandos.datosPc().then((d) => vivo && setPc(pcDeDatos(d) ?? { gpu: "", cpu: "", ram: "" }), () => vivo && setPc((p) => p ?? { gpu: "", cpu: "", ram: "" }));
    if (juego.id === "cs2" && !props.jugador?.redes?.steam) {
      comandos.steamCuenta().then((s) => {
        if (!vivo || !s) return;
        setTarjeta((t) => (t.redes.steam ? t : { ...t, redes: { ...t.redes, steam: s } }));
        setSteamEncontrada(true);
      }, () => {});
    }
    return () => {
      vivo = false;
    };
  }, [juego.id, props.jugador]);

  const redesEditables = REDES.filter((r) => (juego.id === "cs2" ? r.id !== "steam" && r.id !== "faceit" : r.id !== "faceit"));
  const pasos: Paso[] = [
    { tipo: "vos", titulo: "Sobre vos", texto: "Así te ven los demás arriba de tu perfil. Todo es opcional: si querés, seguí sin completar nada." },
    ...juego.secciones.map((s) => ({ tipo: "seccion" as const, titulo: s.titulo, texto: s.donde, seccion: s })),
    { tipo: "equipo", titulo: "Tus periféricos", texto: "Qué mouse, teclado y monitor usás. Es opcional." },
    { tipo: "redes", titulo: "Tus redes", texto: "Para que te puedan seguir. Pegá el link de tu perfil o escribí solo el usuario. Es opcional." },
    { tipo: "revisar", titulo: "Revisá y publicá", texto: "Así queda tu perfil. Tocá cualquier parte para cambiarla." },
  ];
  const actual = pasos[paso];
  const ultimo = paso === pasos.length - 1;

  const lleno = (p: Paso): string[] => {
    const de = (campos: readonly Campo[], valores: Valores) => campos.filter((c) => String(valores[c.id] ?? "").trim() !== "").map((c) => `${c.nombre}: ${valores[c.id]}`);
    if (p.tipo === "vos") return [foto.ruta || foto.nueva ? "Foto" : "", banner.ruta || banner.nueva ? "Banner" : "", tarjeta.nombre, nombrePais(tarjeta.pais), tarjeta.equipo, tarjeta.bio ? "Bio" : ""].filter(Boolean);
    if (p.tipo === "seccion") {
      const r = de(p.seccion.campos, config);
      if (p.seccion.rango) {
        if (tarjeta.redes.steam) r.push(`Steam: ${tarjeta.redes.steam}`);
        if (tarjeta.redes.faceit) r.push(`FACEIT: ${tarjeta.redes.faceit}`);
      }
      return r;
    }
    if (p.tipo === "equipo") return de(PERIFERICOS, equipo);
    if (p.tipo === "redes") return redesEditables.filter((r) => tarjeta.redes[r.id]).map((r) => `${r.nombre}: ${tarjeta.redes[r.id]}`);
    return [];
  };

  const validarPaso = (p: Paso): string | null => {
    if (p.tipo === "seccion") {
      const r = validarPerfil(juego, { dpi: 800, [juego.sens]: 1, ...config }, {});
      if (r.error && r.error !== "Cargá al menos el DPI y la sensibilidad.") return r.error;
      for (const id of ["dpi", juego.sens]) {
        const campo = p.seccion.campos.find((c) => c.id === id);
        if (campo && String(config[id] ?? "").trim() === "") return `Completá ${campo.nombre}: es lo único obligatorio.`;
      }
      if (p.seccion.rango) {
        for (const red of ["steam", "faceit"]) {
          const h = leerUsuarioRed(red, tarjeta.redes[red] ?? "");
          if ("error" in h) return h.error;
        }
      }
    }
    if (p.tipo === "equipo") return validarPerfil(juego, { dpi: 800, [juego.sens]: 1 }, equipo).error;
    if (p.tipo === "redes") {
      for (const r of redesEditables) {
        const h = leerUsuarioRed(r.id, tarjeta.redes[r.id] ?? "");
        if ("error" in h) return h.error;
      }
    }
    return null;
  };

  const guardar = async () => {
    setError(null);
    const v = validarPerfil(juego, config, equipo);
    if (v.error) return setError(v.error);
    if (!props.yo) return setError("No hay sesión iniciada.");
    const redes: Record<string, string> = {};
    for (const r of REDES) {
      const h = leerUsuarioRed(r.id, tarjeta.redes[r.id] ?? "");
      if ("error" in h) return setError(h.error);
      if (h.handle) redes[r.id] = h.handle;
    }
    setGuardando(true);
    const fotos = backend.storage.from(BUCKET_FOTOS);
    const subidos: string[] = [];
    const deshacer = () => (subidos.length ? fotos.remove(subidos).then(() => {}, () => {}) : Promise.resolve());
    try {
      let rutaFoto = foto.ruta;
      let rutaBanner = banner.ruta;
      if (foto.nueva) {
        const ruta = `${props.yo}/${Date.now()}.webp`;
        const r = await fotos.upload(ruta, new Uint8Array(await foto.nueva.arrayBuffer()), { contentType: "image/webp" });
        if (r.error) return setError(`No se pudo subir la foto: ${r.error.message}`);
        subidos.push(ruta);
        rutaFoto = ruta;
      }
      if (banner.nueva) {
        const ruta = `${props.yo}/banner-${uuidAzar()}.webp`;
        const r = await fotos.upload(ruta, new Uint8Array(await banner.nueva.arrayBuffer()), { contentType: "image/webp" });
        if (r.error) {
          await deshacer();
          return setError(`No se pudo subir el banner: ${r.error.message}`);
        }
        subidos.push(ruta);
        rutaBanner = ruta;
      }
      const fila = {
        usuario_id: props.yo,
        nombre: tarjeta.nombre.trim().slice(0, 40) || null,
        pais: tarjeta.pais || null,
        equipo: tarjeta.equipo.trim().slice(0, 40) || null,
        bio: tarjeta.bio.trim().slice(0, 300) || null,
        redes,
        foto: rutaFoto,
        banner: rutaBanner,
      };
      const j = await backend.from("jugadores").upsert(fila, { onConflict: "usuario_id" });
      if (j.error) {
        await deshacer();
        return setError(j.error.message);
      }
      // The files this save replaced or took off go too.
      const viejos = [props.jugador?.foto, props.jugador?.banner].filter((x): x is string => typeof x === "string" && x !== rutaFoto && x !== rutaBanner);
      if (viejos.length) await fotos.remove(viejos).then(() => {}, () => {});
      const datosPc = pc ?? { gpu: "", cpu: "", ram: "" };
      const r = await backend.from("perfiles_juego").upsert({ juego: juego.id, config: v.config, equipo: v.equipo, pc: datosPc }, { onConflict: "usuario_id,juego" });
      if (r.error) return setError(r.error.message);
      await props.alGuardar(redes);
    } catch (e) {
      setError(textoDeFallo(e));
    } finally {
      setGuardando(false);
    }
  };

  const siguiente = () => {
    const e = validarPaso(actual);
    if (e) return setError(e);
    setError(null);
    setPaso(paso + 1);
  };
  const obligatorio = actual.tipo === "seccion" && actual.seccion.campos.some((c) => c.id === "dpi" || c.id === juego.sens);
  const cajas = (
    <div className="juegos-cajas ancho">
      <CajaFaceit yo={props.yo} redes={tarjeta.redes} />
      <CajaPremier yo={props.yo} redes={tarjeta.redes} alMensaje={setError} />
    </div>
  );

  return (
    <section className="tarjeta juegos-editor" aria-label={props.mio ? `Editar mi perfil de ${juego.nombre}` : `Subir mi perfil de ${juego.nombre}`}>
      <div className="juegos-acciones">
        <h2>{props.mio ? `Editar mi perfil de ${juego.nombre}` : `Subir mi perfil de ${juego.nombre}`}</h2>
        <button type="button" className="boton" onClick={props.alCancelar}>Cancelar</button>
        {props.alBorrar && <button type="button" className="boton peligro" onClick={props.alBorrar}>Borrar mi perfil</button>}
      </div>
      <div className="juegos-puntos">
        {pasos.map((p, i) => (
          <button key={p.titulo} type="button" aria-label={p.titulo} aria-current={i === paso ? "step" : undefined} disabled={i > paso} onClick={() => setPaso(i)} />
        ))}
      </div>
      <small className="suave">{`Paso ${paso + 1} de ${pasos.length}`}</small>
      <h3>{actual.titulo}</h3>
      <p className="suave">{actual.texto}</p>
      {actual.tipo === "vos" && (
        <div className="juegos-formulario">
          <div className="juegos-fotos ancho">
            <Avatar foto={vistaFoto} nombre={props.jugador?.nombre ?? "?"} tamano={64} clase="grande" />
            <label className="boton">
              {foto.ruta || foto.nueva ? "Cambiar foto" : "Subir foto"}
              <input
                type="file"
                hidden
                accept="image/png,image/jpeg,image/webp"
                onChange={async (e) => {
                  const a = e.target.files?.[0];
                  e.target.value = "";
                  if (!a) return;
                  const mia = ++eleccionFoto.current;
                  const r = await prepararAvatar(a, LIENZO_NAVEGADOR);
                  if (mia !== eleccionFoto.current) return;
                  if (r.ok) setFoto({ ruta: foto.ruta, nueva: r.blob });
                  else setError(r.error);
                }}
              />
            </label>
            {(foto.ruta || foto.nueva) && (
              <button type="button" className="boton" onClick={() => setFoto({ ruta: null, nueva: null })}>
                Sacar foto
              </button>
            )}
          </div>
          <div className="juegos-fotos ancho">
            <div className="juegos-banner-vista" style={vistaBanner ? { backgroundImage: `url("${vistaBanner}")` } : undefined}>
              <span>Banner de fondo · opcional</span>
              <small>Así se verá el texto sobre tu banner</small>
            </div>
            <label className="boton">
              {preparando ? "Preparando…" : banner.ruta || banner.nueva ? "Cambiar banner" : "Subir banner"}
              <input
                type="file"
                hidden
                accept="image/png,image/jpeg,image/webp"
                onChange={async (e) => {
                  const a = e.target.files?.[0];
                  e.target.value = "";
                  if (!a) return;
                  const mia = ++eleccionBanner.current;
                  setPreparando(true);
                  const r = await prepararBanner(a, LIENZO_NAVEGADOR);
                  if (mia !== eleccionBanner.current) return;
                  setPreparando(false);
                  if (r.ok) setBanner({ ruta: banner.ruta, nueva: r.blob });
                  else setError(r.error);
                }}
              />
            </label>
            {(banner.ruta || banner.nueva) && (
              <button type="button" className="boton" onClick={() => setBanner({ ruta: null, nueva: null })}>
                Quitar banner
              </button>
            )}
            <small className="suave">JPG, PNG o WebP de hasta 10 MB. Recorte central horizontal, con desenfoque y oscurecimiento automáticos. Se publica al guardar el perfil.</small>
          </div>
          <label className="juegos-campo-editor">
            <span>Nombre</span>
            <input maxLength={40} placeholder="Tu nombre o apodo" value={tarjeta.nombre} onChange={(e) => setTarjeta({ ...tarjeta, nombre: e.target.value })} />
          </label>
          <label className="juegos-campo-editor">
            <span>País</span>
            <select value={tarjeta.pais} onChange={(e) => setTarjeta({ ...tarjeta, pais: e.target.value })}>
              <option value="">—</option>
              {PAISES_ORDENADOS.map(([c, n]) => <option key={c} value={c}>{n}</option>)}
            </select>
          </label>
          <label className="juegos-campo-editor">
            <span>Equipo</span>
            <input maxLength={40} placeholder="Si jugás en un equipo o clan" value={tarjeta.equipo} onChange={(e) => setTarjeta({ ...tarjeta, equipo: e.target.value })} />
          </label>
          <label className="juegos-campo-editor ancho">
            <span>{`Bio · te quedan ${300 - tarjeta.bio.length} letras`}</span>
            <textarea maxLength={300} placeholder="Contá algo de vos: qué jugás, tu rango, desde cuándo…" value={tarjeta.bio} onChange={(e) => setTarjeta({ ...tarjeta, bio: e.target.value })} />
          </label>
        </div>
      )}
      {actual.tipo === "seccion" && (
        <div className="juegos-formulario">
          {actual.seccion.campos.map((c) => (
            <CampoEditor key={c.id} campo={c} valor={config[c.id]} obligatorio={c.id === "dpi" || c.id === juego.sens} alCambiar={(v) => setConfig({ ...config, [c.id]: v })} />
          ))}
          {actual.seccion.rango && (
            <>
              <label className="juegos-campo-editor">
                <span>Cuenta de Steam</span>
                <input maxLength={120} placeholder="Tu ID o el link de tu perfil de Steam" value={tarjeta.redes.steam ?? ""} onChange={(e) => setTarjeta({ ...tarjeta, redes: { ...tarjeta.redes, steam: e.target.value } })} />
                <small className="suave">{`${steamEncontrada ? "La encontramos en esta PC. " : ""}Con ella se busca tu FACEIT solo. Se ve como link en tu perfil; borrala si no querés mostrarla.`}</small>
              </label>
              <label className="juegos-campo-editor">
                <span>Usuario de FACEIT</span>
                <input maxLength={120} placeholder="Para buscar sin una cuenta de Steam" value={tarjeta.redes.faceit ?? ""} onChange={(e) => setTarjeta({ ...tarjeta, redes: { ...tarjeta.redes, faceit: e.target.value } })} />
                <small className="suave">Opcional si no cargás Steam. Si completás ambos, se usa Steam para evitar mostrar el rango de otra cuenta.</small>
              </label>
              {cajas}
            </>
          )}
        </div>
      )}
      {actual.tipo === "equipo" && (
        <div className="juegos-formulario">
          {PERIFERICOS.map((c) => <CampoEditor key={c.id} campo={c} valor={equipo[c.id]} alCambiar={(v) => setEquipo({ ...equipo, [c.id]: v })} />)}
        </div>
      )}
      {actual.tipo === "redes" && (
        <div className="juegos-formulario">
          {redesEditables.map((r) => (
            <label key={r.id} className="juegos-campo-editor">
              <span>{r.nombre}</span>
              <input maxLength={120} placeholder={r.pista} value={tarjeta.redes[r.id] ?? ""} onChange={(e) => setTarjeta({ ...tarjeta, redes: { ...tarjeta.redes, [r.id]: e.target.value } })} />
            </label>
          ))}
        </div>
      )}
      {actual.tipo === "revisar" && (
        <div className="juegos-revisar">
          {pasos.slice(0, -1).map((p, i) => {
            const l = lleno(p);
            return (
              <button key={p.titulo} type="button" className="juegos-revisar-fila" onClick={() => setPaso(i)}>
                <strong>{p.titulo}</strong>
                <span className="suave">{l.length ? l.join(" · ") : "Sin completar"}</span>
              </button>
            );
          })}
          <div className="juegos-revisar-fila">
            <strong>Tu PC</strong>
            <span className="suave">{pc ? [pc.gpu, pc.cpu, pc.ram].filter(Boolean).join(" · ") || "—" : "Leyendo…"}</span>
          </div>
          <p className="suave">La PC se lee sola. Lo ve cualquiera con cuenta, con tu @usuario.</p>
          {juego.id === "cs2" && cajas}
        </div>
      )}
      {error && <p className="mensaje error" role="alert">{error}</p>}
      <div className="juegos-acciones">
        {paso > 0 && <button type="button" className="boton" onClick={() => { setError(null); setPaso(paso - 1); }}>Atrás</button>}
        {ultimo ? (
          <button type="button" className="boton primario" disabled={guardando || pc === null} onClick={() => void guardar()}>
            {guardando ? "Guardando…" : props.mio ? "Guardar cambios" : "Publicar perfil"}
          </button>
        ) : (
          <button type="button" className="boton primario" onClick={siguiente}>
            {lleno(actual).length === 0 && !obligatorio ? "Saltear" : "Siguiente"}
          </button>
        )}
      </div>
    </section>
  );
}
