// "Primeros pasos": the guided set-up of a new user, a floating button when
// minimised and a full-window panel when open. Profile (games, goal, the
// frame rate before), scan, plan, apply (restore point first, services in
// one call), restart, the frame rate after, and the tour.
import { Check, LoaderCircle, X } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { escuchar } from "../../confianza";
import { Casilla, LineaMensaje, type Mensaje } from "../../componentes/controles";
import { obj } from "../leer";
import { usePreguntar } from "../../componentes/dialogo";
import { comandos, textoDeFallo } from "../../servicios/comandos";
import { Anillo } from "../comun";
import { planPropio } from "../planes-propios";
import { correrArreglo } from "../revision/revision";
import { NOMBRES_SERVICIOS } from "../catalogos/servicios";
import {
  PASOS,
  conFase,
  empezarAAplicar,
  escucharAsistente,
  guardarAsistente,
  leerAsistente,
  marcar,
  minimizar,
  pedirReinicio,
  siguiente,
  terminar,
  trasArranque,
  abrirEn,
  type EstadoAsistente,
  type Objetivo,
} from "./estado";
import { alEventoFps, leerMediciones, medicionAntes, medicionDespues, type Juego, type Medicion } from "./medir";
import { CajaMedicion, Comparacion, ListaJuegos, TarjetaOmbrevaleOS, useJuegos } from "./partes";
import { CATEGORIAS, armarPlan, colorPuntaje, puntaje, type Categoria, type DatosEscaneo, type ItemPlan, type Plan } from "./plan";
import { Recorrido } from "./recorrido";
import { PUNTO, bajoAnillo, botonTodos, gruposAplicar, lineaAhora, progreso, vistaCategoria, type Marca, type Marcas } from "./vistas";
import "./asistente.css";

const OBJETIVOS: readonly [Objetivo, string, string][] = [
  ["fps", "Más FPS", "Que el juego vaya más fluido"],
  ["latencia", "Menos input lag", "Que responda al toque"],
  ["ping", "Menos ping", "Que la conexión no se corte"],
];

const LINEAS_ESCANEO = [
  "Memoria RAM y perfil XMP / EXPO",
  "Hz del monitor y placa de video",
  "Plan de energía",
  "Ajustes de Windows para jugar",
  "Servicios de fondo",
  "Conexión a Internet",
  "Sistema operativo",
];

const planDelAsistente = (notebook: boolean) => planPropio(notebook ? "Ombrevale Notebook" : "Ombrevale Competitivo") ?? null;

export async function escanear(): Promise<DatosEscaneo> {
  const [revision, ajustes, energia, ombrevaleos, servicios, red] = await Promise.all([
    comandos.revisionDatos(),
    comandos.ajustesEstado(),
    comandos.energiaListar(),
    comandos.ombrevaleosEstado().catch(() => null),
    comandos.serviciosEstado([...NOMBRES_SERVICIOS]).catch(() => null),
    comandos.redEstado().catch(() => null),
  ]);
  return { revision, ajustes, energia, ombrevaleos, servicios, red };
}

// The window's assistant state, kept in step with every view.
function useAsistente(): [EstadoAsistente, (f: (e: EstadoAsistente) => EstadoAsistente) => void] {
  const [estado, setEstado] = useState(leerAsistente);
  useEffect(() => escucharAsistente(setEstado), []);
  const cambiar = useCallback((f: (e: EstadoAsistente) => EstadoAsistente) => {
    const antes = leerAsistente();
    const despues = f(antes);
    if (despues !== antes) guardarAsistente(despues);
  }, []);
  return [estado, cambiar];
}

// Runs one plan item; answers whether it needs a restart.
async function aplicarItem(i: ItemPlan): Promise<boolean> {
  const a = i.aplicar;
  if (a.tipo === "arreglo") {
    await correrArreglo(a.problema.arreglo!);
    return a.problema.arreglo!.tipo === "paginacion";
  }
  if (a.tipo === "energia") {
    await comandos.energiaInstalar(a.plan, true);
    return false;
  }
  if (a.tipo === "ajuste") {
    await comandos.ajustesAplicar(a.id, a.valor);
    return i.reinicia;
  }
  if (a.tipo === "red") {
    const r = await comandos.redAplicar(a.id, a.nombre, true);
    return typeof r === "object" && r !== null && (r as { reiniciar?: unknown }).reiniciar === true;
  }
  return false;
}

export function PrimerosPasos(props: { usuario?: string | null; ir?: (id: string) => void }) {
  const [e, cambiar] = useAsistente();
  const [plan, setPlan] = useState<Plan | null>(null);
  const [mensaje, setMensaje] = useState<Mensaje>(null);
  const [ticks, setTicks] = useState(0);
  const [categoria, setCategoria] = useState<Categoria | null>(null);
  const [fuera, setFuera] = useState<Set<string>>(new Set());
  const [ayudaAbierta, setAyudaAbierta] = useState<string | null>(null);
  const [pasosAbiertos, setPasosAbiertos] = useState<string | null>(null);
  const [marcas, setMarcas] = useState<Marcas>({});
  // The chosen items as they stood when applying began: a fix that the next
  // scan no longer reports keeps its line.
  const [enCurso, setEnCurso] = useState<ItemPlan[] | null>(null);
  const [puntajeActual, setPuntajeActual] = useState<number | null>(null);
  const [ombrevaleos, setOmbrevaleos] = useState<unknown>(null);
  const [mediciones, setMediciones] = useState<Medicion[] | null>(null);
  const [vistaMedir, setVistaMedir] = useState(false);
  const [sinDespues, setSinDespues] = useState<string | null>(null);
  const [inicioWindows, setInicioWindows] = useState<boolean | null>(null);
  const [preguntar, dialogo] = usePreguntar();
  const conJuegos = e.abierto && !e.terminado && (e.paso === "perfil" || e.paso === "aplicando" || e.paso === "recorrido");
  const juegos = useJuegos(conJuegos);

  // The meter's events, for the whole window (the panel open or not).
  useEffect(() => {
    let vigente = true;
    let dejar: (() => void) | null = null;
    void escuchar("fps", (p) => {
      cambiar((x) => alEventoFps(x, p));
      if (obj(p).estado === "listo") comandos.fpsMediciones().then((v) => vigente && setMediciones(leerMediciones(v)), () => {});
    }).then((f) => (vigente ? (dejar = f) : f()));
    return () => {
      vigente = false;
      dejar?.();
    };
  }, [cambiar]);

  const conMediciones = e.abierto && !e.terminado && (e.paso === "perfil" || e.paso === "aplicando");
  useEffect(() => {
    if (!conMediciones || mediciones !== null) return;
    comandos.fpsMediciones().then(
      (v) => setMediciones(leerMediciones(v)),
      () => setMediciones([]),
    );
  }, [conMediciones, mediciones]);

  // "Abrir Ombrevale al prender la PC", read once the result shows.
  const conInicio = e.abierto && !e.terminado && e.paso === "aplicando" && e.fase === "listo";
  useEffect(() => {
    if (!conInicio || inicioWindows !== null) return;
    comandos.inicioWindowsEstado().then(
      (v) => setInicioWindows(v.activo),
      () => setInicioWindows(false),
    );
  }, [conInicio, inicioWindows]);

  // Restart detection, once when the interface loads.
  useEffect(() => {
    const inicial = leerAsistente();
    if (!inicial.reiniciar || inicial.arranque === null) return;
    comandos.pcArranque().then(
      (a) => cambiar((x) => trasArranque(x, a)),
      () => {},
    );
  }, [cambiar]);

  const leerPlan = useCallback(async () => {
    try {
      const datos = await escanear();
      const p = armarPlan(datos, planDelAsistente);
      setOmbrevaleos(datos.ombrevaleos ?? null);
      setPlan(p);
      setPuntajeActual(puntaje(p));
      return p;
    } catch (err) {
      setMensaje({ texto: textoDeFallo(err), error: true });
      return null;
    }
  }, []);

  useEffect(() => {
    if (!e.abierto || e.terminado || e.paso !== "escaneo") return;
    setTicks(0);
    const t = setInterval(() => setTicks((n) => (n >= LINEAS_ESCANEO.length ? n : n + 1)), 450);
    void leerPlan().then((p) => p && cambiar((x) => ({ ...marcar(x, "revision"), puntajeAntes: puntaje(p) })));
    return () => clearInterval(t);
  }, [e.abierto, e.terminado, e.paso, leerPlan, cambiar]);

  useEffect(() => {
    const conPlan = e.paso === "plan" || (e.paso === "aplicando" && e.fase === "listo");
    if (e.abierto && !e.terminado && conPlan && !plan) void leerPlan();
  }, [e.abierto, e.terminado, e.paso, e.fase, plan, leerPlan]);

  if (e.terminado) return null;
  const numero = PASOS.findIndex((p) => p.id === e.paso) + 1;
  if (!e.abierto) {
    return (
      <button type="button" className="asistente-flotante boton primario" onClick={() => cambiar((x) => ({ ...x, abierto: true }))}>
        {e.midiendo ? (
          <>
            Midiendo: en el juego tocá <kbd>F9</kbd>
          </>
        ) : (
          `Primeros pasos · ${numero} de 5`
        )}
      </button>
    );
  }
  if (e.paso === "recorrido") return <Recorrido estado={e} nombresJuegos={nombresElegidos(e, juegos)} ir={props.ir} alTerminar={() => cambiar(terminar)} />;

  const antes = medicionAntes(mediciones ?? []);
  const despuesLeida = medicionDespues(mediciones ?? [], antes);
  const despues = despuesLeida && despuesLeida.id !== sinDespues ? despuesLeida : null;
  const antesHecho = e.hechos.includes("antes");

  async function cambiarInicioWindows(v: boolean) {
    const previo = inicioWindows;
    setInicioWindows(v);
    try {
      await comandos.inicioWindowsConfigurar(v, true);
    } catch (err) {
      setInicioWindows(previo);
      setMensaje({ texto: textoDeFallo(err), error: true });
    }
  }

  async function reiniciarAhora() {
    const si = await preguntar({ titulo: "Reiniciar ahora", texto: "Guardá lo que tengas abierto: se cierra todo.", aceptar: "Reiniciar ya" });
    if (!si) return;
    cambiar((x) => conFase(x, x.hechos.includes("antes") ? "despues" : "listo"));
    try {
      await comandos.pcReiniciar();
    } catch (err) {
      cambiar((x) => conFase(x, "listo"));
      setMensaje({ texto: textoDeFallo(err), error: true });
    }
  }

  const pendientes = plan ? plan.items.filter((i) => !i.ya) : [];
  const elegidos = pendientes.filter((i) => !fuera.has(i.id));

  async function aplicarPlan() {
    const seleccion = e.seleccion;
    if (seleccion.length === 0) {
      cambiar((x) => ({ ...x, fase: "listo" }));
      return;
    }
    const p = await leerPlan();
    if (!p) return;
    const orden = CATEGORIAS.flatMap((c) => p.items.filter((i) => i.categoria === c.id && seleccion.includes(i.id)));
    setEnCurso(orden);
    const m: Marcas = {};
    const poner = (id: string, v: [Marca, string?]) => {
      m[id] = v;
      setMarcas({ ...m });
    };
    // A point made by an earlier run of the plan still stands.
    if (leerAsistente().hechos.includes("punto")) poner(PUNTO.id, ["ok"]);
    else {
      poner(PUNTO.id, ["ahora"]);
      try {
        const r = await comandos.restauracionCrear();
        if (typeof r === "object" && r !== null && (r as { creado?: unknown }).creado === true) {
          cambiar((x) => marcar(x, "punto"));
          poner(PUNTO.id, ["ok"]);
        } else poner(PUNTO.id, ["error", "Windows permite un punto cada 24 horas y ya tenés uno reciente."]);
      } catch (err) {
        poner(PUNTO.id, ["error", textoDeFallo(err)]);
      }
    }
    const resumen: Record<string, number> = {};
    let reinicio = false;
    let serviciosHechos = false;
    for (const i of orden) {
      if (i.ya) {
        poner(i.id, ["ok"]);
        continue;
      }
      if (i.categoria === "servicios") {
        if (serviciosHechos) continue;
        serviciosHechos = true;
        const todos = orden.filter((x) => x.categoria === "servicios" && !x.ya);
        for (const s of todos) poner(s.id, ["ahora"]);
        try {
          const r = (await comandos.serviciosAplicar(
            todos.map((s) => ({ nombre: s.servicio, start: 4, delayed: false })),
            `Primeros pasos: apagaste ${todos.length} servicios`,
          )) as { previos?: { nombre?: string }[]; errores?: string[] } | null;
          const previos = new Set((r?.previos ?? []).map((x) => x.nombre));
          for (const s of todos) {
            if (previos.has(s.servicio)) {
              poner(s.id, ["ok"]);
              resumen.servicios = (resumen.servicios ?? 0) + 1;
            } else poner(s.id, ["error", (r?.errores ?? []).join(" ") || "No se pudo apagar."]);
          }
        } catch (err) {
          for (const s of todos) poner(s.id, ["error", textoDeFallo(err)]);
        }
      } else {
        poner(i.id, ["ahora"]);
        try {
          if (await aplicarItem(i)) reinicio = true;
          if (i.categoria === "energia") cambiar((x) => marcar(x, "energia"));
          resumen[i.categoria] = (resumen[i.categoria] ?? 0) + 1;
          poner(i.id, ["ok"]);
        } catch (err) {
          poner(i.id, ["error", textoDeFallo(err)]);
        }
      }
      const nuevo = await leerPlan();
      if (nuevo) setPuntajeActual(puntaje(nuevo));
    }
    if (orden.some((i) => i.categoria === "windows" || i.categoria === "servicios" || i.categoria === "internet")) cambiar((x) => marcar(x, "optimizar"));
    let arranque: number | null = null;
    if (reinicio) arranque = await comandos.pcArranque().catch(() => null);
    cambiar((x) => ({ ...(reinicio ? pedirReinicio(x, arranque) : x), resumen, fase: "listo" }));
  }

  const catActual = categoria ?? CATEGORIAS.find((c) => pendientes.some((i) => i.categoria === c.id))?.id ?? "windows";
  const vista = plan ? vistaCategoria(plan, catActual) : null;
  const todosBoton = vista ? botonTodos(vista.pendientes, fuera) : null;
  const aplicados = Object.values(e.resumen).reduce((s, n) => s + n, 0);
  const ganancia = puntajeActual !== null && e.puntajeAntes !== null ? puntajeActual - e.puntajeAntes : 0;

  return (
    <div className="asistente" role="dialog" aria-label="Primeros pasos">
      <aside className="asistente-pasos">
        <span className="suave">Configuración inicial</span>
        <ol>
          {PASOS.slice(0, 4).map((p, i) => (
            <li key={p.id} className={p.id === e.paso ? "actual" : i + 1 < numero ? "hecho" : ""}>
              {i + 1 < numero && <Check size={14} />} {p.titulo}
              <small>{p.bajada}</small>
            </li>
          ))}
        </ol>
        <button type="button" className="boton" onClick={() => cambiar(minimizar)}>
          Seguir después
        </button>
      </aside>
      <section className="asistente-cuerpo">
        <span className="suave">{`Paso ${String(numero).padStart(2, "0")} / 05`}</span>
        <LineaMensaje mensaje={mensaje} />
        {e.paso === "perfil" && (
          <>
            <h1>{props.usuario ? `¡Hola, ${props.usuario}!` : "¡Hola!"}</h1>
            <p className="suave">Sistema listo · configuración inicial</p>
            <p>En unos minutos dejamos tu PC lista para jugar. Primero contanos un poco, así te recomendamos lo justo.</p>
            <h2>¿Qué jugás?</h2>
            <ListaJuegos juegos={juegos} elegidos={e.juegos} onCambio={(ids) => cambiar((s) => ({ ...s, juegos: ids }))} />
            <h2>¿Qué te importa más?</h2>
            <div className="asistente-opciones" role="radiogroup" aria-label="¿Qué te importa más?">
              {OBJETIVOS.map(([id, t, x]) => (
                <button key={id} type="button" role="radio" aria-checked={e.objetivo === id} className={`tarjeta${e.objetivo === id ? " destacada" : ""}`} onClick={() => cambiar((s) => ({ ...s, objetivo: id }))}>
                  <strong>{t}</strong>
                  <span>{x}</span>
                </button>
              ))}
            </div>
            {vistaMedir || e.midiendo ? (
              <section aria-label="Medí tus FPS de antes">
                <h2>Medí tus FPS de antes</h2>
                <p className="suave">Así, al terminar, comparás con números reales cuánto mejoró tu PC. Tarda unos 2 minutos.</p>
                <CajaMedicion etapa="antes" juegos={juegos} procesoAnterior={antes?.proceso ?? null} midiendo={e.midiendo} ultima={antesHecho ? antes : null} cambiar={cambiar} />
              </section>
            ) : (
              <section className="tarjeta caja-fps">
                {antesHecho && antes ? (
                  <>
                    <strong>{`Antes: ${Math.round(antes.fps)} FPS en ${antes.juego}`}</strong>
                    <span className="suave">Al final medís de nuevo y comparás.</span>
                  </>
                ) : (
                  <>
                    <strong>Medí tus FPS antes de empezar</strong>
                    <span className="suave">Opcional, 2 minutos. Al final medís de nuevo y ves cuánto ganaste.</span>
                  </>
                )}
                <button
                  type="button"
                  className="boton"
                  onClick={() => {
                    cambiar((s) => ({ ...s, medir: true }));
                    setVistaMedir(true);
                  }}
                >
                  {antesHecho ? "Medir de nuevo" : "Medir ahora"}
                </button>
              </section>
            )}
            <footer className="asistente-pie">
              <button type="button" className="boton" onClick={() => cambiar(terminar)}>
                Saltear, ya sé usarla
              </button>
              <button type="button" className="boton primario" onClick={() => cambiar(siguiente)}>
                Escanear mi PC
              </button>
            </footer>
          </>
        )}
        {e.paso === "escaneo" && (
          <>
            <h1>Escaneo de tu PC</h1>
            <ul className="asistente-lineas">
              {LINEAS_ESCANEO.map((l, i) => (
                <li key={l} className={i < ticks ? "hecho" : ""}>
                  {i < ticks ? <Check size={14} /> : <LoaderCircle size={14} className="gira" />} {l}
                </li>
              ))}
            </ul>
            {plan && ticks >= LINEAS_ESCANEO.length && (
              <>
                <Anillo valor={puntajeActual} color={colorPuntaje(puntajeActual)} etiqueta="Puntaje de tu PC" abajo={bajoAnillo(puntajeActual, e.puntajeAntes)} />
                <h2>
                  {pendientes.length + plan.manuales.length > 0 ? `Encontramos ${pendientes.length + plan.manuales.length} cosas para mejorar` : "Tu PC ya está muy bien"}
                </h2>
                <p>En el próximo paso ves cada una y qué hace.</p>
                <TarjetaOmbrevaleOS estado={ombrevaleos} />
                <footer className="asistente-pie">
                  <button type="button" className="boton primario" onClick={() => cambiar(siguiente)}>
                    Ver mi plan
                  </button>
                </footer>
              </>
            )}
          </>
        )}
        {e.paso === "plan" && (
          <>
            <h1>Tu plan</h1>
            {!plan || !vista ? (
              <p>Armando tu plan…</p>
            ) : (
              <>
                <p>
                  {pendientes.length > 0
                    ? "Esto es lo que vamos a cambiar, por partes. Tocá cualquier cambio para ver qué hace. Destildá lo que no quieras."
                    : "Tu PC ya tiene todo lo recomendado. Igual podés mirar qué tiene cada parte."}
                </p>
                <div className="asistente-opciones" role="tablist" aria-label="Partes del plan">
                  {CATEGORIAS.map((c) => {
                    const todos = plan.items.filter((i) => i.categoria === c.id);
                    const n = todos.filter((i) => !i.ya).length;
                    return (
                      <button key={c.id} type="button" role="tab" aria-selected={catActual === c.id} className={`tarjeta${catActual === c.id ? " destacada" : ""}`} onClick={() => setCategoria(c.id)}>
                        <strong>{c.titulo}</strong>
                        <span>{n > 0 ? `${n} para mejorar` : todos.length > 0 ? "Todo listo" : "No aplica"}</span>
                      </button>
                    );
                  })}
                </div>
                <p className="suave">{CATEGORIAS.find((c) => c.id === catActual)!.texto}</p>
                {todosBoton && (
                  <div className="barra-filtro">
                    <button type="button" className="boton" onClick={() => setFuera(todosBoton.fuera)}>
                      {todosBoton.texto}
                    </button>
                  </div>
                )}
                <div className="lista" role="list" aria-label="Cambios del plan">
                  {vista.pendientes.map((i) => (
                    <FilaItem
                      key={i.id}
                      item={i}
                      tildado={!fuera.has(i.id)}
                      abierto={ayudaAbierta === i.id}
                      alTocar={() => setAyudaAbierta((x) => (x === i.id ? null : i.id))}
                      onCambio={(v) =>
                        setFuera((f) => {
                          const n = new Set(f);
                          if (v) n.delete(i.id);
                          else n.add(i.id);
                          return n;
                        })
                      }
                    />
                  ))}
                  {vista.manuales.map((p) => (
                    <div key={p.id} className="lista-fila manual" role="listitem">
                      <div className="texto">
                        <span>{p.titulo}</span>
                        <small>{p.texto}</small>
                        {p.pasos && pasosAbiertos === p.id && (
                          <ol className="pasos" aria-label={`Cómo se hace: ${p.titulo}`}>
                            {p.pasos.map((x) => (
                              <li key={x}>{x}</li>
                            ))}
                          </ol>
                        )}
                      </div>
                      <span className="insignias">
                        <span className="chip">Para hacer vos</span>
                        {p.pasos ? (
                          <button type="button" className="boton" aria-expanded={pasosAbiertos === p.id} onClick={() => setPasosAbiertos((x) => (x === p.id ? null : p.id))}>
                            {pasosAbiertos === p.id ? "Ocultar" : "Cómo se hace"}
                          </button>
                        ) : (
                          p.ir && (
                            <button
                              type="button"
                              className="boton"
                              onClick={() => {
                                cambiar(minimizar);
                                props.ir?.(p.ir!.seccion);
                              }}
                            >
                              {p.ir.texto}
                            </button>
                          )
                        )}
                      </span>
                    </div>
                  ))}
                  {vista.vacia && <div className="vacio">No hay nada de esto para revisar en tu PC.</div>}
                </div>
                {vista.ya.length + vista.correctos.length > 0 && (
                  <section aria-label="Ya lo tenés">
                    <h3>Ya lo tenés</h3>
                    <div className="lista" role="list" aria-label="Lo que ya tenés">
                      {vista.ya.map((i) => (
                        <FilaItem key={i.id} item={i} tildado abierto={ayudaAbierta === i.id} alTocar={() => setAyudaAbierta((x) => (x === i.id ? null : i.id))} />
                      ))}
                      {vista.correctos.map((c) => (
                        <div key={"c-" + c.id} className="lista-fila" role="listitem">
                          <div className="texto">
                            <span>{c.titulo}</span>
                            <small>{c.texto}</small>
                          </div>
                          <span className="insignias">
                            <span className="chip suave">Ya lo tenés</span>
                          </span>
                        </div>
                      ))}
                    </div>
                  </section>
                )}
                <footer className="asistente-pie">
                  <span className="suave">
                    {(elegidos.length > 0 ? "Antes de tocar nada creamos un punto de restauración" : "No hay cambios elegidos") + (elegidos.some((i) => i.reinicia) ? " · algunos piden reiniciar" : "")}
                  </span>
                  <button type="button" className="boton primario" onClick={() => cambiar((x) => empezarAAplicar(x, elegidos.map((i) => i.id)))}>
                    {elegidos.length === 0 ? "Seguir" : `Aplicar ${elegidos.length} ${elegidos.length === 1 ? "cambio" : "cambios"}`}
                  </button>
                </footer>
              </>
            )}
          </>
        )}
        {e.paso === "aplicando" && e.fase === "aplicar" && <Aplicando marcas={marcas} items={enCurso ?? (plan ? plan.items.filter((i) => e.seleccion.includes(i.id)) : [])} puntaje={puntajeActual} puntajeAntes={e.puntajeAntes} alEmpezar={aplicarPlan} />}
        {e.paso === "aplicando" && e.fase === "listo" && (
          <>
            <h1>¡Listo!</h1>
            <p>{ganancia > 0 ? `Tu PC subió ${ganancia} puntos con ${aplicados} ${aplicados === 1 ? "cambio." : "cambios."}` : aplicados > 0 ? `Se aplicaron ${aplicados} ${aplicados === 1 ? "cambio." : "cambios."}` : "Así quedó tu PC."}</p>
            <Anillo valor={puntajeActual} color={colorPuntaje(puntajeActual)} etiqueta="Puntaje de tu PC" abajo={bajoAnillo(puntajeActual, e.puntajeAntes)} />
            <ul className="asistente-lineas" aria-label="Cómo quedó cada parte">
              {plan &&
                CATEGORIAS.map((c) => {
                  const todos = plan.items.filter((i) => i.categoria === c.id);
                  if (todos.length === 0) return null;
                  const ahora = e.resumen[c.id] ?? 0;
                  const detalle = c.id === "energia" ? (todos.some((i) => i.ya) ? "Plan activo" : "Sin cambiar") : `${todos.filter((i) => i.ya).length} de ${todos.length}` + (ahora > 0 ? ` · +${ahora} ahora` : "");
                  return <li key={c.id}>{`${c.titulo}: ${detalle}`}</li>;
                })}
            </ul>
            <div className="fila-casilla">
              <Casilla etiqueta="Abrir Ombrevale al prender la PC" activo={inicioWindows === true} deshabilitado={inicioWindows === null} onCambio={(v) => void cambiarInicioWindows(v)} />
              <div className="texto">
                <span>Abrir Ombrevale al prender la PC</span>
                <small className="suave">Arranca minimizada en la bandeja, así lo automático (como el Modo Competitivo) funciona sin abrirla.</small>
              </div>
            </div>
            {e.reiniciar && (
              <section className="tarjeta">
                <h3>Falta reiniciar la PC</h3>
                <p>Algunos cambios se activan al reiniciar. Cuando vuelvas, la app se abre sola para seguir.</p>
                <button type="button" className="boton primario" onClick={() => void reiniciarAhora()}>
                  Reiniciar ahora
                </button>
              </section>
            )}
            <footer className="asistente-pie">
              <span className="suave">Cualquier cambio se deshace desde Copias y deshacer → Restauración</span>
              {antesHecho ? (
                <button type="button" className="boton primario" onClick={() => cambiar((x) => conFase(x, "despues"))}>
                  Medir el después
                </button>
              ) : (
                <button type="button" className="boton primario" onClick={() => cambiar(siguiente)}>
                  Ver dónde está cada cosa
                </button>
              )}
            </footer>
          </>
        )}
        {e.paso === "aplicando" && e.fase === "despues" && (
          <>
            <h1>Medí el después</h1>
            <p>{antes ? `Medí ${antes.juego} de nuevo, en el mismo lugar que la primera vez, y compará.` : "Buscando tu medición de antes…"}</p>
            {e.reiniciar && !despues && <p className="aviso">Todavía no reiniciaste: algunos cambios no están activos y el resultado puede salir más bajo.</p>}
            {antes && despues ? (
              <Comparacion antes={antes} despues={despues} />
            ) : (
              <CajaMedicion etapa="despues" juegos={juegos} procesoAnterior={antes?.proceso ?? null} midiendo={e.midiendo} ultima={null} cambiar={cambiar} />
            )}
            <footer className="asistente-pie">
              {despues && (
                <button type="button" className="boton" onClick={() => setSinDespues(despues.id)}>
                  Medir de nuevo
                </button>
              )}
              <button type="button" className="boton primario" onClick={() => cambiar(siguiente)}>
                {despues ? "Seguir" : "Seguir sin medir"}
              </button>
            </footer>
          </>
        )}
      </section>
      <button type="button" className="asistente-cerrar" aria-label="Seguir después" onClick={() => cambiar(minimizar)}>
        <X size={16} />
      </button>
      {dialogo}
    </div>
  );
}

// The names of the games the user marked, from the detected list.
export function nombresElegidos(e: EstadoAsistente, juegos: Juego[] | null): string[] {
  return (juegos ?? []).filter((j) => e.juegos.includes(j.id)).map((j) => j.nombre);
}

// One plan item: its tick (pending items only), its text, which shows its
// help when clicked, and its chips.
function FilaItem(props: { item: ItemPlan; tildado: boolean; abierto: boolean; alTocar: () => void; onCambio?: (v: boolean) => void }) {
  const i = props.item;
  return (
    <div className="lista-fila" role="listitem">
      {props.onCambio && <Casilla etiqueta={i.titulo} activo={props.tildado} onCambio={props.onCambio} />}
      <div className="texto">
        {i.ayuda ? (
          <button type="button" className="enlace-item" aria-expanded={props.abierto} onClick={props.alTocar}>
            {i.titulo}
          </button>
        ) : (
          <span>{i.titulo}</span>
        )}
        <small>{i.texto}</small>
        {i.ayuda && props.abierto && <p className="ayuda-item">{i.ayuda}</p>}
      </div>
      <span className="insignias">
        {i.reinicia && (
          <span className="chip" title="Se activa al reiniciar la PC">
            Reiniciar
          </span>
        )}
        {i.corta && (
          <span className="chip" title="Internet se corta unos segundos al aplicarlo">
            Corta unos seg.
          </span>
        )}
        <span className="chip suave">{i.ya ? "Ya lo tenés" : i.impacto}</span>
      </span>
    </div>
  );
}

function Aplicando(props: { marcas: Marcas; items: ItemPlan[]; puntaje: number | null; puntajeAntes: number | null; alEmpezar: () => Promise<void> }) {
  const [empezado, setEmpezado] = useState(false);
  const { alEmpezar } = props;
  useEffect(() => {
    if (empezado) return;
    setEmpezado(true);
    void alEmpezar();
  }, [empezado, alEmpezar]);
  const items = props.items;
  const avance = progreso(props.marcas, items);
  const ahora = lineaAhora(props.marcas, items);
  return (
    <>
      <h1>Aplicando tu plan</h1>
      <p>No cierres la app mientras tanto. Cada cambio queda guardado en Restauración para poder deshacerlo.</p>
      <Anillo valor={props.puntaje} color={colorPuntaje(props.puntaje)} etiqueta="Puntaje de tu PC" abajo={bajoAnillo(props.puntaje, props.puntajeAntes)} />
      <p>{avance.texto}</p>
      <div className="progreso">
        <div style={{ width: `${100 * avance.parte}%` }} />
      </div>
      {ahora && (
        <section className="tarjeta asistente-ahora" aria-label="Ahora">
          <span className="suave">Ahora</span>
          <strong>{ahora.titulo}</strong>
          {ahora.texto && <small>{ahora.texto}</small>}
        </section>
      )}
      <div className="asistente-aplicar" aria-label="Lo que se aplica" role="group">
        {gruposAplicar(items).map((g) => (
          <section key={g.titulo} aria-label={g.titulo}>
            <h3>{g.titulo}</h3>
            <ul className="asistente-lineas">
              {g.filas.map((i) => {
                const [m, t] = props.marcas[i.id] ?? ["pendiente"];
                return (
                  <li key={i.id} className={m} title={t}>
                    {m === "ok" ? <Check size={14} /> : m === "error" ? <X size={14} /> : m === "ahora" ? <LoaderCircle size={14} className="gira" /> : "·"} {i.titulo}
                  </li>
                );
              })}
            </ul>
          </section>
        ))}
      </div>
    </>
  );
}

export { abrirEn };
