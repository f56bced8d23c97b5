// "Desinstalador": installed programs and Store apps, the suggested ones,
// uninstalling one or several with the leftover search, and the forced
// removal of a program whose own uninstaller fails.
import { Trash2 } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { bytes, fecha } from "../../componentes/formatos";
import { Casilla, Eleccion, Interruptor, LineaMensaje, type Mensaje } from "../../componentes/controles";
import { Modal, usePreguntar } from "../../componentes/dialogo";
import { puntoPrimero } from "../../componentes/restauracion";
import { comandos, textoDeFallo } from "../../servicios/comandos";
import { bool, lista, obj, texto } from "../leer";
import {
  ETIQUETA_ESTADO,
  GRUPOS_RESTOS,
  ORDEN_INICIAL,
  REVISANDO,
  cambiarOrden,
  esperarAlMenos,
  filtrar,
  leerApp,
  leerResto,
  notasBorradoAutomatico,
  notasRevision,
  ordenar,
  plural,
  porcentaje,
  rutaVisible,
  type App,
  type Detalle,
  type Filtro,
  type Orden,
  type Resto,
  type Resultado,
} from "./logica";

interface Revision {
  app: Resultado;
  restos: Resto[];
  forzado: boolean;
}

interface Progreso {
  indice: number;
  total: number;
  etapa: number;
  etapas: string[];
  app: App;
  seguros?: number;
}

export function Desinstalador() {
  const [apps, setApps] = useState<App[] | null>(null);
  const [detalles, setDetalles] = useState<Record<string, Detalle>>({});
  const [mensaje, setMensaje] = useState<Mensaje>(null);
  const [filtro, setFiltro] = useState<Filtro>("todas");
  const [busqueda, setBusqueda] = useState("");
  const [orden, setOrden] = useState<Orden>({ columna: "nombre", asc: ORDEN_INICIAL.nombre });
  const [elegidas, setElegidas] = useState<string[]>([]);
  const [foco, setFoco] = useState<string | null>(null);
  const [confirmar, setConfirmar] = useState<App[] | null>(null);
  const [conPunto, setConPunto] = useState(false);
  const [autoBorrar, setAutoBorrar] = useState(true);
  const [progreso, setProgreso] = useState<Progreso | null>(null);
  const [resultados, setResultados] = useState<Resultado[] | null>(null);
  const [cola, setCola] = useState<Revision[]>([]);
  const [forzando, setForzando] = useState<string | null>(null);
  const [preguntar, dialogo] = usePreguntar();
  const carga = useRef(0);

  const cargar = useCallback(async () => {
    const mia = ++carga.current;
    let lista_: App[];
    try {
      lista_ = lista(await comandos.appsListar()).map(leerApp);
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
      return;
    }
    if (mia !== carga.current) return;
    setApps(lista_);
    const ids = new Set(lista_.map((a) => a.id));
    setElegidas((l) => l.filter((id) => ids.has(id)));
    const juntar = (r: unknown) => {
      const o = obj(r);
      setDetalles((d) => {
        const n = { ...d };
        for (const [id, v] of Object.entries(o)) n[id] = { ...n[id], ...(obj(v) as Detalle) };
        return n;
      });
    };
    for (let i = 0; i < lista_.length && mia === carga.current; i += 25) {
      const lote = lista_.slice(i, i + 25).map((a) => ({ id: a.id, tipo: a.tipo, ruta: a.ruta, icono: a.icono }));
      await comandos.appsDetalles(lote, "iconos").then(juntar, () => {});
    }
    const sinDatos = lista_.filter((a) => a.ruta && (a.tamano === null || a.fecha === null));
    for (let i = 0; i < sinDatos.length && mia === carga.current; i += 25) {
      const lote = sinDatos.slice(i, i + 25).map((a) => ({ id: a.id, ruta: a.ruta, sinTamano: a.tamano === null, sinFecha: a.fecha === null }));
      await comandos.appsDetalles(lote, "tamanos").then(juntar, () => {});
    }
  }, []);

  useEffect(() => {
    void cargar();
    return () => {
      carga.current++;
    };
  }, [cargar]);

  const tam = (a: App) => detalles[a.id]?.tamano ?? a.tamano;
  const fec = (a: App) => detalles[a.id]?.fecha ?? a.fecha;
  const todas = apps ?? [];
  const mostradas = ordenar(filtrar(todas, filtro, busqueda), orden, detalles);
  const sugeridas = todas.filter((a) => a.sugerida);
  const total = todas.reduce((s, a) => s + (tam(a) ?? 0), 0);
  const enfocada = todas.find((a) => a.id === foco) ?? mostradas[0];

  function marcarTodas() {
    const ids = mostradas.map((a) => a.id);
    const todasMarcadas = ids.every((id) => elegidas.includes(id));
    setElegidas((l) => (todasMarcadas ? l.filter((id) => !ids.includes(id)) : [...new Set([...l, ...ids])]));
  }

  async function ejecutar(lote: App[]) {
    setConfirmar(null);
    setMensaje(null);
    if (conPunto) {
      setProgreso({ indice: 1, total: lote.length, etapa: 0, etapas: ["Preparando"], app: lote[0] });
      const seguir = await puntoPrimero(() => comandos.restauracionCrear(), preguntar, textoDeFallo);
      if (!seguir) {
        setProgreso(null);
        return;
      }
    }
    const etapas = autoBorrar ? ["Desinstalando", "Buscando restos", "Borrando restos"] : ["Desinstalando", "Buscando restos"];
    const hechos: Resultado[] = [];
    const revisar: Revision[] = [];
    for (const [i, app] of lote.entries()) {
      setProgreso({ indice: i + 1, total: lote.length, etapa: 0, etapas, app });
      const r: Resultado = { id: app.id, nombre: app.nombre, tipo: app.tipo, estado: "ok", detalle: "", pista: app.pista, notas: [] };
      try {
        const a = obj(await esperarAlMenos(comandos.appDesinstalar(app.id, app.nombre), 900));
        if (bool(a.sigue)) r.estado = "abierto";
        else r.pista = a.pista ?? app.pista;
      } catch (e) {
        r.estado = "error";
        r.detalle = textoDeFallo(e);
      }
      if (r.estado === "ok" && r.pista) {
        setProgreso({ indice: i + 1, total: lote.length, etapa: 1, etapas, app });
        try {
          const restos = lista(await esperarAlMenos(comandos.restosBuscar(r.pista, false), 1400)).map(leerResto);
          if (restos.length === 0) r.notas.push("No quedaron restos.");
          else if (!autoBorrar) {
            r.notas.push(`${restos.length} ${plural(restos.length, "resto quedó", "restos quedaron")} para revisar.`);
            revisar.push({ app: r, restos, forzado: false });
          } else {
            const seguros = restos.filter((x) => x.seguro);
            const dudosos = restos.length - seguros.length;
            let borrados = 0;
            let fallidos = 0;
            if (seguros.length) {
              setProgreso({ indice: i + 1, total: lote.length, etapa: 2, etapas, app, seguros: seguros.length });
              const b = obj(await esperarAlMenos(comandos.restosBorrar(app.nombre, seguros, false), Math.min(140 * seguros.length, 2500)));
              const res = lista(b.resultados).map(obj);
              borrados = res.filter((x) => bool(x.ok)).length;
              fallidos = res.length - borrados;
              await new Promise((ok) => setTimeout(ok, Math.min(45 * seguros.length, 900) + 700));
            }
            r.notas.push(...notasBorradoAutomatico(borrados, fallidos, dudosos));
          }
        } catch (e) {
          r.notas.push("No se pudieron limpiar los restos: " + textoDeFallo(e));
        }
      }
      hechos.push(r);
    }
    setProgreso(null);
    setResultados(hechos);
    setCola(revisar);
    setElegidas([]);
    void cargar();
  }

  async function forzar(r: Resultado) {
    const si = await preguntar({
      titulo: "Forzar desinstalación de " + r.nombre,
      texto:
        "Se busca la carpeta del programa, su entrada en la lista de programas, accesos directos, registro, tareas y servicios, sin usar su desinstalador. Antes de borrar vas a ver la lista para elegir. Se puede deshacer desde Restauración.",
      aceptar: "Buscar",
      peligro: true,
    });
    if (!si) return;
    setForzando(r.id);
    try {
      const pista = r.pista ?? (await comandos.appPista(r.id));
      const restos = lista(await comandos.restosBuscar(pista, true)).map(leerResto);
      if (restos.length === 0) anotar(r.id, ["No se encontró nada para borrar."]);
      else setCola((c) => [...c, { app: r, restos, forzado: true }]);
    } catch (e) {
      anotar(r.id, ["No se pudo buscar: " + textoDeFallo(e)]);
    } finally {
      setForzando(null);
    }
  }

  function anotar(id: string, notas: string[], estado?: Resultado["estado"]) {
    setResultados((l) => l?.map((x) => (x.id === id ? { ...x, notas, estado: estado ?? x.estado } : x)) ?? l);
  }

  const elegidasApps = todas.filter((a) => elegidas.includes(a.id));
  return (
    <div className="pagina ancha desinstalador">
      <LineaMensaje mensaje={mensaje} />
      <div className="columnas">
        <div className="principal">
          <div className="herramientas-fila">
            <Eleccion<Filtro>
              etiqueta="Filtro"
              valor={filtro}
              opciones={[
                ["todas", "Todas"],
                ["sugeridas", "Sugeridas"],
                ["store", "Microsoft Store"],
                ["programas", "Programas"],
              ]}
              onCambio={setFiltro}
            />
            <input type="search" className="entrada" aria-label="Buscar una app" placeholder="Buscar una app" value={busqueda} onChange={(e) => setBusqueda(e.target.value)} />
          </div>
          <table className="tabla" aria-label="Apps instaladas">
            <thead>
              <tr>
                <th>
                  <Casilla etiqueta="Marcar todas" activo={mostradas.length > 0 && mostradas.every((a) => elegidas.includes(a.id))} onCambio={marcarTodas} />
                </th>
                {(
                  [
                    ["nombre", "Nombre"],
                    ["tamano", "Tamaño"],
                    ["fecha", "Instalado"],
                  ] as const
                ).map(([c, t]) => (
                  <th key={c} aria-sort={orden.columna === c ? (orden.asc ? "ascending" : "descending") : "none"}>
                    <button type="button" className="enlace-texto" onClick={() => setOrden((o) => cambiarOrden(o, c))}>
                      {t}
                    </button>
                  </th>
                ))}
                <th />
              </tr>
            </thead>
            <tbody>
              {mostradas.map((a) => (
                <tr key={a.id} data-app={a.nombre} onClick={() => setFoco(a.id)}>
                  <td onClick={(e) => e.stopPropagation()}>
                    <Casilla etiqueta={`Elegir ${a.nombre}`} activo={elegidas.includes(a.id)} onCambio={(v) => setElegidas((l) => (v ? [...l, a.id] : l.filter((x) => x !== a.id)))} />
                  </td>
                  <td>
                    <span className="entrada-nombre">
                      <IconoApp app={a} detalle={detalles[a.id]} />
                      <span className="nombre">{a.nombre}</span>
                      {a.sugerida && <span className="chip">Sugerida</span>}
                    </span>
                  </td>
                  <td>{tam(a) !== null ? bytes(tam(a)) : "—"}</td>
                  <td>{fec(a) ? fecha(fec(a)!) : "—"}</td>
                  <td>
                    <button type="button" className="boton-icono" aria-label={`Desinstalar ${a.nombre}`} onClick={(e) => (e.stopPropagation(), setConfirmar([a]))}>
                      <Trash2 size={14} />
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        <aside className="lateral-pagina" aria-label="Resumen">
          <div className={`anillo ${apps && sugeridas.length === 0 ? "verde" : "dorado"}`} role="img" aria-label={`${sugeridas.length} sugeridas`}>
            <strong>{apps ? sugeridas.length : "…"}</strong>
          </div>
          <p className="resumen-anillo">
            {apps === null ? "Buscando apps…" : sugeridas.length > 0 ? `Hay ${sugeridas.length} ${plural(sugeridas.length, "app", "apps")} que sobran` : "No quedan apps de más"}
          </p>
          {apps && <p className="suave">{`${todas.length} apps instaladas` + (total > 0 ? ` · ${bytes(total)}` : "") + "."}</p>}
          <button
            type="button"
            className="boton"
            disabled={sugeridas.length === 0}
            onClick={() => {
              setElegidas((l) => [...new Set([...l, ...sugeridas.map((a) => a.id)])]);
              setFiltro("sugeridas");
              setBusqueda("");
            }}
          >
            Elegir las sugeridas
          </button>
          {enfocada && (
            <div className="tarjeta" aria-label="Detalle">
              <div className="entrada-nombre">
                <IconoApp app={enfocada} detalle={detalles[enfocada.id]} />
                <h3>{enfocada.nombre}</h3>
              </div>
              <span>{tam(enfocada) !== null ? bytes(tam(enfocada)) : "Calculando…"}</span>
              <dl className="datos">
                <dt>Versión</dt>
                <dd>{enfocada.version || "—"}</dd>
                <dt>Editor</dt>
                <dd>{enfocada.editor || "—"}</dd>
                <dt>Tipo</dt>
                <dd>{enfocada.tipo === "store" ? "App de Microsoft Store" : "Programa"}</dd>
                <dt>Instalado el</dt>
                <dd>{fec(enfocada) ? fecha(fec(enfocada)!) : "—"}</dd>
                <dt>Carpeta</dt>
                <dd>{enfocada.ruta || "—"}</dd>
              </dl>
              <button type="button" className="boton" onClick={() => setConfirmar([enfocada])}>
                Desinstalar esta
              </button>
            </div>
          )}
          <button type="button" className="boton primario" disabled={elegidas.length === 0} onClick={() => setConfirmar(elegidasApps)}>
            {`Desinstalar elegidas (${elegidas.length})`}
          </button>
        </aside>
      </div>

      <Modal abierto={confirmar !== null} onCerrar={() => setConfirmar(null)} titulo={confirmar?.length === 1 ? confirmar[0].nombre : `${confirmar?.length ?? 0} apps`} etiqueta="Confirmar desinstalación">
        {confirmar && (
          <div className="confirmar-desinstalar">
            <div className="entrada-nombre">
              {confirmar.slice(0, 5).map((a) => (
                <IconoApp key={a.id} app={a} detalle={detalles[a.id]} />
              ))}
              {confirmar.length > 5 && <span>{`+${confirmar.length - 5}`}</span>}
            </div>
            <p className="suave">{bytes(confirmar.reduce((s, a) => s + (tam(a) ?? 0), 0))}</p>
            <p>{`¿Seguro que querés desinstalar ${confirmar.length === 1 ? "esta app" : "estas apps"}?`}</p>
            <label className="casilla-linea">
              <Interruptor etiqueta="Crear un punto de restauración antes" activo={conPunto} onCambio={setConPunto} /> Crear un punto de restauración antes
            </label>
            <label className="casilla-linea">
              <Interruptor etiqueta="Borrar los restos automáticamente" activo={autoBorrar} onCambio={setAutoBorrar} /> Borrar los restos automáticamente
            </label>
            <p className="nota">
              {(autoBorrar ? "Se borran solo los restos seguros; los dudosos no se tocan." : "Al terminar vas a ver la lista de restos para elegir qué borrar.") +
                (confirmar.some((a) => a.tipo === "programa") ? " Los programas abren su propio desinstalador." : "")}
            </p>
            <div className="dialogo-botones">
              <button type="button" className="boton" onClick={() => setConfirmar(null)}>
                Cancelar
              </button>
              <button type="button" className="boton peligro" onClick={() => void ejecutar(confirmar)}>
                Desinstalar
              </button>
            </div>
          </div>
        )}
      </Modal>

      <Modal abierto={progreso !== null} titulo={progreso && progreso.total > 1 ? `Desinstalando · ${progreso.indice} de ${progreso.total}` : "Desinstalando"} etiqueta="Progreso">
        {progreso && <VistaProgreso p={progreso} />}
      </Modal>

      <Modal abierto={resultados !== null && progreso === null && cola.length === 0} onCerrar={() => setResultados(null)} titulo="Resultado" etiqueta="Resultado de la desinstalación">
        {resultados && (
          <div className="resultados">
            {resultados.length === 1 ? (
              <FilaResultado r={resultados[0]} forzando={forzando} onForzar={forzar} />
            ) : (
              <>
                <p>
                  {resultados.every((r) => r.estado === "ok")
                    ? `${resultados.length} apps desinstaladas`
                    : `${resultados.filter((r) => r.estado === "ok").length} de ${resultados.length} desinstaladas`}
                </p>
                {resultados.map((r) => (
                  <FilaResultado key={r.id} r={r} forzando={forzando} onForzar={forzar} />
                ))}
              </>
            )}
            <div className="dialogo-botones">
              <button type="button" className="boton primario" onClick={() => setResultados(null)}>
                Listo
              </button>
            </div>
          </div>
        )}
      </Modal>

      {cola[0] && (
        <RevisionRestos
          key={cola[0].app.id + String(cola[0].forzado)}
          revision={cola[0]}
          onTerminar={(notas, borroAlgo) => {
            const actual = cola[0];
            setCola((c) => c.slice(1));
            setResultados((l) => {
              const base = l ?? [actual.app];
              const existe = base.some((x) => x.id === actual.app.id);
              const lista2 = existe ? base : [...base, actual.app];
              return lista2.map((x) =>
                x.id === actual.app.id ? { ...x, notas, estado: actual.forzado && borroAlgo ? "ok" : x.estado } : x,
              );
            });
            if (actual.forzado && borroAlgo) void cargar();
          }}
        />
      )}
      {dialogo}
    </div>
  );
}

function IconoApp(props: { app: App; detalle?: Detalle }) {
  const src = props.detalle?.icono;
  if (typeof src === "string" && src.startsWith("data:image/png;base64,")) return <img className="icono" src={src} alt="" />;
  return <span className="icono inicial">{(props.app.nombre[0] ?? "?").toUpperCase()}</span>;
}

function VistaProgreso(props: { p: Progreso }) {
  const { p } = props;
  const [giro, setGiro] = useState(0);
  useEffect(() => {
    const t = setInterval(() => setGiro((g) => (g + 1) % REVISANDO.length), 650);
    return () => clearInterval(t);
  }, []);
  const etapa = p.etapas[p.etapa];
  const detalle =
    etapa === "Preparando"
      ? "Creando punto de restauración · Puede tardar un poco"
      : etapa === "Desinstalando"
        ? p.app.tipo === "programa"
          ? "Si se abre su desinstalador, completalo"
          : "Quitando la app de Windows"
        : etapa === "Buscando restos"
          ? "Revisando: " + REVISANDO[giro]
          : `${p.seguros ?? 0} restos seguros`;
  const pct = porcentaje(p.indice, p.etapa, p.etapas.length, p.total);
  return (
    <div className="progreso-desinstalar">
      <p>
        <strong>{p.app.nombre}</strong> · {etapa}
      </p>
      <p className="suave">{detalle}</p>
      <div className="barra" role="progressbar" aria-valuenow={Math.round(pct)} aria-valuemin={0} aria-valuemax={100}>
        <span style={{ width: `${pct}%` }} />
      </div>
    </div>
  );
}

function FilaResultado(props: { r: Resultado; forzando: string | null; onForzar: (r: Resultado) => void }) {
  const { r } = props;
  const notas = r.estado === "abierto" ? ["Se canceló o falta completar la ventana de su desinstalador.", ...r.notas] : r.estado === "error" ? [r.detalle, ...r.notas] : r.notas;
  return (
    <div className="fila-resultado" data-resultado={r.nombre}>
      <strong>{r.nombre}</strong> <span className={`chip ${r.estado === "ok" ? "bueno" : "malo"}`}>{ETIQUETA_ESTADO[r.estado]}</span>
      <ul className="lineas">
        {notas.filter(Boolean).map((n) => (
          <li key={n}>{n}</li>
        ))}
      </ul>
      {r.tipo === "programa" && r.estado !== "ok" && (
        <button type="button" className="boton" disabled={props.forzando !== null} onClick={() => props.onForzar(r)}>
          {props.forzando === r.id ? "Buscando…" : "Forzar desinstalación"}
        </button>
      )}
    </div>
  );
}

function RevisionRestos(props: { revision: Revision; onTerminar: (notas: string[], borroAlgo: boolean) => void }) {
  const { app, restos, forzado } = props.revision;
  const [tildados, setTildados] = useState<Set<number>>(() => new Set(restos.map((r, i) => (r.seguro ? i : -1)).filter((i) => i >= 0)));
  const [borrando, setBorrando] = useState(false);
  const n = restos.length;
  async function borrar() {
    setBorrando(true);
    const items = restos.filter((_, i) => tildados.has(i));
    try {
      const r = obj(await comandos.restosBorrar(app.nombre, items, forzado));
      const res = lista(r.resultados).map(obj);
      const ok = res.filter((x) => bool(x.ok)).length;
      const fallas = res.filter((x) => !bool(x.ok)).map((x) => ({ ruta: texto(x.ruta), error: texto(x.error) }));
      props.onTerminar(notasRevision(ok, fallas, forzado), ok > 0);
    } catch (e) {
      props.onTerminar([`${items.length} ${plural(items.length, "no se pudo borrar", "no se pudieron borrar")}: ${textoDeFallo(e)}`], false);
    }
  }
  const elegidos = tildados.size;
  return (
    <Modal abierto onCerrar={borrando ? undefined : () => props.onTerminar(["Los restos quedaron como estaban."], false)} titulo={(forzado ? "Forzar desinstalación de " : "Restos de ") + app.nombre} etiqueta="Restos">
      <p>
        {`Encontramos ${n} ${plural(n, "cosa que quedó", "cosas que quedaron")}. Las marcadas son seguras; las que dicen "Revisar" se parecen al nombre del programa, pero miralas antes de borrarlas.`}
      </p>
      {GRUPOS_RESTOS.map(([titulo, tipos]) => {
        const items = restos.map((r, i) => [r, i] as const).filter(([r]) => tipos.includes(r.tipo));
        if (!items.length) return null;
        return (
          <section key={titulo} aria-label={titulo} className="grupo-lista">
            <h2>{titulo}</h2>
            <ul className="lista-inicio">
              {items.map(([r, i]) => (
                <li key={i} className="entrada-inicio" data-resto={r.ruta}>
                  <Casilla
                    etiqueta={rutaVisible(r.ruta)}
                    activo={tildados.has(i)}
                    onCambio={(v) =>
                      setTildados((s) => {
                        const c = new Set(s);
                        if (v) c.add(i);
                        else c.delete(i);
                        return c;
                      })
                    }
                  />
                  <div className="entrada-texto">
                    <span className="nombre">{rutaVisible(r.ruta)}</span>
                    {r.detalle && <div className="suave">{r.detalle}</div>}
                  </div>
                  {!r.seguro && <span className="chip">Revisar</span>}
                </li>
              ))}
            </ul>
          </section>
        );
      })}
      <p className="nota">Los archivos van a la papelera y lo demás queda respaldado: se puede deshacer desde Restauración.</p>
      <div className="dialogo-botones">
        <button type="button" className="boton" disabled={borrando} onClick={() => props.onTerminar(["Los restos quedaron como estaban."], false)}>
          Dejar así
        </button>
        <button type="button" className="boton peligro" disabled={borrando || elegidos === 0} onClick={() => void borrar()}>
          {borrando ? "Borrando…" : "Borrar " + (elegidos === 1 ? "1 elegido" : `${elegidos} elegidos`)}
        </button>
      </div>
    </Modal>
  );
}
