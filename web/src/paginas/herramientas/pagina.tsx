// "Limpieza y tests": a list of tools on the left and the chosen tool's
// panel on the right.
import { ArrowUp, FolderOpen } from "lucide-react";
import { Fragment, useEffect, useRef, useState } from "react";
import { abrir } from "../../confianza";
import { bytes } from "../../componentes/formatos";
import { Ayuda, Casilla, Interruptor, LineaMensaje, type Mensaje } from "../../componentes/controles";
import { usePreguntar } from "../../componentes/dialogo";
import { comandos, textoDeFallo } from "../../servicios/comandos";
import { bool, lista, num, obj, texto, type Obj } from "../leer";
import { servicioVelocidad } from "../servicios-externos";
import { CATEGORIAS_LIMPIEZA, HERRAMIENTAS, INTERVALOS, NIVELES_RAM, PASOS_REPARAR, duracion, frecuenciaCercana, gb, nivelDe, saludBateria } from "./datos";
import { ENTORNO_NAVEGADOR, esCancelacion, formatoMbps, medirVelocidad, type Etapa, type Medida } from "./velocidad";
import { Teclado } from "./teclado";

const GRUPOS = [...new Set(HERRAMIENTAS.map((h) => h.grupo))];

export function Herramientas() {
  const [id, setId] = useState(HERRAMIENTAS[0].id);
  const h = HERRAMIENTAS.find((x) => x.id === id)!;
  return (
    <div className="pagina ancha herramientas">
      <nav aria-label="Herramientas">
        {GRUPOS.map((g) => (
          <Fragment key={g}>
            <h3>{g}</h3>
            {HERRAMIENTAS.filter((x) => x.grupo === g).map((x) => (
              <button key={x.id} type="button" aria-current={x.id === id} onClick={() => setId(x.id)}>
                {x.nombre}
              </button>
            ))}
          </Fragment>
        ))}
      </nav>
      <section className="herramienta" aria-label={h.nombre}>
        <header>
          <h2>{h.nombre}</h2>
          <p className="suave">{h.corto}.</p>
        </header>
        <Panel id={id} key={id} />
      </section>
    </div>
  );
}

function Panel(props: { id: string }) {
  switch (props.id) {
    case "ram":
      return <Ram />;
    case "archivos":
      return <Archivos />;
    case "disco":
      return <Disco />;
    case "latencia":
      return <Latencia />;
    case "velocidad":
      return <Velocidad />;
    case "dns":
      return <Dns />;
    case "reparar-red":
      return <RepararRed />;
    case "mouse":
      return <Mouse />;
    case "teclado":
      return <Teclado />;
    case "bateria":
      return <Bateria />;
    default:
      return <RepararWindows />;
  }
}

function useMensaje() {
  return useState<Mensaje>(null);
}
const falla = (e: unknown): Mensaje => ({ texto: textoDeFallo(e), error: true });

// ---- RAM ----
function Ram() {
  const [estado, setEstado] = useState<Obj | null>(null);
  const [muestras, setMuestras] = useState<[number, number][]>([]);
  const [mensaje, setMensaje] = useMensaje();
  const [liberando, setLiberando] = useState(false);
  const [config, setConfig] = useState<Obj | null>(null);

  useEffect(() => {
    let vigente = true;
    const leer = () =>
      comandos.ramEstado().then(
        (r) => {
          if (!vigente) return;
          const o = obj(r);
          setEstado(o);
          setConfig((c) => c ?? obj(o.config));
          setMuestras((m) => [...m, [num(o.usadaMb) ?? 0, num(o.esperaMb) ?? 0] as [number, number]].slice(-90));
        },
        (e) => vigente && setMensaje(falla(e)),
      );
    void leer();
    const t = setInterval(leer, 2000);
    return () => {
      vigente = false;
      clearInterval(t);
    };
  }, [setMensaje]);

  async function liberar() {
    setLiberando(true);
    setMensaje(null);
    try {
      const r = obj(await comandos.ramLimpiar());
      setMensaje({ texto: `Quedaron ${gb(num(r.liberadosMb) ?? 0)} más libres.`, error: false });
    } catch (e) {
      setMensaje(falla(e));
    } finally {
      setLiberando(false);
    }
  }

  async function configurar(cambio: Obj) {
    const nueva = { ...(config ?? {}), ...cambio };
    setConfig(nueva);
    setMensaje(null);
    try {
      await comandos.ramConfigurar(nueva);
    } catch (e) {
      setMensaje(falla(e));
    }
  }

  const total = num(estado?.totalMb);
  const limpiezas = num(estado?.limpiezas) ?? 0;
  const hace = num(estado?.haceSegundos);
  const nivel = config ? nivelDe(config) : undefined;
  const activo = bool(config?.activo);
  return (
    <>
      <LineaMensaje mensaje={mensaje} />
      <div className="cifras">
        <Cifra titulo="En uso" valor={gb(num(estado?.usadaMb))} />
        <Cifra titulo="En espera" valor={gb(num(estado?.esperaMb))} ayuda="Memoria que Windows guarda por si la volvés a necesitar. Se puede liberar sin cerrar nada." />
        <Cifra titulo="Libre" valor={gb(num(estado?.libreMb))} />
        <Cifra titulo="Total" valor={gb(total)} />
      </div>
      <div className="grafico" role="img" aria-label="Últimos 3 minutos">
        <span className="suave">Últimos 3 minutos</span>
        <div className="barras">
          {muestras.map(([u, e], i) => (
            <span key={i} className="barra-doble">
              <span className="espera" style={{ height: `${total ? (e / total) * 100 : 0}%` }} />
              <span className="uso" style={{ height: `${total ? (u / total) * 100 : 0}%` }} />
            </span>
          ))}
        </div>
      </div>
      <div className="tarjeta">
        <h3>Liberar ahora</h3>
        <p className="suave">
          {limpiezas > 0
            ? `${limpiezas} limpiezas desde que abriste la app` + (hace !== null ? ` · la última hace ${Math.max(1, Math.round(hace / 60))} min` : "")
            : "Libera la memoria en espera en el momento. No cierra nada."}
        </p>
        <button type="button" className="boton primario" disabled={liberando || !estado} onClick={() => void liberar()}>
          {liberando ? "Liberando…" : `Liberar ${gb(num(estado?.esperaMb))}`}
        </button>
      </div>
      <div className="tarjeta">
        <h3>
          Limpieza automática <span className="chip">{activo ? "Activa" : "Apagada"}</span>{" "}
          <Ayuda texto="Revisa la memoria cada 5 segundos y libera como mucho una vez cada 30 segundos, mientras la app está abierta. Necesita la app abierta como administrador." />
        </h3>
        <Interruptor etiqueta="Limpieza automática" activo={activo} deshabilitado={!config} onCambio={(v) => void configurar({ activo: v })} />
        <div className="herramientas-fila" role="group" aria-label="Nivel">
          {NIVELES_RAM.map((n) => (
            <button
              key={n.id}
              type="button"
              className={`boton${nivel?.id === n.id ? " primario" : ""}`}
              aria-pressed={nivel?.id === n.id}
              disabled={!config}
              title={n.texto}
              onClick={() => void configurar({ umbralLibreMb: n.umbralLibreMb, umbralEsperaMb: n.umbralEsperaMb, topeEsperaPct: n.topeEsperaPct })}
            >
              {n.nombre}
            </button>
          ))}
        </div>
        <p className="suave">
          {nivel
            ? `Se libera sola cuando quedan menos de ${gb(nivel.umbralLibreMb)} libres y hay al menos ${gb(nivel.umbralEsperaMb)} en espera` +
              (nivel.topeEsperaPct > 0 && total !== null ? `, o cuando lo que está en espera pasa de ${gb((total * nivel.topeEsperaPct) / 100)}` : "") +
              "."
            : "Elegí un nivel."}
        </p>
      </div>
    </>
  );
}

function Cifra(props: { titulo: string; valor: string; ayuda?: string }) {
  return (
    <div className="cifra">
      <span className="suave">
        {props.titulo} {props.ayuda && <Ayuda texto={props.ayuda} />}
      </span>
      <strong>{props.valor}</strong>
    </div>
  );
}

// ---- Residual files ----
function Archivos() {
  const [tildadas, setTildadas] = useState<string[]>(CATEGORIAS_LIMPIEZA.filter((c) => c.tildada).map((c) => c.id));
  const [auto, setAuto] = useState<Obj | null>(null);
  const [tamanos, setTamanos] = useState<Record<string, number> | null>(null);
  const [analizando, setAnalizando] = useState(false);
  const [limpiando, setLimpiando] = useState(false);
  const [mensaje, setMensaje] = useMensaje();
  const [preguntar, dialogo] = usePreguntar();

  async function analizar() {
    setAnalizando(true);
    try {
      const r = await comandos.limpiezaAnalizar();
      setTamanos(Object.fromEntries(lista(r).map((x) => [texto(obj(x).id), num(obj(x).bytes) ?? 0])));
    } catch (e) {
      setMensaje(falla(e));
    } finally {
      setAnalizando(false);
    }
  }

  useEffect(() => {
    comandos.limpiezaAutoEstado().then(
      (r) => {
        const o = obj(r);
        setAuto(o);
        const ids = lista(obj(o.config).ids).map((x) => texto(x));
        if (Array.isArray(obj(o.config).ids)) setTildadas(ids);
      },
      () => {},
    );
    void analizar();
  }, []);

  const cfg = obj(auto?.config);
  async function configurarAuto(activo: boolean, cadaDias: number, ids: string[]) {
    try {
      setAuto(obj(await comandos.limpiezaAutoConfigurar(activo, cadaDias, ids)));
    } catch (e) {
      setMensaje(falla(e));
    }
  }

  function tildar(id: string, v: boolean) {
    const nuevas = v ? [...tildadas, id] : tildadas.filter((x) => x !== id);
    setTildadas(nuevas);
    if (auto) void configurarAuto(bool(cfg.activo), num(cfg.cadaDias) ?? 7, nuevas);
  }

  const total = tildadas.reduce((s, id) => s + (tamanos?.[id] ?? 0), 0);
  async function limpiar() {
    const si = await preguntar({
      titulo: "Borrar archivos residuales",
      texto: `Se van a borrar unos ${bytes(total)}. No van a la papelera: no se pueden recuperar. Son archivos que Windows y los programas ya no necesitan.`,
      aceptar: "Borrar",
      peligro: true,
    });
    if (!si) return;
    setLimpiando(true);
    setMensaje(null);
    try {
      const r = obj(await comandos.limpiezaBorrar(tildadas));
      setMensaje({ texto: `Se liberaron ${bytes(num(r.liberado) ?? 0) || "0 KB"}. Lo que quedó está en uso o es de la última hora.`, error: false });
    } catch (e) {
      setMensaje(falla(e));
    } finally {
      setLimpiando(false);
    }
    await analizar();
  }

  const partes: string[] = [];
  const ahora = num(auto?.ahora) ?? Date.now();
  const proxima = num(auto?.proxima);
  if (bool(cfg.activo)) partes.push(proxima !== null ? `próxima limpieza en ${duracion(proxima - ahora)}` : "la primera limpieza es en unos minutos");
  const ultima = num(cfg.ultima);
  if (ultima) partes.push(`la última fue hace ${duracion(ahora - ultima)} y liberó ${bytes(num(cfg.ultimoLiberado) ?? 0) || "0 KB"}`);
  const resumen = partes.length ? partes.join("; ").replace(/^./, (c) => c.toUpperCase()) + "." : "Limpia solo las categorías tildadas arriba. La papelera nunca se vacía sola.";

  return (
    <>
      <LineaMensaje mensaje={mensaje} />
      <ul className="lista-inicio">
        {CATEGORIAS_LIMPIEZA.map((c) => (
          <li key={c.id} className="entrada-inicio">
            <Casilla etiqueta={c.nombre} activo={tildadas.includes(c.id)} onCambio={(v) => tildar(c.id, v)} />
            <div className="entrada-texto">
              <span className="nombre">{c.nombre}</span> <Ayuda texto={c.ayuda} />
            </div>
            <span className="estado">{tamanos === null ? (analizando ? "Analizando…" : "") : (tamanos[c.id] ?? 0) > 0 ? bytes(tamanos[c.id]) : "Vacío"}</span>
          </li>
        ))}
      </ul>
      <div className="herramientas-fila">
        <button type="button" className="boton primario" disabled={total <= 0 || limpiando} onClick={() => void limpiar()}>
          {limpiando ? "Limpiando…" : `Limpiar ${bytes(total) || "0 KB"}`}
        </button>
        <button type="button" className="boton" disabled={analizando} onClick={() => void analizar()}>
          {analizando ? "Analizando…" : "Volver a analizar"}
        </button>
      </div>
      <div className="tarjeta">
        <h3>Limpieza automática</h3>
        <Interruptor etiqueta="Limpieza automática de archivos" activo={bool(cfg.activo)} deshabilitado={!auto} onCambio={(v) => void configurarAuto(v, num(cfg.cadaDias) ?? 7, tildadas)} />
        <div className="herramientas-fila" role="group" aria-label="Cada cuánto">
          {INTERVALOS.map((i) => (
            <button key={i.dias} type="button" className={`boton${num(cfg.cadaDias) === i.dias ? " primario" : ""}`} aria-pressed={num(cfg.cadaDias) === i.dias} title={i.texto} disabled={!auto} onClick={() => void configurarAuto(bool(cfg.activo), i.dias, tildadas)}>
              {i.nombre}
            </button>
          ))}
        </div>
        <p className="suave">{resumen}</p>
      </div>
      {dialogo}
    </>
  );
}

// ---- Disk ----
function Disco() {
  const [unidades, setUnidades] = useState<Obj[] | null>(null);
  const [vista, setVista] = useState<Obj | null>(null);
  const [analizando, setAnalizando] = useState<string | null>(null);
  const [mensaje, setMensaje] = useMensaje();
  useEffect(() => {
    comandos.discosUnidades().then(
      (r) => setUnidades(lista(r).map(obj)),
      (e) => setMensaje(falla(e)),
    );
  }, [setMensaje]);

  async function analizar(ruta: string) {
    setAnalizando(ruta);
    setMensaje(null);
    try {
      setVista(obj(await comandos.discoAnalizar(ruta)));
    } catch (e) {
      setMensaje(falla(e));
    } finally {
      setAnalizando(null);
    }
  }

  if (vista) {
    const elementos = lista(vista.elementos).map(obj).filter((e) => (num(e.bytes) ?? 0) > 0).slice(0, 40);
    const mayor = Math.max(1, ...elementos.map((e) => num(e.bytes) ?? 0));
    const padre = texto(vista.padre);
    return (
      <>
        <LineaMensaje mensaje={mensaje} />
        <div className="herramientas-fila">
          <button type="button" className="boton-icono" aria-label="Subir" onClick={() => (padre ? void analizar(padre) : setVista(null))}>
            <ArrowUp size={14} />
          </button>
          <strong>{texto(vista.ruta)}</strong> <span className="suave">{bytes(num(vista.total))}</span>
        </div>
        {elementos.length === 0 && <p className="vacio">Esta carpeta está vacía.</p>}
        <ul className="lista-inicio">
          {elementos.map((e) => (
            <li key={texto(e.ruta)} className="entrada-inicio">
              <div className="entrada-texto">
                {bool(e.carpeta) ? (
                  <button type="button" className="enlace-texto" disabled={!!analizando} onClick={() => void analizar(texto(e.ruta))}>
                    {texto(e.nombre)}
                  </button>
                ) : (
                  <span className="nombre">{texto(e.nombre)}</span>
                )}
                <div className="barra">
                  <span style={{ width: `${((num(e.bytes) ?? 0) / mayor) * 100}%` }} />
                </div>
              </div>
              <span className="estado">{bytes(num(e.bytes))}</span>
              <button type="button" className="boton-icono" aria-label="Mostrar en el Explorador" title="Mostrar en el Explorador" onClick={() => abrir(texto(e.ruta)).catch((x) => setMensaje(falla(x)))}>
                <FolderOpen size={14} />
              </button>
            </li>
          ))}
        </ul>
        <p className="nota">Tocá una carpeta para ver qué tiene adentro. La app no borra nada desde acá: para eso usá el Desinstalador o el limpiador de archivos.</p>
      </>
    );
  }
  return (
    <>
      <LineaMensaje mensaje={mensaje} />
      <ul className="lista-inicio">
        {(unidades ?? []).map((u) => {
          const t = num(u.total) ?? 0;
          const l = num(u.libre) ?? 0;
          const usado = t > 0 ? ((t - l) / t) * 100 : 0;
          const letra = texto(u.letra);
          return (
            <li key={letra} className="entrada-inicio">
              <strong>{letra}</strong>
              <div className="entrada-texto">
                <div className={`barra${usado > 90 ? " llena" : ""}`}>
                  <span style={{ width: `${usado}%` }} />
                </div>
                <span className="suave">{`${bytes(l)} libres de ${bytes(t)}`}</span>
              </div>
              <button type="button" className="boton" disabled={!!analizando} onClick={() => void analizar(letra.replace(/[:\\]+$/, "") + ":\\")}>
                {analizando ? "Analizando… (puede tardar un minuto)" : "Analizar"}
              </button>
            </li>
          );
        })}
      </ul>
    </>
  );
}

// ---- Latency ----
function Latencia() {
  const [resultados, setResultados] = useState<Obj[] | null>(null);
  const [midiendo, setMidiendo] = useState(false);
  const [mensaje, setMensaje] = useMensaje();
  async function medir() {
    setMidiendo(true);
    setMensaje(null);
    try {
      setResultados(lista(await comandos.latenciaMedir()).map(obj));
    } catch (e) {
      setMensaje(falla(e));
    } finally {
      setMidiendo(false);
    }
  }
  const grupos = [...new Set((resultados ?? []).map((r) => texto(r.grupo)))];
  return (
    <>
      <LineaMensaje mensaje={mensaje} />
      <button type="button" className="boton primario" disabled={midiendo} onClick={() => void medir()}>
        {midiendo ? "Midiendo… (unos 5 segundos)" : resultados ? "Volver a medir" : "Medir latencia"}
      </button>
      {grupos.map((g) => (
        <section key={g} aria-label={g} className="grupo-lista">
          <h2>{g}</h2>
          <ul className="lista-inicio">
            {resultados!
              .filter((r) => texto(r.grupo) === g)
              .map((r) => {
                const ms = num(r.ms);
                const clase = ms === null || ms > 90 ? "malo" : ms > 40 ? "medio" : "bueno";
                const perdidos = num(r.perdidos) ?? 0;
                return (
                  <li key={texto(r.nombre)} className={`entrada-inicio latencia ${clase}`}>
                    <div className="entrada-texto">
                      <span className="nombre">{texto(r.nombre)}</span>
                      <div className="barra">
                        <span style={{ width: `${ms === null ? 100 : Math.min(100, (ms / 250) * 100)}%` }} />
                      </div>
                      <span className="suave">
                        {`variación ${Math.round(num(r.jitter) ?? 0)} ms`}
                        {perdidos > 0 ? ` · ${perdidos}/${num(r.intentos) ?? 0} perdidos` : ""}
                      </span>
                    </div>
                    <strong className={`chip ${clase}`}>{ms === null ? "Sin respuesta" : `${Math.round(ms)} ms`}</strong>
                  </li>
                );
              })}
          </ul>
        </section>
      ))}
    </>
  );
}

// ---- Speed test ----
const ESTADO_ETAPA: Record<Etapa, string> = { ping: "Midiendo el ping…", bajada: "Midiendo la bajada…", subida: "Midiendo la subida…" };

function Velocidad() {
  const [etapa, setEtapa] = useState<Etapa | null>(null);
  const [medida, setMedida] = useState<Medida>({});
  const [mensaje, setMensaje] = useMensaje();
  const control = useRef<AbortController | null>(null);
  useEffect(() => () => control.current?.abort(), []);

  async function probar() {
    const base = servicioVelocidad();
    setMensaje(null);
    if (!base) {
      setMensaje({ texto: "No hay un servicio de prueba de velocidad configurado en esta versión.", error: true });
      return;
    }
    const c = new AbortController();
    control.current = c;
    setMedida({});
    try {
      const m = await medirVelocidad(base, c.signal, ENTORNO_NAVEGADOR, (e, parcial) => {
        setEtapa(e);
        setMedida(parcial);
      });
      setMedida(m);
    } catch (e) {
      if (!esCancelacion(e)) setMensaje({ texto: "No se pudo completar la prueba: " + (e instanceof Error ? e.message : textoDeFallo(e)), error: true });
    } finally {
      if (control.current === c) control.current = null;
      setEtapa(null);
    }
  }

  return (
    <>
      <LineaMensaje mensaje={mensaje} />
      <div className="cifras">
        <Cifra titulo="Ping" valor={medida.ping !== undefined ? `${medida.ping} ms` : "—"} />
        <Cifra titulo="Bajada" valor={medida.bajada !== undefined ? `${formatoMbps(medida.bajada)} Mbps` : "—"} />
        <Cifra titulo="Subida" valor={medida.subida !== undefined ? `${formatoMbps(medida.subida)} Mbps` : "—"} />
      </div>
      <p className="suave" aria-live="polite">
        {etapa ? ESTADO_ETAPA[etapa] : "Usa los servidores de Cloudflare. Gasta unos 100 a 500 MB de datos."}
      </p>
      {etapa ? (
        <button type="button" className="boton" onClick={() => control.current?.abort()}>
          Cancelar
        </button>
      ) : (
        <button type="button" className="boton primario" onClick={() => void probar()}>
          {medida.subida !== undefined ? "Volver a probar" : "Probar la velocidad"}
        </button>
      )}
    </>
  );
}

// ---- DNS ----
function Dns() {
  const [datos, setDatos] = useState<Obj | null>(null);
  const [probando, setProbando] = useState(false);
  const [cambiando, setCambiando] = useState<string | null>(null);
  const [mensaje, setMensaje] = useMensaje();
  async function probar() {
    setProbando(true);
    try {
      setDatos(obj(await comandos.dnsProbar()));
    } catch (e) {
      setMensaje(falla(e));
    } finally {
      setProbando(false);
    }
  }
  async function usar(servidores: string[], nombre: string, texto: string) {
    setCambiando(nombre);
    setMensaje(null);
    try {
      await comandos.dnsUsar(servidores, nombre);
      setMensaje({ texto, error: false });
      await probar();
    } catch (e) {
      setMensaje(falla(e));
    } finally {
      setCambiando(null);
    }
  }
  const resultados = lista(datos?.resultados).map(obj);
  const conTiempo = resultados.filter((r) => num(r.ms) !== null && texto(r.nombre) !== "Tu DNS actual");
  const masRapido = conTiempo.reduce<Obj | null>((a, b) => (a === null || (num(b.ms) ?? 0) < (num(a.ms) ?? 0) ? b : a), null);
  const escala = Math.max(50, ...resultados.map((r) => num(r.ms) ?? 0));
  return (
    <>
      <LineaMensaje mensaje={mensaje} />
      <button type="button" className="boton primario" disabled={probando} onClick={() => void probar()}>
        {probando ? "Probando… (unos segundos)" : "Probar los DNS"}
      </button>
      <ul className="lista-inicio">
        {resultados.map((r) => {
          const ms = num(r.ms);
          const nombre = texto(r.nombre);
          return (
            <li key={nombre} className="entrada-inicio">
              <div className="entrada-texto">
                <span className="nombre">{nombre}</span> {bool(r.actual) && <span className="chip bueno">En uso</span>}
                <div className="barra">
                  <span style={{ width: `${ms === null ? 0 : (ms / escala) * 100}%` }} />
                </div>
              </div>
              <span className="estado">{ms === null ? "No responde" : `${Math.round(ms)} ms`}</span>
              {nombre !== "Tu DNS actual" && !bool(r.actual) && ms !== null && (
                <button
                  type="button"
                  className="boton"
                  disabled={!!cambiando}
                  onClick={() => void usar(lista(r.servidores).map((x) => texto(x)), nombre, `Listo: ahora usás el DNS de ${nombre}. Se puede deshacer desde Restauración.`)}
                >
                  {cambiando === nombre ? "Cambiando…" : r === masRapido ? "Usar (el más rápido)" : "Usar"}
                </button>
              )}
            </li>
          );
        })}
      </ul>
      {datos && !bool(datos.automatico) && (
        <button type="button" className="boton" disabled={!!cambiando} onClick={() => void usar([], "router", "Listo: volviste al DNS del router.")}>
          {cambiando === "router" ? "Cambiando…" : "Volver al del router"}
        </button>
      )}
    </>
  );
}

// ---- Network repair ----
function RepararRed() {
  const [corriendo, setCorriendo] = useState<string | null>(null);
  const [mensaje, setMensaje] = useMensaje();
  const [preguntar, dialogo] = usePreguntar();
  async function reparar(modo: "dns" | "completo") {
    if (modo === "completo") {
      const si = await preguntar({
        titulo: "Reiniciar la configuración de red",
        texto: "Se borran los ajustes de red de Windows (Winsock, TCP/IP) y las conexiones Wi-Fi pueden pedir la clave de nuevo. Hace falta reiniciar la PC.",
        aceptar: "Reiniciar la red",
        peligro: true,
      });
      if (!si) return;
    }
    setCorriendo(modo);
    setMensaje(null);
    try {
      const r = obj(await comandos.redReparar(modo));
      const pasos = lista(r.pasos).map((x) => texto(x)).join(" · ");
      setMensaje({ texto: pasos + "." + (bool(r.reiniciar) ? " Reiniciá la PC para terminar." : ""), error: false });
    } catch (e) {
      setMensaje(falla(e));
    } finally {
      setCorriendo(null);
    }
  }
  return (
    <>
      <LineaMensaje mensaje={mensaje} />
      <div className="herramientas-fila">
        <button type="button" className="boton" disabled={!!corriendo} onClick={() => void reparar("dns")}>
          {corriendo === "dns" ? "Limpiando…" : "Limpiar la caché de DNS"}
        </button>
        <button type="button" className="boton peligro" disabled={!!corriendo} onClick={() => void reparar("completo")}>
          {corriendo === "completo" ? "Reiniciando…" : "Reiniciar la configuración de red"}
        </button>
      </div>
      <p className="nota">Necesita la app abierta como administrador.</p>
      {dialogo}
    </>
  );
}

// ---- Mouse ----
function Mouse() {
  const eventos = useRef<number[]>([]);
  const [actual, setActual] = useState(0);
  const [maximo, setMaximo] = useState(0);
  const [historia, setHistoria] = useState<number[]>([]);
  useEffect(() => {
    const t = setInterval(() => {
      const ahora = performance.now();
      eventos.current = eventos.current.filter((x) => x > ahora - 1000);
      const hz = eventos.current.length;
      setActual(hz);
      setMaximo((m) => Math.max(m, hz));
      setHistoria((h) => [...h, hz].slice(-60));
    }, 250);
    return () => clearInterval(t);
  }, []);
  // Raw pointer updates where the engine has them (one per device report),
  // else pointer moves counted with their coalesced events.
  const area = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const el = area.current;
    if (!el) return;
    const crudo = "onpointerrawupdate" in window;
    const contar = (e: Event) => {
      const p = e as PointerEvent;
      const n = !crudo && typeof p.getCoalescedEvents === "function" ? Math.max(1, p.getCoalescedEvents().length) : 1;
      const ahora = performance.now();
      for (let i = 0; i < n; i++) eventos.current.push(ahora);
    };
    const tipo = crudo ? "pointerrawupdate" : "pointermove";
    el.addEventListener(tipo, contar);
    return () => el.removeEventListener(tipo, contar);
  }, []);
  const escala = Math.max(1, ...historia);
  return (
    <>
      <div className="area-mouse" data-prueba="mouse" ref={area}>
        Mové el mouse rápido en círculos acá adentro
      </div>
      <div className="cifras">
        <Cifra titulo="Ahora" valor={`${actual} Hz`} />
        <Cifra titulo="Máximo" valor={`${maximo} Hz`} />
      </div>
      <div className="barras" aria-hidden="true">
        {historia.map((v, i) => (
          <span key={i} className="barra-doble">
            <span className="uso" style={{ height: `${(v / escala) * 100}%` }} />
          </span>
        ))}
      </div>
      {maximo > 0 && <p>{`Tu mouse está configurado en ${frecuenciaCercana(maximo)} Hz`}</p>}
      <button
        type="button"
        className="boton"
        onClick={() => {
          eventos.current = [];
          setActual(0);
          setMaximo(0);
          setHistoria([]);
        }}
      >
        Reiniciar
      </button>
    </>
  );
}

// ---- Battery ----
function Bateria() {
  const [datos, setDatos] = useState<Obj | null>(null);
  const [mensaje, setMensaje] = useMensaje();
  useEffect(() => {
    comandos.bateria().then(
      (r) => setDatos(obj(r)),
      (e) => setMensaje(falla(e)),
    );
  }, [setMensaje]);
  if (mensaje) return <LineaMensaje mensaje={mensaje} />;
  if (!datos) return <p className="suave">Leyendo la batería…</p>;
  if (!bool(datos.hay)) return <p className="vacio">Esta PC no tiene batería. Esta herramienta es para notebooks.</p>;
  const diseno = num(datos.diseno) ?? 0;
  const actual = num(datos.actual) ?? 0;
  const salud = saludBateria(actual, diseno);
  const wh = (v: number) => (bool(datos.relativa) ? "—" : new Intl.NumberFormat("es-AR", { maximumFractionDigits: 1, minimumFractionDigits: 1 }).format(v / 1000) + " Wh");
  return (
    <>
      {salud && (
        <div className="tarjeta">
          <strong className="grande">{salud.pct}%</strong>
          <span>{salud.texto}</span>
        </div>
      )}
      <div className="cifras">
        <Cifra titulo="Capacidad de fábrica" valor={wh(diseno)} />
        <Cifra titulo="Capacidad hoy" valor={wh(actual)} />
        <Cifra titulo="Ciclos de carga" valor={num(datos.ciclos) !== null ? String(num(datos.ciclos)) : "—"} />
      </div>
      <p className="suave">{[texto(datos.fabricante), texto(datos.modelo), texto(datos.quimica)].filter(Boolean).join(" · ")}</p>
    </>
  );
}

// ---- Windows repair ----
type EstadoPaso = { estado: "corriendo" | "ok" | "error"; texto: string };
function RepararWindows() {
  const [pasos, setPasos] = useState<Record<string, EstadoPaso>>({});
  const [corriendo, setCorriendo] = useState(false);
  async function reparar() {
    setCorriendo(true);
    setPasos({});
    for (const p of PASOS_REPARAR) {
      setPasos((m) => ({ ...m, [p.id]: { estado: "corriendo", texto: "" } }));
      try {
        const r = obj(await comandos.repararWindows(p.id));
        setPasos((m) => ({ ...m, [p.id]: { estado: num(r.codigo) === 0 ? "ok" : "error", texto: texto(r.resumen) } }));
      } catch (e) {
        setPasos((m) => ({ ...m, [p.id]: { estado: "error", texto: textoDeFallo(e) } }));
      }
    }
    setCorriendo(false);
  }
  return (
    <>
      <ul className="lista-inicio">
        {PASOS_REPARAR.map((p) => (
          <li key={p.id} className="entrada-inicio" data-paso={p.id}>
            <div className="entrada-texto">
              <span className="nombre">{p.nombre}</span> <Ayuda texto={p.ayuda} />
              <div className="suave">{p.texto}</div>
              {pasos[p.id]?.texto && <div className={pasos[p.id].estado === "error" ? "error-texto" : ""}>{pasos[p.id].texto}</div>}
            </div>
            <span className={`chip ${pasos[p.id]?.estado === "ok" ? "bueno" : pasos[p.id]?.estado === "error" ? "malo" : ""}`}>
              {pasos[p.id]?.estado === "ok" ? "Listo" : pasos[p.id]?.estado === "error" ? "Error" : pasos[p.id]?.estado === "corriendo" ? "En curso" : "Pendiente"}
            </span>
          </li>
        ))}
      </ul>
      <button type="button" className="boton primario" disabled={corriendo} onClick={() => void reparar()}>
        {corriendo ? "Reparando… (puede tardar hasta 30 minutos)" : "Reparar Windows"}
      </button>
    </>
  );
}
