// "Inicio": the carousel, shortcuts, the PC's hardware, three indicators,
// the maker's short videos and a live panel of CPU, GPU and RAM.
import { BarChart3, ChevronLeft, ChevronRight, Cpu, HardDrive, ListChecks, MemoryStick, MonitorSmartphone, RefreshCw, Sparkles, Trash2 } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { leerJson, escribirJson } from "../../almacen";
import { LineaMensaje, type Mensaje } from "../../componentes/controles";
import { usePreguntar } from "../../componentes/dialogo";
import { fechaHora } from "../../componentes/formatos";
import { useCuenta } from "../../cuenta";
import { HISTORIAL, PENDIENTES, VERSION_INTERFAZ } from "../../actualizacion/novedades";
import { backend } from "../../servicios/backend";
import { comandos, textoDeFallo } from "../../servicios/comandos";
import { ListaPrimeros } from "../primeros/partes";
import type { PropsPagina } from "../../shell/paginas";
import { abrirWeb, esHttps } from "../enlaces";
import { num, obj, texto, type Obj } from "../leer";
import {
  cambiosAplicados,
  detalleCpu,
  filaDisco,
  filaGpu,
  filaPlaca,
  filaRam,
  lineasNovedad,
  mejoraFps,
  nivelCarga,
  nivelTemp,
  nombreCpu,
  respaldo,
  windows,
} from "./logica";

const CLAVE_PC = "datos-pc";

function useVisible(): boolean {
  const [v, setV] = useState(() => document.visibilityState !== "hidden");
  useEffect(() => {
    const f = () => setV(document.visibilityState !== "hidden");
    document.addEventListener("visibilitychange", f);
    return () => document.removeEventListener("visibilitychange", f);
  }, []);
  return v;
}

export function Inicio(props: PropsPagina) {
  const [pc, setPc] = useState<Obj | null>(() => {
    const v = leerJson<unknown>(CLAVE_PC, null);
    return v && typeof v === "object" ? obj(v) : null;
  });
  const [fallaPc, setFallaPc] = useState<string | null>(null);
  const [leyendo, setLeyendo] = useState(false);
  const [mediciones, setMediciones] = useState<unknown>([]);
  const [historial, setHistorial] = useState<unknown>([]);
  const [restauracion, setRestauracion] = useState<unknown>(null);

  const leerPc = useCallback(async () => {
    setLeyendo(true);
    try {
      const r = obj(await comandos.datosPc());
      setPc(r);
      setFallaPc(null);
      escribirJson(CLAVE_PC, r);
    } catch (e) {
      setFallaPc(textoDeFallo(e));
    } finally {
      setLeyendo(false);
    }
  }, []);

  useEffect(() => {
    void leerPc();
    comandos.fpsMediciones().then(setMediciones, () => setMediciones([]));
    comandos.historialListar().then(setHistorial, () => setHistorial([]));
    comandos.restauracionEstado().then(setRestauracion, () => setRestauracion(null));
  }, [leerPc]);

  const mejora = mejoraFps(mediciones);
  const cambios = cambiosAplicados(historial);
  const punto = respaldo(restauracion);
  const fechaPunto = punto && !Number.isNaN(Date.parse(punto)) ? fechaHora(Date.parse(punto)) : punto;

  return (
    <div className="pagina ancha inicio">
      <ListaPrimeros />
      <Carrusel />
      <div className="atajos">
        {(
          [
            ["revision", "Revisar la PC", "Buscá errores de configuración", ListChecks],
            ["fps", "Medir FPS", "Compará antes y después", BarChart3],
            ["competitivo", "Modo competitivo", "Prepará la PC para jugar", Sparkles],
            ["herramientas", "Limpieza", "Liberá espacio y archivos", Trash2],
          ] as const
        ).map(([id, t, b, Icono]) => (
          <button key={id} type="button" className="tarjeta atajo" onClick={() => props.ir(id)}>
            <Icono size={18} />
            <strong>{t}</strong>
            <span className="suave">{b}</span>
          </button>
        ))}
      </div>

      <section className="tarjeta equipo" aria-label="Tu equipo">
        <header className="herramientas-fila">
          <h2>Tu equipo</h2>
          {pc && (
            <span className="suave">
              {texto(pc.equipo)} · {windows(pc)}
            </span>
          )}
          <button type="button" className="boton" disabled={leyendo} onClick={() => void leerPc()}>
            <RefreshCw size={14} className={leyendo ? "gira" : undefined} /> Volver a leer los datos
          </button>
        </header>
        {!pc && fallaPc && (
          <div role="alert" className="mensaje error">
            <p>No se pudieron leer los datos de la PC.</p>
            <p>{fallaPc}</p>
            <button type="button" className="boton" onClick={() => void leerPc()}>
              Reintentar
            </button>
          </div>
        )}
        {pc && <Hardware pc={pc} />}
      </section>

      <div className="indicadores">
        <button type="button" className="tarjeta indicador" onClick={() => props.ir("fps")}>
          <span className="suave">Mejora de FPS</span>
          <strong className={mejora ? (mejora.bueno ? "bueno" : "malo") : ""}>{mejora?.valor ?? "—"}</strong>
          <span className="suave">{mejora?.detalle ?? "Medí antes y después"}</span>
        </button>
        <button type="button" className="tarjeta indicador" onClick={() => props.ir("restauracion")}>
          <span className="suave">Cambios aplicados</span>
          <strong>{cambios.cantidad}</strong>
          <span className="suave">{cambios.ultimo !== null ? "Último " + fechaHora(cambios.ultimo) : "Todavía ninguno"}</span>
        </button>
        <button type="button" className="tarjeta indicador" onClick={() => props.ir("restauracion")}>
          <span className="suave">Respaldo</span>
          <strong className={punto ? "bueno" : "malo"}>{punto ? "Protegida" : "Sin respaldo"}</strong>
          <span className="suave">{punto ? fechaPunto : "Creá un punto"}</span>
        </button>
      </div>

      <Reels />
      <EnVivo />
    </div>
  );
}

function Fila(props: { icono: ReactNode; titulo: string; nombre: string; detalle: string; extra?: ReactNode }) {
  return (
    <div className="fila-hw">
      {props.icono}
      <div className="entrada-texto">
        <span className="suave">{props.titulo}</span>
        <strong>{props.nombre || "—"}</strong>
        <span className="suave">{props.detalle}</span>
        {props.extra}
      </div>
    </div>
  );
}

function Hardware(props: { pc: Obj }) {
  const { pc } = props;
  const gpu = filaGpu(pc);
  const ram = filaRam(pc);
  const placa = filaPlaca(pc);
  const disco = filaDisco(pc);
  return (
    <div className="hardware">
      <Fila icono={<Cpu size={18} />} titulo="Procesador" nombre={nombreCpu(texto(pc.cpu))} detalle={detalleCpu(pc)} />
      <Fila icono={<MonitorSmartphone size={18} />} titulo="Placa de video" nombre={gpu?.nombre ?? ""} detalle={gpu?.detalle ?? ""} extra={gpu?.mas && <span className="chip">{gpu.mas}</span>} />
      <Fila icono={<MemoryStick size={18} />} titulo="Memoria RAM" nombre={ram.nombre} detalle={ram.detalle} />
      <Fila icono={<Cpu size={18} />} titulo="Placa madre" nombre={placa.nombre} detalle={placa.detalle} />
      <Fila
        icono={<HardDrive size={18} />}
        titulo="Almacenamiento"
        nombre={disco?.nombre ?? ""}
        detalle={disco?.detalle ?? ""}
        extra={
          disco && (
            <>
              <div className={`barra${disco.lleno ? " llena" : ""}`}>
                <span style={{ width: `${disco.usado}%` }} />
              </div>
              {disco.chip && <span className="chip">{disco.chip}</span>}
            </>
          )
        }
      />
    </div>
  );
}

// ---- Carousel ----
function Carrusel() {
  const { usuario } = useCuenta();
  const [figuras, setFiguras] = useState<Obj | null>(null);
  const [actual, setActual] = useState(0);
  const [encima, setEncima] = useState(false);
  const visible = useVisible();
  useEffect(() => {
    let vigente = true;
    Promise.resolve(backend.rpc("estadisticas_comunidad")).then(
      ({ data, error }) => vigente && !error && setFiguras(obj(Array.isArray(data) ? data[0] : data)),
      () => {},
    );
    return () => {
      vigente = false;
    };
  }, []);
  const pendientes = PENDIENTES.filter((p) => p.texto.trim()).map((p) => p.texto);
  const textos = pendientes.length ? pendientes : (HISTORIAL[0]?.cambios ?? []).map((c) => c.texto);
  const novedad = lineasNovedad(textos);
  const n = (v: unknown) => (num(v) !== null ? new Intl.NumberFormat("es-AR").format(num(v)!) : "…");
  const diapositivas: ReactNode[] = [
    <div key="bienvenida" className="diapositiva">
      <h2>
        Bienvenido a <span className="marca-roja">Ombrevale</span> Lumo
      </h2>
      <p>Todo lo que necesitás para que tu PC rinda al máximo en cada partida.</p>
      <div className="herramientas-fila">
        {["Revisión de Windows", "Optimización", "Medición de FPS", "Monitoreo en vivo"].map((c) => (
          <span key={c} className="chip">
            {c}
          </span>
        ))}
      </div>
    </div>,
    <div key="comunidad" className="diapositiva">
      <span className="chip">Comunidad Ombrevale</span>
      <h2>Una comunidad que no para de crecer</h2>
      <p>Jugadores que ya optimizaron su PC con Ombrevale Lumo.</p>
      <div className="cifras">
        <div className="cifra">
          <strong>{n(figuras?.usuarios)}</strong>
          <span className="suave">Usuarios{num(figuras?.nuevos_mes) !== null ? ` +${n(figuras?.nuevos_mes)} este mes` : ""}</span>
        </div>
        <div className="cifra">
          <strong>{n(figuras?.pcs)}</strong>
          <span className="suave">PCs conectadas</span>
        </div>
        <div className="cifra">
          <strong>{n(figuras?.jugadores)}</strong>
          <span className="suave">Jugadores analizados</span>
        </div>
      </div>
    </div>,
    ...(novedad.lineas.length
      ? [
          <div key="novedades" className="diapositiva">
            <span className="chip">Novedades</span>
            <h2>{"Versión " + VERSION_INTERFAZ}</h2>
            <ul className="lineas">
              {novedad.lineas.map((l) => (
                <li key={l}>{l}</li>
              ))}
              {novedad.resto > 0 && <li>{`y ${novedad.resto} más`}</li>}
            </ul>
          </div>,
        ]
      : []),
    <div key="competitivo" className="diapositiva">
      <h2>Modo Competitivo</h2>
      <p>Se activa solo al abrir el juego: todo el rendimiento mientras jugás y, al cerrarlo, la PC queda como estaba.</p>
      <div className="escena" aria-hidden="true">
        <span className="jugador">{usuario || "Vos"}</span>
      </div>
    </div>,
  ];
  const total = diapositivas.length;
  useEffect(() => {
    if (encima || !visible) return;
    const t = setInterval(() => setActual((a) => (a + 1) % total), 7000);
    return () => clearInterval(t);
  }, [encima, visible, total]);
  return (
    <section className="carrusel tarjeta" aria-label="Novedades de la app" onPointerEnter={() => setEncima(true)} onPointerLeave={() => setEncima(false)}>
      {diapositivas[actual % total]}
      <div className="puntos">
        {diapositivas.map((_, i) => (
          <button key={i} type="button" aria-label={`Ver ${i + 1} de ${total}`} aria-current={i === actual % total} onClick={() => setActual(i)} />
        ))}
      </div>
    </section>
  );
}

// ---- Short videos ----
interface Reel {
  id: string;
  video: string;
  miniatura: string;
  link: string;
  usuario: string;
  texto: string;
}

function Reels() {
  const [reels, setReels] = useState<Reel[] | null>(null);
  const [i, setI] = useState(0);
  const [mensaje, setMensaje] = useState<Mensaje>(null);
  const video = useRef<HTMLVideoElement>(null);
  const visible = useVisible();
  useEffect(() => {
    let vigente = true;
    Promise.resolve(backend.functions.invoke("reels", { body: {} })).then(
      ({ data, error }) => {
        if (!vigente) return;
        const l = obj(data).reels;
        setReels(!error && Array.isArray(l) ? l.map((x) => {
          const o = obj(x);
          return { id: texto(o.id), video: texto(o.video), miniatura: texto(o.miniatura), link: texto(o.link), usuario: texto(o.usuario), texto: texto(o.texto) };
        }) : []);
      },
      () => vigente && setReels([]),
    );
    return () => {
      vigente = false;
    };
  }, []);
  useEffect(() => {
    const v = video.current;
    if (!v) return;
    if (visible) void v.play().catch(() => {});
    else v.pause();
  }, [visible, i, reels]);
  if (!reels || reels.length === 0)
    return (
      <section className="tarjeta reels" aria-label="Reels de Ombrevale">
        <h2>Reels de Ombrevale</h2>
        <span className="chip">Próximamente</span>
        <p className="suave">Acá vas a ver nuestros últimos videos de Instagram.</p>
      </section>
    );
  const r = reels[i % reels.length];
  const siguiente = () => setI((x) => (x + 1) % reels.length);
  const cuenta = r.usuario ? "@" + r.usuario.replace(/^@/, "") : "Instagram";
  return (
    <section className="tarjeta reels" aria-label="Reels de Ombrevale">
      <LineaMensaje mensaje={mensaje} />
      <div className="progresos">
        {reels.map((x, j) => (
          <span key={x.id || j} className={j <= i % reels.length ? "visto" : ""} />
        ))}
      </div>
      <video
        ref={video}
        key={r.id || r.video}
        src={esHttps(r.video) ? r.video : undefined}
        poster={esHttps(r.miniatura) ? r.miniatura : undefined}
        muted
        playsInline
        autoPlay
        onEnded={siguiente}
        onError={() => reels.length > 1 && siguiente()}
      />
      <div className="herramientas-fila">
        <button type="button" className="boton-icono" aria-label="Anterior" onClick={() => setI((x) => (x - 1 + reels.length) % reels.length)}>
          <ChevronLeft size={14} />
        </button>
        <button type="button" className="boton-icono" aria-label="Siguiente" onClick={siguiente}>
          <ChevronRight size={14} />
        </button>
        <button
          type="button"
          className="enlace-texto"
          title="Ver el reel en Instagram"
          onClick={() => abrirWeb(r.link).catch((e) => setMensaje({ texto: textoDeFallo(e), error: true }))}
        >
          {cuenta}
        </button>
      </div>
      <p className="suave">{r.texto}</p>
    </section>
  );
}

// ---- Live panel ----
function EnVivo() {
  const [m, setM] = useState<Obj | null>(null);
  const [serie, setSerie] = useState<{ cpu: number[]; gpu: number[]; ram: number[] }>({ cpu: [], gpu: [], ram: [] });
  const [instalando, setInstalando] = useState(false);
  const [fallaDriver, setFallaDriver] = useState<string | null>(null);
  const [preguntar, dialogo] = usePreguntar();
  const visible = useVisible();
  useEffect(() => {
    if (!visible) return;
    let vigente = true;
    const leer = () =>
      comandos.superposicionMedir().then(
        (r) => {
          if (!vigente) return;
          const o = obj(r);
          setM(o);
          setSerie((s) => ({
            cpu: [...s.cpu, num(o.cpu) ?? 0].slice(-60),
            gpu: [...s.gpu, num(o.gpu) ?? 0].slice(-60),
            ram: [...s.ram, num(o.ram) ?? 0].slice(-60),
          }));
        },
        () => {},
      );
    void leer();
    const t = setInterval(() => {
      if (document.visibilityState !== "hidden") void leer();
    }, 1500);
    return () => {
      vigente = false;
      clearInterval(t);
    };
  }, [visible]);

  async function instalar() {
    const si = await preguntar({
      titulo: "Ver la temperatura del procesador",
      texto:
        "Windows no deja leer el sensor del procesador sin un driver. Para eso se instala PawnIO: gratis, de código abierto y firmado. Viene con la app, se instala en segundos y lo podés sacar desde las apps de Windows.",
      aceptar: "Instalar",
    });
    if (!si) return;
    setInstalando(true);
    setFallaDriver(null);
    try {
      await comandos.temperaturaInstalarDriver();
    } catch (e) {
      setFallaDriver(textoDeFallo(e));
    } finally {
      setInstalando(false);
    }
  }

  const tempCpu = num(m?.tempCpu);
  const estadoCpu = texto(m?.tempCpuEstado);
  const tarjeta = (titulo: string, carga: number | null, valores: number[], detalle: ReactNode) => (
    <div className={`tarjeta vivo ${nivelCarga(carga)}`} aria-label={titulo} role="group">
      <span className="suave">{titulo}</span>
      <strong>{carga !== null ? `${Math.round(carga)}%` : "—"}</strong>
      <span className="suave">de uso</span>
      <svg className="linea-vivo" viewBox="0 0 60 20" preserveAspectRatio="none" aria-hidden="true">
        <polyline fill="none" stroke="currentColor" points={valores.map((v, j) => `${j},${20 - (v / 100) * 20}`).join(" ")} />
      </svg>
      {detalle}
    </div>
  );
  const temp = (c: number | null) => (c !== null ? <span className={`temp ${nivelTemp(c)}`}>{Math.round(c)} °C</span> : null);
  return (
    <section className="en-vivo" aria-label="En vivo">
      <h2>En vivo</h2>
      <div className="tarjetas">
        {tarjeta(
          "Procesador",
          num(m?.cpu),
          serie.cpu,
          tempCpu !== null ? (
            temp(tempCpu)
          ) : estadoCpu === "sinDriver" ? (
            <button type="button" className="boton" disabled={instalando} title={fallaDriver ?? undefined} onClick={() => void instalar()}>
              {instalando ? "Instalando…" : fallaDriver ? "Reintentar" : "Ver temperatura"}
            </button>
          ) : estadoCpu === "sinPermiso" ? (
            <span className="suave" title="Abrí la app como administrador para leer la temperatura del procesador">
              Sin permiso
            </span>
          ) : null,
        )}
        {tarjeta("Placa de video", num(m?.gpu), serie.gpu, temp(num(m?.tempGpu)))}
        {tarjeta(
          "Memoria RAM",
          num(m?.ram),
          serie.ram,
          <span className="suave">{num(m?.ramUsada) !== null ? `${new Intl.NumberFormat("es-AR", { maximumFractionDigits: 1 }).format(num(m?.ramUsada)!)} / ${new Intl.NumberFormat("es-AR", { maximumFractionDigits: 1 }).format(num(m?.ramTotal) ?? 0)} GB` : ""}</span>,
        )}
      </div>
      {dialogo}
    </section>
  );
}
