// "Primeros pasos": the guided set-up of a new user, a floating button when
// minimised and a full-window panel when open. Profile, scan, plan, apply
// (restore point first, services in one call), and the closing
// recommendations.
import { Check, LoaderCircle, X } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { Casilla, LineaMensaje, type Mensaje } from "../../componentes/controles";
import { comandos, textoDeFallo } from "../../servicios/comandos";
import { Anillo } from "../comun";
import { planPropio } from "../planes-propios";
import { correrArreglo } from "../revision/revision";
import { NOMBRES_SERVICIOS } from "../catalogos/servicios";
import {
  PASOS,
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
import { CATEGORIAS, armarPlan, colorPuntaje, puntaje, type Categoria, type DatosEscaneo, type ItemPlan, type Plan } from "./plan";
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
  const [revision, ajustes, energia, servicios, red] = await Promise.all([
    comandos.revisionDatos(),
    comandos.ajustesEstado(),
    comandos.energiaListar(),
    comandos.serviciosEstado([...NOMBRES_SERVICIOS]).catch(() => null),
    comandos.redEstado().catch(() => null),
  ]);
  return { revision, ajustes, energia, servicios, red };
}

// The window's assistant state, kept in step with every view.
function useAsistente(): [EstadoAsistente, (f: (e: EstadoAsistente) => EstadoAsistente) => void] {
  const [estado, setEstado] = useState(leerAsistente);
  useEffect(() => escucharAsistente(setEstado), []);
  const cambiar = useCallback((f: (e: EstadoAsistente) => EstadoAsistente) => guardarAsistente(f(leerAsistente())), []);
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

type Marca = "ok" | "error" | "pendiente" | "ahora";

export function PrimerosPasos(props: { usuario?: string | null; ir?: (id: string) => void }) {
  const [e, cambiar] = useAsistente();
  const [plan, setPlan] = useState<Plan | null>(null);
  const [mensaje, setMensaje] = useState<Mensaje>(null);
  const [ticks, setTicks] = useState(0);
  const [categoria, setCategoria] = useState<Categoria | null>(null);
  const [fuera, setFuera] = useState<Set<string>>(new Set());
  const [marcas, setMarcas] = useState<Record<string, [Marca, string?]>>({});
  const [puntajeActual, setPuntajeActual] = useState<number | null>(null);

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
      const p = armarPlan(await escanear(), planDelAsistente);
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
    if (e.abierto && !e.terminado && e.paso === "plan" && !plan) void leerPlan();
  }, [e.abierto, e.terminado, e.paso, plan, leerPlan]);

  if (e.terminado) return null;
  const numero = PASOS.findIndex((p) => p.id === e.paso) + 1;
  if (!e.abierto) {
    return (
      <button type="button" className="asistente-flotante boton primario" onClick={() => cambiar((x) => ({ ...x, abierto: true }))}>
        {`Primeros pasos · ${numero} de 5`}
      </button>
    );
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
    const m: Record<string, [Marca, string?]> = {};
    const poner = (id: string, v: [Marca, string?]) => {
      m[id] = v;
      setMarcas({ ...m });
    };
    if (!leerAsistente().hechos.includes("punto")) {
      poner("punto", ["ahora"]);
      try {
        const r = await comandos.restauracionCrear();
        if (typeof r === "object" && r !== null && (r as { creado?: unknown }).creado === true) cambiar((x) => marcar(x, "punto"));
        poner("punto", ["ok"]);
      } catch (err) {
        poner("punto", ["error", textoDeFallo(err)]);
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
            <h2>¿Qué te importa más?</h2>
            <div className="asistente-opciones" role="radiogroup" aria-label="¿Qué te importa más?">
              {OBJETIVOS.map(([id, t, x]) => (
                <button key={id} type="button" role="radio" aria-checked={e.objetivo === id} className={`tarjeta${e.objetivo === id ? " destacada" : ""}`} onClick={() => cambiar((s) => ({ ...s, objetivo: id }))}>
                  <strong>{t}</strong>
                  <span>{x}</span>
                </button>
              ))}
            </div>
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
                <Anillo valor={puntajeActual} color={colorPuntaje(puntajeActual)} etiqueta="Puntaje de tu PC" abajo="de 100" />
                <h2>
                  {pendientes.length + plan.manuales.length > 0 ? `Encontramos ${pendientes.length + plan.manuales.length} cosas para mejorar` : "Tu PC ya está muy bien"}
                </h2>
                <p>En el próximo paso ves cada una y qué hace.</p>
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
            {!plan ? (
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
                <div className="lista" role="list" aria-label="Cambios del plan">
                  {plan.items
                    .filter((i) => i.categoria === catActual)
                    .map((i) => (
                      <div key={i.id} className="lista-fila" role="listitem" title={i.ayuda}>
                        {!i.ya && (
                          <Casilla
                            etiqueta={i.titulo}
                            activo={!fuera.has(i.id)}
                            onCambio={(v) =>
                              setFuera((f) => {
                                const n = new Set(f);
                                if (v) n.delete(i.id);
                                else n.add(i.id);
                                return n;
                              })
                            }
                          />
                        )}
                        <div className="texto">
                          <span>{i.titulo}</span>
                          <small>{i.texto}</small>
                        </div>
                        <span className="insignias">
                          {i.reinicia && <span className="chip">Reiniciar</span>}
                          {i.corta && <span className="chip">Corta unos seg.</span>}
                          <span className="chip suave">{i.ya ? "Ya lo tenés" : i.impacto}</span>
                        </span>
                      </div>
                    ))}
                  {catActual === "pc" &&
                    plan.manuales.map((p) => (
                      <div key={p.id} className="lista-fila" role="listitem">
                        <div className="texto">
                          <span>{p.titulo}</span>
                          <small>{p.texto}</small>
                        </div>
                        <span className="chip">Para hacer vos</span>
                      </div>
                    ))}
                  {plan.items.filter((i) => i.categoria === catActual).length === 0 && (catActual !== "pc" || plan.manuales.length === 0) && (
                    <div className="vacio">No hay nada de esto para revisar en tu PC.</div>
                  )}
                </div>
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
        {e.paso === "aplicando" && e.fase === "aplicar" && <Aplicando marcas={marcas} plan={plan} seleccion={e.seleccion} puntaje={puntajeActual} alEmpezar={aplicarPlan} />}
        {e.paso === "aplicando" && e.fase !== "aplicar" && (
          <>
            <h1>¡Listo!</h1>
            <p>{ganancia > 0 ? `Tu PC subió ${ganancia} puntos con ${aplicados} ${aplicados === 1 ? "cambio." : "cambios."}` : aplicados > 0 ? `Se aplicaron ${aplicados} ${aplicados === 1 ? "cambio." : "cambios."}` : "Así quedó tu PC."}</p>
            <Anillo valor={puntajeActual} color={colorPuntaje(puntajeActual)} etiqueta="Puntaje de tu PC" abajo="de 100" />
            {e.reiniciar && (
              <section className="tarjeta">
                <h3>Falta reiniciar la PC</h3>
                <p>Algunos cambios se activan al reiniciar. Cuando vuelvas, la app se abre sola para seguir.</p>
              </section>
            )}
            <footer className="asistente-pie">
              <span className="suave">Cualquier cambio se deshace desde Copias y deshacer → Restauración</span>
              <button type="button" className="boton primario" onClick={() => cambiar(siguiente)}>
                Ver dónde está cada cosa
              </button>
            </footer>
          </>
        )}
        {e.paso === "recorrido" && (
          <>
            <h1>¡Ya está todo listo!</h1>
            <p>Para vos, según lo que jugás y lo que te importa, empezá por acá:</p>
            <div className="asistente-opciones">
              {recomendaciones(e).map(([id, t, x]) => (
                <button
                  key={id}
                  type="button"
                  className="tarjeta"
                  onClick={() => {
                    cambiar(terminar);
                    props.ir?.(id);
                  }}
                >
                  <strong>{t}</strong>
                  {x && <span>{x}</span>}
                </button>
              ))}
            </div>
            <footer className="asistente-pie">
              <button type="button" className="boton primario" onClick={() => cambiar(terminar)}>
                Empezar a usar Ombrevale
              </button>
            </footer>
          </>
        )}
      </section>
      <button type="button" className="asistente-cerrar" aria-label="Seguir después" onClick={() => cambiar(minimizar)}>
        <X size={16} />
      </button>
    </div>
  );
}

// The closing recommendations: competitive mode always, then by objective.
export function recomendaciones(e: EstadoAsistente): [string, string, string?][] {
  const r: [string, string, string?][] = [["competitivo", "Modo Competitivo", "Que se active solo cada vez que abrís un juego"]];
  if (e.objetivo === "ping") r.push(["herramientas", "Latencia a juegos"]);
  if (e.objetivo === "fps") r.push(["fps", "Medir FPS"]);
  if (e.objetivo === "latencia") r.push(["red", "Internet"]);
  return r.slice(0, 3);
}

function Aplicando(props: { marcas: Record<string, [Marca, string?]>; plan: Plan | null; seleccion: string[]; puntaje: number | null; alEmpezar: () => Promise<void> }) {
  const [empezado, setEmpezado] = useState(false);
  const { alEmpezar } = props;
  useEffect(() => {
    if (empezado) return;
    setEmpezado(true);
    void alEmpezar();
  }, [empezado, alEmpezar]);
  const items = props.plan ? props.plan.items.filter((i) => props.seleccion.includes(i.id)) : [];
  const hechos = Object.values(props.marcas).filter(([m]) => m === "ok" || m === "error").length;
  const total = items.length + 1;
  return (
    <>
      <h1>Aplicando tu plan</h1>
      <p>No cierres la app mientras tanto. Cada cambio queda guardado en Restauración para poder deshacerlo.</p>
      <Anillo valor={props.puntaje} color={colorPuntaje(props.puntaje)} etiqueta="Puntaje de tu PC" abajo="de 100" />
      <p>{`Aplicando ${hechos} de ${total}`}</p>
      <div className="progreso">
        <div style={{ width: `${(100 * hechos) / total}%` }} />
      </div>
      <ul className="asistente-lineas" aria-label="Lo que se aplica">
        {[{ id: "punto", titulo: "Punto de restauración" }, ...items].map((i) => {
          const [m, t] = props.marcas[i.id] ?? ["pendiente"];
          return (
            <li key={i.id} className={m} title={t}>
              {m === "ok" ? <Check size={14} /> : m === "error" ? <X size={14} /> : m === "ahora" ? <LoaderCircle size={14} className="gira" /> : "·"} {i.titulo}
            </li>
          );
        })}
      </ul>
    </>
  );
}

export { abrirEn };
