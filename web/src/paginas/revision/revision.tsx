// Page "Revisar la PC": the review's problems with their fixes, what is
// already right, the mark, and the switch of the PC alerts.
import { ChevronDown, ChevronRight, LoaderCircle, RefreshCw } from "lucide-react";
import { useCallback, useEffect, useState, type KeyboardEvent } from "react";
import { Interruptor, LineaMensaje, Panel, type Mensaje } from "../../componentes/controles";
import { comandos, textoDeFallo } from "../../servicios/comandos";
import { Anillo, esObjeto } from "../comun";
import { CHIP_GRAVEDAD, analizar, etiquetaNota, nota, type Arreglo, type Problema } from "./analisis";
import { CLAVE_CONOCIDOS, CLAVE_IGNORADOS, leerLista } from "./fondo";

// The last facts, for the life of the window.
let ultimosDatos: unknown = null;

export async function correrArreglo(a: Arreglo): Promise<unknown> {
  if (a.tipo === "hz") return comandos.revisionHz(a.dispositivo, a.hz, a.monitor);
  if (a.tipo === "paginacion") return comandos.revisionPaginacion();
  return comandos.revisionModoJuego();
}

// The message after fixing a list of problems.
export function mensajeArreglos(arreglados: readonly Problema[]): string {
  return "Listo." + (arreglados.some((p) => p.arreglo?.tipo === "paginacion") ? " El archivo de paginación se activa al reiniciar la PC." : "") + " Si querés volver atrás, está en Restauración → Historial de cambios.";
}

export function Revision(props: { ir?: (id: string) => void }) {
  const [datos, setDatos] = useState<unknown>(ultimosDatos);
  const [revisando, setRevisando] = useState(false);
  const [mensaje, setMensaje] = useState<Mensaje>(null);
  const [ignorados, setIgnorados] = useState<string[]>(() => leerLista(localStorage, CLAVE_IGNORADOS) ?? []);
  const [abierto, setAbierto] = useState<string | null>(null);
  const [arreglando, setArreglando] = useState<string | null>(null);
  const [alertas, setAlertas] = useState<{ activo: boolean; ultimo: string | null } | null>(null);

  const leerAlertas = useCallback(async () => {
    try {
      const a = await comandos.alertasEstado();
      const o = esObjeto(a) ? a : {};
      const recientes = Array.isArray(o.recientes) ? o.recientes.filter(esObjeto) : [];
      setAlertas({ activo: o.activo !== false, ultimo: typeof recientes[0]?.titulo === "string" ? recientes[0].titulo : null });
    } catch {
      setAlertas(null);
    }
  }, []);

  const revisar = useCallback(async () => {
    setRevisando(true);
    try {
      const d = await comandos.revisionDatos();
      ultimosDatos = d;
      setDatos(d);
      const ign = leerLista(localStorage, CLAVE_IGNORADOS) ?? [];
      localStorage.setItem(CLAVE_CONOCIDOS, JSON.stringify(analizar(d).problemas.filter((p) => !ign.includes(p.id)).map((p) => p.id)));
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    } finally {
      setRevisando(false);
    }
  }, []);

  useEffect(() => {
    void revisar();
    void leerAlertas();
  }, [revisar, leerAlertas]);

  const analisis = datos === null ? null : analizar(datos);
  const mostrados = analisis ? analisis.problemas.filter((p) => !ignorados.includes(p.id)) : [];
  const ocultos = analisis ? analisis.problemas.filter((p) => ignorados.includes(p.id)) : [];
  const marca = analisis ? nota(mostrados) : null;
  const etiqueta = marca === null ? null : etiquetaNota(marca);
  const abiertoReal = abierto && mostrados.some((p) => p.id === abierto) ? abierto : (mostrados[0]?.id ?? null);
  const arreglables = mostrados.filter((p) => p.arreglo);

  function ignorar(id: string, si: boolean) {
    const nueva = si ? [...new Set([...ignorados, id])] : ignorados.filter((x) => x !== id);
    localStorage.setItem(CLAVE_IGNORADOS, JSON.stringify(nueva));
    setIgnorados(nueva);
  }

  async function arreglar(lista: Problema[]) {
    if (arreglando) return;
    setMensaje(null);
    const hechos: Problema[] = [];
    for (const p of lista) {
      setArreglando(p.id);
      try {
        await correrArreglo(p.arreglo!);
        hechos.push(p);
      } catch (e) {
        setMensaje({ texto: textoDeFallo(e), error: true });
        setArreglando(null);
        await revisar();
        return;
      }
    }
    setArreglando(null);
    setMensaje({ texto: mensajeArreglos(hechos), error: false });
    await revisar();
  }

  async function cambiarAlertas(activo: boolean) {
    try {
      await comandos.alertasConfigurar(activo);
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    }
    await leerAlertas();
  }

  const tecla = (id: string) => (e: KeyboardEvent) => {
    if (e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      setAbierto(abiertoReal === id ? "" : id);
    }
  };

  const altas = mostrados.filter((p) => p.gravedad === "alta").length;

  return (
    <div className="pagina pagina-ancha revision">
      <div className="columnas">
        <aside className="lado">
          <section className="tarjeta" aria-label="Nota de la PC">
            <Anillo valor={marca} color={etiqueta?.color ?? "gris"} etiqueta={etiqueta?.texto ?? "Revisando…"} abajo="de 100" />
            <h3>{revisando && !analisis ? "Revisando…" : (etiqueta?.texto ?? "Revisando…")}</h3>
            <p>
              {revisando
                ? "Mirando monitor, memoria, placa de video, disco y Windows."
                : mostrados.length === 0
                  ? "No encontramos errores de configuración."
                  : `${mostrados.length} ${mostrados.length === 1 ? "cosa para mejorar" : "cosas para mejorar"}`}
            </p>
            <div className="contadores">
              <div>
                <strong>{altas}</strong>
                <span>Importantes</span>
              </div>
              <div>
                <strong>{mostrados.length - altas}</strong>
                <span>Sugeridas</span>
              </div>
              <div>
                <strong>{analisis?.correctos.length ?? 0}</strong>
                <span>En orden</span>
              </div>
            </div>
            <button type="button" className="boton" disabled={revisando} onClick={() => void revisar()}>
              {revisando ? <LoaderCircle size={14} className="gira" /> : <RefreshCw size={14} />} Revisar de nuevo
            </button>
          </section>
          <section className="tarjeta" aria-label="Alertas de la PC">
            <div className="fila-titulo">
              Alertas de la PC
              <Interruptor etiqueta="Alertas de la PC" activo={alertas?.activo ?? false} deshabilitado={!alertas} onCambio={(v) => void cambiarAlertas(v)} />
            </div>
            <p>{alertas?.ultimo ? "Último aviso: " + alertas.ultimo : "Te avisa si algo se desconfigura o si la PC levanta mucha temperatura jugando"}</p>
          </section>
        </aside>
        <div className="pagina">
          <LineaMensaje mensaje={mensaje} />
          <Panel titulo="Para mejorar" texto={arreglables.length >= 2 ? "" : "Tocá cada uno para ver qué hacer."}>
            {arreglables.length >= 2 && (
              <div className="barra-filtro">
                <button type="button" className="boton primario" disabled={arreglando !== null} onClick={() => void arreglar(arreglables)}>
                  {`Arreglar ${arreglables.length} con un clic`}
                </button>
              </div>
            )}
            {analisis && mostrados.length === 0 ? (
              <div className="vacio">
                <strong>Tu PC está bien configurada</strong>
                <span>Revisamos todo lo que suele sacarle rendimiento y no hay nada para cambiar.</span>
              </div>
            ) : (
              mostrados.map((p) => {
                const abiertoEste = abiertoReal === p.id;
                return (
                  <div key={p.id} className="problema" data-problema={p.id}>
                    <div className="cabeza" role="button" tabIndex={0} aria-expanded={abiertoEste} onClick={() => setAbierto(abiertoEste ? "" : p.id)} onKeyDown={tecla(p.id)}>
                      {abiertoEste ? <ChevronDown size={16} /> : <ChevronRight size={16} />}
                      <span className={`chip ${p.gravedad === "alta" ? "mal" : ""}`}>{CHIP_GRAVEDAD[p.gravedad]}</span>
                      <span className="titulo">{p.titulo}</span>
                      {p.arreglo ? (
                        <button
                          type="button"
                          className="boton primario"
                          disabled={arreglando !== null}
                          onClick={(e) => {
                            e.stopPropagation();
                            void arreglar([p]);
                          }}
                        >
                          {arreglando === p.id ? "Arreglando…" : "Arreglar"}
                        </button>
                      ) : p.ir ? (
                        <button
                          type="button"
                          className="boton"
                          onClick={(e) => {
                            e.stopPropagation();
                            props.ir?.(p.ir!.seccion);
                          }}
                        >
                          {p.ir.texto}
                        </button>
                      ) : (
                        <span className="chip suave">Paso a paso</span>
                      )}
                    </div>
                    {abiertoEste && (
                      <div className="cuerpo">
                        <p>{p.texto}</p>
                        {p.pasos && (
                          <ol className="pasos">
                            {p.pasos.map((x) => (
                              <li key={x}>{x}</li>
                            ))}
                          </ol>
                        )}
                        <div>
                          <button type="button" className="boton" onClick={() => ignorar(p.id, true)}>
                            No me aplica, ignorar
                          </button>
                        </div>
                      </div>
                    )}
                  </div>
                );
              })
            )}
          </Panel>
          <Panel titulo="En orden" texto="Lo que ya está bien.">
            <div className="lista" role="list" aria-label="En orden">
              {(analisis?.correctos ?? []).map((c) => (
                <div key={"c-" + c.id} className="lista-fila" role="listitem">
                  <div className="texto">
                    <span>{c.titulo}</span>
                    <small>{c.texto}</small>
                  </div>
                </div>
              ))}
              {ocultos.map((p) => (
                <div key={"i-" + p.id} className="lista-fila" role="listitem">
                  <div className="texto">
                    <span>{p.titulo}</span>
                  </div>
                  <button type="button" className="boton" onClick={() => ignorar(p.id, false)}>
                    Ignorado · volver a mostrar
                  </button>
                </div>
              ))}
            </div>
          </Panel>
        </div>
      </div>
    </div>
  );
}
