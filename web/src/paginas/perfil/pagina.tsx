// "Mi perfil": the user's play hours per game (totals, the last two weeks,
// daily activity, what runs now), whether other players see them, and the
// search for other players with their public profile and hours.
import { RefreshCw, Search, X } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { leerJson } from "../../almacen";
import { escuchar } from "../../confianza";
import { Interruptor } from "../../componentes/controles";
import { useCuenta } from "../../cuenta";
import { backend } from "../../servicios/backend";
import { comandos, textoDeFallo } from "../../servicios/comandos";
import { juegoPorId, nombrePais } from "../juegos/catalogo";
import { Avatar, TarjetaJugador, urlFoto } from "../juegos/tarjeta";
import type { Jugador } from "../juegos/logica";
import { consultaBusqueda, duracion, haceTiempo, numeroAr, resumir, vistaPublica, type JuegoVista, type VistaHoras } from "./horas";
import { horasCargar, horasSubir } from "./horas-app";
import { imagenDeDatos, imagenesDe, type Imagenes } from "./imagenes-juego";

const esObjeto = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
import "./perfil.css";

function Portada(props: { src: string | null; nombre: string }) {
  const [roto, setRoto] = useState(false);
  if (!props.src || roto) return <span className="horas-portada inicial" aria-hidden="true">{(props.nombre.trim()[0] ?? "?").toUpperCase()}</span>;
  return <img className="horas-portada" src={props.src} alt="" onError={() => setRoto(true)} />;
}

const DIAS_LETRA = ["D", "L", "M", "M", "J", "V", "S"];
const fechaLocal = (clave: string) => {
  const [a, m, d] = clave.split("-").map(Number);
  return new Date(a, m - 1, d);
};
const mesAnio = (t: string | null | undefined) => {
  const ms = t ? Date.parse(t) : NaN;
  return Number.isFinite(ms) ? new Date(ms).toLocaleDateString("es-AR", { month: "long", year: "numeric" }) : "";
};

type Orden = "mas" | "recientes" | "ultimos";
const TEXTOS_PROPIOS = { destacado: "Tu más jugado", tiempo: "de tu tiempo", juegos: "Tus juegos", sin14: "No jugaste en las últimas 2 semanas.", vacio: "Todavía no hay horas. Abrí cualquiera de tus juegos y van a empezar a aparecer acá." };
const TEXTOS_OTRO = { destacado: "Su más jugado", tiempo: "de su tiempo", juegos: "Sus juegos", sin14: "No jugó en las últimas 2 semanas.", vacio: "Todavía no tiene horas de juego." };

function VistaDeHoras(props: { vista: VistaHoras; imagenes: Record<string, Imagenes>; textos: typeof TEXTOS_PROPIOS; orden: Orden; setOrden: (o: Orden) => void }) {
  const ahora = new Date();
  const v = props.vista;
  const r = resumir(v, ahora);
  const nombres = new Map(v.juegos.map((j) => [j.id, j.nombre]));
  const img = (id: string) => props.imagenes[id] ?? imagenesDe(id, undefined);
  let lista: JuegoVista[] = v.juegos;
  if (props.orden === "recientes") lista = v.juegos.filter((j) => j.recientes > 0).sort((a, b) => b.recientes - a.recientes || b.segundos - a.segundos);
  if (props.orden === "ultimos") lista = [...v.juegos].sort((a, b) => (b.ultima ?? -1) - (a.ultima ?? -1));
  const valor = (j: JuegoVista) => (props.orden === "recientes" ? j.recientes : j.segundos);
  const maximo = Math.max(1, ...lista.map(valor));
  const d = r.destacado;
  return (
    <>
      <div className="horas-tiles">
        <div className="tarjeta horas-tile"><strong>{duracion(r.total)}</strong><span>Horas en total</span></div>
        <div className="tarjeta horas-tile"><strong>{duracion(r.recientes)}</strong><span>Últimas 2 semanas</span></div>
        <div className="tarjeta horas-tile"><strong>{numeroAr(v.juegos.length)}</strong><span>{v.juegos.length === 1 ? "Juego" : "Juegos"}</span></div>
        <div className="tarjeta horas-tile"><strong>{numeroAr(r.sesiones)}</strong><span>{r.sesiones === 1 ? "Sesión" : "Sesiones"}</span></div>
      </div>
      {v.juegos.length > 0 && (
        <div className="horas-actividad">
          <section className="tarjeta">
            <h3>
              Actividad{" "}
              <span className="suave">
                {r.diasActivos} de 14 días
                {r.cambio !== null && (
                  <span className={r.cambio >= 0 ? "sube" : "baja"}>{` · ${r.cambio >= 0 ? "+" : ""}${r.cambio}% que las 2 semanas anteriores`}</span>
                )}
              </span>
            </h3>
            <div className="horas-barras" role="img" aria-label={`Horas jugadas por día en las últimas 2 semanas: ${duracion(r.recientes)} en total`}>
              {r.barras.map((b, i) => {
                const f = fechaLocal(b.dia);
                const detalle = b.total > 0
                  ? Object.entries(b.juegos).sort((x, y) => y[1] - x[1]).map(([id, s]) => `${nombres.get(id) ?? id}: ${duracion(s)}`).join("\n")
                  : "Sin jugar";
                const titulo = `${f.toLocaleDateString("es-AR", { weekday: "long", day: "numeric", month: "short" })}\n${detalle}`;
                return (
                  <div key={b.dia} className={`horas-barra${i === 13 ? " hoy" : ""}`} title={titulo}>
                    <span style={{ height: b.total > 0 ? `${Math.max(4, (b.total / r.maximoDia) * 100)}%` : 0 }} />
                    <small>{DIAS_LETRA[f.getDay()]}</small>
                  </div>
                );
              })}
            </div>
          </section>
          {d && (
            <section className="tarjeta horas-destacado" style={img(d.id).heroe ? { backgroundImage: `url("${img(d.id).heroe}")` } : undefined}>
              <span className="chip">{v.jugando.includes(d.id) ? "Jugando ahora" : props.textos.destacado}</span>
              <Logo src={img(d.id).logo} nombre={d.nombre} />
              <div className="horas-destacado-cifras">
                <span><strong>{duracion(d.segundos)}</strong> en total</span>
                <span><strong>{r.total > 0 ? Math.round((d.segundos / r.total) * 100) : 0}%</strong> {props.textos.tiempo}</span>
                <span><strong>{duracion(d.recientes)}</strong> 2 semanas</span>
              </div>
            </section>
          )}
        </div>
      )}
      <section className="tarjeta">
        <h3>{props.textos.juegos}</h3>
        {v.juegos.length > 1 && (
          <div className="horas-pestanas" role="tablist">
            {([["mas", "Más jugados"], ["recientes", "Últimas 2 semanas"], ["ultimos", "Jugados hace poco"]] as const).map(([id, t]) => (
              <button key={id} type="button" role="tab" aria-selected={props.orden === id} onClick={() => props.setOrden(id)}>{t}</button>
            ))}
          </div>
        )}
        {lista.length === 0 ? (
          <p className="vacio">{props.orden === "recientes" && v.juegos.length > 0 ? props.textos.sin14 : props.textos.vacio}</p>
        ) : (
          <ol className="horas-lista">
            {lista.map((j, i) => {
              const partes: string[] = [];
              if (v.jugando.includes(j.id)) partes.push("Jugando ahora");
              else if (j.ultima) partes.push(`Última vez ${haceTiempo(j.ultima, ahora)}`);
              if (j.sesiones > 0) partes.push(`${numeroAr(j.sesiones)} ${j.sesiones === 1 ? "sesión" : "sesiones"}`);
              if (j.sesiones > 0 && j.segundos / j.sesiones >= 60) partes.push(`${duracion(j.segundos / j.sesiones)} por sesión`);
              return (
                <li key={j.id} className="horas-fila">
                  <span className="suave">{i + 1}</span>
                  <Portada src={img(j.id).portada} nombre={j.nombre} />
                  <div className="horas-fila-nombre">
                    <strong>{j.nombre || j.id}</strong>
                    <small className="suave">{partes.join(" · ")}</small>
                    <span className="horas-fila-barra"><span style={{ width: `${Math.max(2, (valor(j) / maximo) * 100)}%` }} /></span>
                  </div>
                  <div className="horas-fila-cifra"><strong>{j.recientes > 0 ? duracion(j.recientes) : "—"}</strong><small>2 semanas</small></div>
                  <div className="horas-fila-cifra">
                    <strong>{duracion(j.segundos)}</strong>
                    <small>{`${r.total > 0 ? Math.round((j.segundos / r.total) * 100) : 0}% del total`}</small>
                  </div>
                </li>
              );
            })}
          </ol>
        )}
      </section>
    </>
  );
}

function Logo(props: { src: string | null; nombre: string }) {
  const [roto, setRoto] = useState(false);
  if (!props.src || roto) return <strong className="horas-logo-texto">{props.nombre}</strong>;
  return <img className="horas-logo" src={props.src} alt={props.nombre} onError={() => setRoto(true)} />;
}

interface Encontrado {
  usuario: string;
  foto: string | null;
  nombre: string | null;
  pais: string | null;
  horas: number | null;
}

function BuscadorJugadores(props: { alElegir: (usuario: string) => void }) {
  const [texto, setTexto] = useState("");
  const [abierto, setAbierto] = useState(false);
  const [estado, setEstado] = useState<{ buscando: boolean; error: string | null; lista: Encontrado[] | null }>({ buscando: false, error: null, lista: null });
  const [marcado, setMarcado] = useState(0);
  const turno = useRef(0);
  const caja = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const q = consultaBusqueda(texto);
    const mio = ++turno.current;
    if (!q) {
      setAbierto(false);
      setEstado({ buscando: false, error: null, lista: null });
      return;
    }
    setAbierto(true);
    setEstado((e) => ({ ...e, buscando: e.lista === null }));
    const t = setTimeout(async () => {
      const r = await backend.rpc("buscar_jugadores", { p_texto: q });
      if (mio !== turno.current) return;
      if (r.error) setEstado({ buscando: false, error: r.error.message, lista: null });
      else {
        setEstado({ buscando: false, error: null, lista: Array.isArray(r.data) ? (r.data as Encontrado[]) : [] });
        setMarcado(0);
      }
    }, 250);
    return () => clearTimeout(t);
  }, [texto]);

  useEffect(() => {
    const fuera = (e: MouseEvent) => {
      if (caja.current && !caja.current.contains(e.target as Node)) setAbierto(false);
    };
    document.addEventListener("mousedown", fuera);
    return () => document.removeEventListener("mousedown", fuera);
  }, []);

  const elegir = (u: string) => {
    setAbierto(false);
    setTexto("");
    props.alElegir(u);
  };
  const lista = estado.lista ?? [];
  return (
    <div className="buscar-jugadores" ref={caja}>
      <Search size={16} aria-hidden="true" />
      <input
        type="search"
        aria-label="Buscar jugadores"
        placeholder="Buscar jugadores por @usuario o nombre…"
        value={texto}
        onChange={(e) => setTexto(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Escape") setAbierto(false);
          if (!abierto || lista.length === 0) return;
          if (e.key === "ArrowDown") {
            e.preventDefault();
            setMarcado((m) => (m + 1) % lista.length);
          } else if (e.key === "ArrowUp") {
            e.preventDefault();
            setMarcado((m) => (m - 1 + lista.length) % lista.length);
          } else if (e.key === "Enter") {
            elegir(lista[marcado].usuario);
          }
        }}
      />
      {texto && (
        <button type="button" className="boton-icono" aria-label="Borrar búsqueda" onClick={() => setTexto("")}>
          <X size={14} />
        </button>
      )}
      {abierto && (
        <div className="buscar-jugadores-lista" role="listbox" aria-label="Jugadores encontrados">
          {estado.buscando && <p className="suave">Buscando…</p>}
          {estado.error && <p className="error">{`No se pudo buscar: ${estado.error}`}</p>}
          {estado.lista && lista.length === 0 && <p className="suave">{`No hay jugadores con «${texto.trim()}».`}</p>}
          {lista.map((j, i) => (
            <div key={j.usuario} role="option" aria-selected={i === marcado} className="buscar-jugadores-fila" onMouseDown={() => elegir(j.usuario)}>
              <Avatar foto={urlFoto(j.foto)} nombre={j.usuario} tamano={32} />
              <div>
                <strong>@{j.usuario}</strong>
                <small className="suave">{[j.nombre, nombrePais(j.pais)].filter(Boolean).join(" · ") || "Jugador de Ombrevale"}</small>
              </div>
              {j.horas !== null && j.horas !== undefined && <span className="suave">{duracion(Number(j.horas))}</span>}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

type Otro = { cargando: true } | { cargando: false; error: string } | { cargando: false; nulo: true } | { cargando: false; datos: Record<string, unknown> };

export function Perfil() {
  const { sesion, usuario } = useCuenta();
  const [vista, setVista] = useState<VistaHoras | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [cargando, setCargando] = useState(false);
  const [imagenes, setImagenes] = useState<Record<string, Imagenes>>({});
  const [foto, setFoto] = useState<string | null>(null);
  const [creado, setCreado] = useState<string | null>(null);
  const [publicas, setPublicas] = useState<boolean | null>(null);
  const [cambiando, setCambiando] = useState(false);
  const [orden, setOrden] = useState<Orden>("mas");
  const [otroNombre, setOtroNombre] = useState<string | null>(null);
  const [otro, setOtro] = useState<Otro | null>(null);
  const elegido = useRef<string | null>(null);

  const cargar = useCallback(async (subirAntes: boolean) => {
    setCargando(true);
    try {
      if (subirAntes) await horasSubir().catch(() => {});
      setVista(await horasCargar());
      setError(null);
    } catch (e) {
      setError(`No se pudieron leer tus horas: ${textoDeFallo(e)}`);
    } finally {
      setCargando(false);
    }
  }, []);

  useEffect(() => {
    let vivo = true;
    void cargar(true);
    const parar = escuchar("horas", () => void horasCargar().then((v) => vivo && (setVista(v), setError(null)), () => {}));
    const manuales = leerJson<unknown>("juegos-manuales", []);
    comandos.juegos(Array.isArray(manuales) ? manuales.filter((x): x is string => typeof x === "string") : []).then(
      (lista) => {
        if (!vivo || !Array.isArray(lista)) return;
        const m: Record<string, Imagenes> = {};
        for (const j of lista) if (esObjeto(j) && typeof j.id === "string") m[j.id] = imagenesDe(j.id, j);
        setImagenes(m);
      },
      () => {},
    );
    comandos.usuario().then((u) => vivo && esObjeto(u) && setFoto(imagenDeDatos(u.foto)), () => {});
    if (sesion) {
      void backend
        .from("perfiles")
        .select("creado,horas_publicas")
        .eq("id", sesion.user.id)
        .maybeSingle<{ creado: string; horas_publicas: boolean }>()
        .then(({ data, error: e }) => {
          if (!vivo) return;
          if (data?.creado) setCreado(data.creado);
          setPublicas(!e && data ? data.horas_publicas === true : false);
        });
    }
    return () => {
      vivo = false;
      void parar.then((f) => f()).catch(() => {});
    };
  }, [cargar, sesion]);

  const volver = useCallback(() => {
    setOtroNombre(null);
    setOtro(null);
    elegido.current = null;
  }, []);

  const verJugador = useCallback(
    (u: string) => {
      // One's own user name (any case) is the own profile.
      if (usuario && u.toLowerCase() === usuario.toLowerCase()) return volver();
      elegido.current = u;
      setOtroNombre(u);
      setOtro({ cargando: true });
      setOrden("mas");
      void backend.rpc("perfil_publico", { p_usuario: u }).then(({ data, error: e }) => {
        if (elegido.current !== u) return;
        if (e) setOtro({ cargando: false, error: e.message });
        else if (data === null || !esObjeto(data)) setOtro({ cargando: false, nulo: true });
        else setOtro({ cargando: false, datos: data });
      });
    },
    [usuario, volver],
  );

  const cambiarPublicas = async (v: boolean) => {
    setCambiando(true);
    const { error: e } = await backend.rpc("cambiar_horas_publicas", { p_publicas: v });
    setCambiando(false);
    if (e) setError(e.message);
    else setPublicas(v);
  };

  const ahora = new Date();
  const email = sesion?.user.email ?? "";
  const r = vista ? resumir(vista, ahora) : null;
  const heroe = r?.destacado ? (imagenes[r.destacado.id] ?? imagenesDe(r.destacado.id, undefined)).heroe : null;
  let estadoLinea = "Las horas se cuentan solas cada vez que abrís un juego, aunque la app esté en la bandeja.";
  if (r && r.enJuego.length > 0) estadoLinea = `Jugando a ${r.enJuego.map((j) => j.nombre).join(", ")}`;
  else if (vista && vista.juegos[0]?.ultima) {
    const ultimo = [...vista.juegos].sort((a, b) => (b.ultima ?? 0) - (a.ultima ?? 0))[0];
    estadoLinea = `Último juego: ${ultimo.nombre}, ${haceTiempo(ultimo.ultima, ahora)}`;
  }

  return (
    <div className="pagina perfil">
      <div className="perfil-barra">
        <BuscadorJugadores alElegir={verJugador} />
        {otroNombre && (
          <button type="button" className="boton" onClick={volver}>
            Mi perfil
          </button>
        )}
        {!otroNombre && publicas !== null && (
          <div className="perfil-publicas">
            <div>
              <strong>Mostrar mis horas</strong>
              <small className="suave">{publicas ? "Otros jugadores ven tus horas y tu actividad" : "Tus horas solo las ves vos"}</small>
            </div>
            <Interruptor etiqueta="Mostrar mis horas a otros jugadores" activo={publicas} deshabilitado={cambiando} onCambio={(v) => void cambiarPublicas(v)} />
          </div>
        )}
      </div>
      {otroNombre ? (
        <PerfilDeOtro nombre={otroNombre} otro={otro} orden={orden} setOrden={setOrden} imagenes={imagenes} />
      ) : (
        <>
          {error && <p className="mensaje error" role="alert">{error}</p>}
          {vista?.sinNube && <p className="mensaje aviso" role="status">Sin conexión: se muestran las horas de esta PC. Cuando vuelva internet se suman a tu cuenta.</p>}
          <section className="tarjeta perfil-cabeza" style={heroe ? { backgroundImage: `url("${heroe}")` } : undefined}>
            <Avatar foto={foto} nombre={usuario ?? email} tamano={72} clase="grande" />
            <div>
              {creado && <small className="suave">{`Miembro desde ${mesAnio(creado)}`}</small>}
              <h2>{usuario ? `@${usuario}` : email}</h2>
              <p className="suave">{estadoLinea}</p>
            </div>
            <button type="button" className={`boton-icono${cargando ? " girando" : ""}`} aria-label="Actualizar" title="Actualizar" onClick={() => void cargar(true)} disabled={cargando}>
              <RefreshCw size={16} />
            </button>
          </section>
          {vista && <VistaDeHoras vista={vista} imagenes={imagenes} textos={TEXTOS_PROPIOS} orden={orden} setOrden={setOrden} />}
        </>
      )}
    </div>
  );
}

function PerfilDeOtro(props: { nombre: string; otro: Otro | null; orden: Orden; setOrden: (o: Orden) => void; imagenes: Record<string, Imagenes> }) {
  const o = props.otro;
  const [aviso, setAviso] = useState<string | null>(null);
  if (!o || o.cargando) return <section className="tarjeta cargando" aria-label="Cargando perfil" aria-busy="true" />;
  if ("error" in o) return <p className="mensaje error" role="alert">{`No se pudo abrir el perfil: ${o.error}`}</p>;
  if ("nulo" in o) return <p className="vacio">{`No hay ningún jugador con el usuario @${props.nombre}.`}</p>;
  const d = o.datos;
  const usuario = typeof d.usuario === "string" ? d.usuario : props.nombre;
  const juegos = Array.isArray(d.perfilesJuego) ? d.perfilesJuego.filter((x): x is string => typeof x === "string") : [];
  const vista = d.horasPublicas === true && Array.isArray(d.juegos) ? vistaPublica(d.juegos, d.dias, new Date()) : null;
  return (
    <>
      <TarjetaJugador usuario={usuario} jugador={esObjeto(d.jugador) ? (d.jugador as Jugador) : null} esMio={d.esMio === true} detalle={`Miembro desde ${mesAnio(typeof d.creado === "string" ? d.creado : null)}`} alMensaje={setAviso} />
      {aviso && <p className="mensaje error" role="alert">{aviso}</p>}
      {juegos.length > 0 && (
        <section className="tarjeta">
          <h3>Subió su configuración de</h3>
          <div className="chips">{juegos.map((j) => <span key={j} className="chip">{juegoPorId(j)?.nombre ?? j}</span>)}</div>
          <p className="suave">Está en Mientras jugás → Perfiles de juego.</p>
        </section>
      )}
      {vista ? (
        <VistaDeHoras vista={vista} imagenes={props.imagenes} textos={TEXTOS_OTRO} orden={props.orden} setOrden={props.setOrden} />
      ) : (
        <p className="vacio">{`@${usuario} no muestra sus horas de juego.`}</p>
      )}
    </>
  );
}
