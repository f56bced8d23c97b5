// "Programas al prender": what starts with Windows, judged by the rule
// table, with a switch per entry and one button for the recommended ones.
import { FolderOpen, RefreshCw } from "lucide-react";
import { useCallback, useEffect, useMemo, useState } from "react";
import { abrir } from "../../confianza";
import { Ayuda, Casilla, Eleccion, Interruptor, LineaMensaje, type Mensaje } from "../../componentes/controles";
import { usePreguntar } from "../../componentes/dialogo";
import { comandos, textoDeFallo } from "../../servicios/comandos";
import { bool, lista, obj, texto } from "../leer";
import {
  ETIQUETA_IMPACTO,
  ETIQUETA_VEREDICTO,
  colorAnillo,
  juzgar,
  ordenar,
  sePuedeSacar,
  type EntradaInicio,
  type Juicio,
} from "./reglas";

type Filtro = "todos" | "sacar" | "arrancan" | "noArrancan";

export function leerEntrada(v: unknown): EntradaInicio {
  const o = obj(v);
  return {
    id: texto(o.id),
    nombre: texto(o.nombre),
    exe: texto(o.exe),
    fabricante: texto(o.fabricante),
    descripcion: texto(o.descripcion),
    origen: texto(o.origen),
    tipo: texto(o.tipo),
    ambito: texto(o.ambito),
    clave: texto(o.clave),
    activo: bool(o.activo),
    existe: bool(o.existe),
    microsoft: bool(o.microsoft),
    propio: bool(o.propio),
    bloqueado: bool(o.bloqueado),
    icono: typeof o.icono === "string" && o.icono.startsWith("data:image/png;base64,") ? o.icono : null,
  };
}

function carpetaDe(exe: string): string {
  const i = Math.max(exe.lastIndexOf("\\"), exe.lastIndexOf("/"));
  return i > 0 ? exe.slice(0, i) : exe;
}

interface Fila {
  e: EntradaInicio;
  j: Juicio | null;
}

export function InicioWindows() {
  const [entradas, setEntradas] = useState<EntradaInicio[] | null>(null);
  const [buscando, setBuscando] = useState(false);
  const [mensaje, setMensaje] = useState<Mensaje>(null);
  const [conWindows, setConWindows] = useState(false);
  const [filtro, setFiltro] = useState<Filtro>("todos");
  const [busqueda, setBusqueda] = useState("");
  const [aplicando, setAplicando] = useState<Set<string>>(new Set());
  const [sacandoTodo, setSacandoTodo] = useState(false);
  const [preguntar, dialogo] = usePreguntar();

  const leer = useCallback(async () => {
    setBuscando(true);
    try {
      const r = await comandos.inicioListar();
      setEntradas(lista(r).map(leerEntrada));
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    } finally {
      setBuscando(false);
    }
  }, []);

  useEffect(() => {
    void leer();
  }, [leer]);

  const filas: Fila[] = useMemo(() => (entradas ?? []).map((e) => ({ e, j: juzgar(e) })), [entradas]);
  const deWindows = filas.filter((f) => f.e.microsoft).length;
  const visibles = filas.filter((f) => conWindows || !f.e.microsoft);
  const sacables = visibles.filter((f) => sePuedeSacar(f.e, f.j));
  const arrancan = visibles.filter((f) => f.e.activo).length;
  const q = busqueda.trim().toLowerCase();
  const mostradas = ordenar(
    visibles.filter((f) => {
      if (filtro === "sacar" && !(f.j?.veredicto === "sacar" && f.e.activo)) return false;
      if (filtro === "arrancan" && !f.e.activo) return false;
      if (filtro === "noArrancan" && f.e.activo) return false;
      if (!q) return true;
      return [f.e.nombre, f.e.fabricante, f.e.descripcion, f.e.exe].some((t) => t.toLowerCase().includes(q));
    }),
  );

  async function aplicar(cambios: EntradaInicio[], activar: boolean, descripcion: string): Promise<number> {
    const ids = new Set(cambios.map((e) => e.id));
    setAplicando((a) => new Set([...a, ...ids]));
    setEntradas((l) => l?.map((e) => (ids.has(e.id) ? { ...e, activo: activar } : e)) ?? l);
    let hechos = 0;
    try {
      const r = obj(
        await comandos.inicioAplicar(
          cambios.map((e) => ({ tipo: e.tipo, ambito: e.ambito, clave: e.clave, activar })),
          descripcion,
        ),
      );
      hechos = lista(r.previos).length;
      const errores = lista(r.errores).map((x) => texto(x)).filter(Boolean);
      if (errores.length) setMensaje({ texto: "No se pudieron cambiar: " + errores.join(" · "), error: true });
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    } finally {
      setAplicando((a) => new Set([...a].filter((id) => !ids.has(id))));
    }
    await leer();
    return hechos;
  }

  async function cambiar(e: EntradaInicio, activar: boolean) {
    setMensaje(null);
    if (!activar && e.propio) {
      const si = await preguntar({
        titulo: "Sacar Ombrevale Lumo del inicio",
        texto:
          "Si la app no arranca con Windows, dejan de funcionar solos el Modo Competitivo automático, el Guardián, la limpieza automática y el conteo de horas de juego hasta que la abras. Se puede volver a prender cuando quieras.",
        aceptar: "Sacar igual",
        peligro: true,
      });
      if (!si) return;
    }
    const descripcion = [activar ? "Prendiste" : "Sacaste", e.nombre, activar ? "en" : "del", "inicio de Windows"].join(" ");
    await aplicar([e], activar, descripcion);
  }

  async function sacarRecomendado() {
    const lote = sacables.map((f) => f.e);
    if (!lote.length) return;
    setMensaje(null);
    const si = await preguntar({
      titulo: "Sacar lo recomendado",
      texto:
        "Van a dejar de arrancar con Windows " +
        lote.length +
        " programas: " +
        lote.map((e) => e.nombre).join(", ") +
        ". No se desinstala nada: los abrís cuando los necesites. Se puede deshacer desde Restauración.",
      aceptar: "Sacar",
    });
    if (!si) return;
    setSacandoTodo(true);
    try {
      const n = await aplicar(lote, false, `Sacaste ${lote.length} programas del inicio de Windows`);
      if (n > 0)
        setMensaje((m) =>
          m?.error
            ? m
            : {
                texto: `Listo: ${n} programas ya no arrancan con Windows. Lo vas a notar la próxima vez que prendas la PC.`,
                error: false,
              },
        );
    } finally {
      setSacandoTodo(false);
    }
  }

  const color = colorAnillo(sacables.length);
  const vacio = q ? "No hay nada con ese nombre." : filtro === "sacar" ? "No queda nada para sacar." : "No hay nada en esta lista.";
  const grupos: [string, Fila[]][] = [
    ["Programas", mostradas.filter((f) => f.e.tipo !== "tarea")],
    ["Tareas al iniciar sesión", mostradas.filter((f) => f.e.tipo === "tarea")],
  ];
  const totalGrupo = (tarea: boolean) => visibles.filter((f) => (f.e.tipo === "tarea") === tarea);

  return (
    <div className="pagina ancha inicio-windows">
      <LineaMensaje mensaje={mensaje} />
      <div className="columnas">
        <div className="principal">
          <div className="herramientas-fila">
            <Eleccion<Filtro>
              etiqueta="Filtro"
              valor={filtro}
              opciones={[
                ["todos", "Todos"],
                ["sacar", "Se pueden sacar"],
                ["arrancan", "Arrancan"],
                ["noArrancan", "No arrancan"],
              ]}
              onCambio={setFiltro}
            />
            <input type="search" className="entrada" aria-label="Buscar" placeholder="Buscar" value={busqueda} onChange={(ev) => setBusqueda(ev.target.value)} />
            <button type="button" className="boton" disabled={buscando} onClick={() => void leer()}>
              <RefreshCw size={14} className={buscando ? "gira" : undefined} /> Volver a revisar
            </button>
          </div>
          <label className="casilla-linea">
            <Casilla etiqueta="Mostrar también las tareas de Windows" activo={conWindows} onCambio={setConWindows} />
            {"Mostrar también las tareas de Windows (" + deWindows + "). Mejor no tocarlas."}
          </label>
          {buscando && entradas === null && (
            <p className="suave">Buscando en el registro, las carpetas de Inicio, las apps de la Store y las tareas programadas…</p>
          )}
          {entradas !== null && mostradas.length === 0 && <p className="vacio">{vacio}</p>}
          {grupos.map(([titulo, fs]) =>
            fs.length === 0 ? null : (
              <section key={titulo} className="grupo-lista" aria-label={titulo}>
                <h2>
                  {titulo}{" "}
                  <span className="suave">
                    {totalGrupo(titulo !== "Programas").filter((f) => f.e.activo).length}/{totalGrupo(titulo !== "Programas").length}
                  </span>
                </h2>
                <ul className="lista-inicio">
                  {fs.map((f) => (
                    <FilaEntrada key={f.e.id} fila={f} aplicando={aplicando.has(f.e.id)} onCambio={(v) => void cambiar(f.e, v)} onCarpeta={() => abrir(carpetaDe(f.e.exe)).catch((err) => setMensaje({ texto: textoDeFallo(err), error: true }))} />
                  ))}
                </ul>
              </section>
            ),
          )}
        </div>
        <aside className="lateral-pagina" aria-label="Resumen">
          <div className={`anillo ${color}`} role="img" aria-label={`${arrancan} de ${visibles.length} arrancan`}>
            <strong>
              {arrancan}/{visibles.length}
            </strong>
          </div>
          <p className="resumen-anillo">{sacables.length > 0 ? `${sacables.length} se pueden sacar` : "Arranque limpio"}</p>
          <button type="button" className="boton primario" disabled={sacables.length === 0 || sacandoTodo} onClick={() => void sacarRecomendado()}>
            {sacandoTodo ? "Aplicando…" : "Sacar lo recomendado"}
          </button>
          <p className="nota">
            Sacar un programa del inicio no lo desinstala: solo deja de abrirse solo. Es lo mismo que hace el Administrador de tareas y cada cambio se deshace desde Restauración.
          </p>
        </aside>
      </div>
      {dialogo}
    </div>
  );
}

function FilaEntrada(props: { fila: Fila; aplicando: boolean; onCambio: (v: boolean) => void; onCarpeta: () => void }) {
  const { e, j } = props.fila;
  const detalle = [e.fabricante || e.descripcion, e.origen].filter(Boolean).join(" · ");
  return (
    <li className="entrada-inicio" data-id={e.id}>
      {e.icono ? <img className="icono" src={e.icono} alt="" /> : <span className="icono inicial">{(e.nombre[0] ?? "?").toUpperCase()}</span>}
      <div className="entrada-texto">
        <div className="entrada-nombre">
          <span className="nombre">{e.nombre}</span>
          {j && (
            <span className={`chip veredicto ${j.veredicto}`}>
              {ETIQUETA_VEREDICTO[j.veredicto]}
              <Ayuda texto={j.motivo} />
            </span>
          )}
        </div>
        <div className="suave">{detalle}</div>
      </div>
      {e.activo && j && <span className={`chip impacto ${j.impacto}`}>{ETIQUETA_IMPACTO[j.impacto]}</span>}
      {e.existe && (
        <button type="button" className="boton-icono" aria-label="Abrir la carpeta del programa" title="Abrir la carpeta del programa" onClick={props.onCarpeta}>
          <FolderOpen size={14} />
        </button>
      )}
      <span className="estado">{props.aplicando ? "Aplicando…" : e.activo ? "Arranca" : "No arranca"}</span>
      <Interruptor etiqueta={e.nombre} activo={e.activo} deshabilitado={e.bloqueado || props.aplicando} onCambio={props.onCambio} />
    </li>
  );
}
