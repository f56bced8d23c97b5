// Page "Restauración": Windows system restore, the history of every change
// the program made with undo of one or all, and the cloud backup.
import { Cloud, History, LoaderCircle, ShieldAlert, ShieldCheck, Undo2 } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { Consejo, LineaMensaje, Panel, type Mensaje } from "../componentes/controles";
import { usePreguntar } from "../componentes/dialogo";
import { fechaHora } from "../componentes/formatos";
import { comandos, textoDeFallo, type Cambio } from "../servicios/comandos";
import { esObjeto, relativo } from "./comun";
import { cantidadVigilados, esEstaPc, leerPc, recuperar, subir, type DependenciasNube, type Fila, type Pc } from "./nube";
import { NUBE } from "./nube-app";
import { deshacerEnOrden, sePuedeDeshacer, textoDeshacer } from "./historial";

interface Punto {
  numero: number;
  descripcion: string;
  fecha: string;
}
interface EstadoRestauracion {
  activa: boolean;
  puntos: Punto[];
}

function leerRestauracion(v: unknown): EstadoRestauracion {
  const o = esObjeto(v) ? v : {};
  const puntos = (Array.isArray(o.puntos) ? o.puntos : []).filter(esObjeto).map((p) => ({
    numero: typeof p.numero === "number" ? p.numero : 0,
    descripcion: typeof p.descripcion === "string" ? p.descripcion : "",
    fecha: typeof p.fecha === "string" ? p.fecha : typeof p.fecha === "number" ? fechaHora(p.fecha) : "",
  }));
  return { activa: o.activa === true, puntos };
}

function TarjetaNube(props: { nube: DependenciasNube; alTerminar: () => void }) {
  const [fila, setFila] = useState<Fila | null | undefined>(undefined);
  const [pc, setPc] = useState<Pc | null>(null);
  const [mensaje, setMensaje] = useState<Mensaje>(null);
  const [accion, setAccion] = useState<"guardar" | "recuperar" | null>(null);
  const [progreso, setProgreso] = useState<[number, number] | null>(null);
  const [preguntar, dialogo] = usePreguntar();
  const nube = props.nube;

  const leer = useCallback(async () => {
    try {
      const p = leerPc(await nube.pcId().catch(() => null));
      setPc(p);
      const usuario = await nube.usuarioId();
      setFila(usuario ? await nube.leerFila(usuario) : null);
    } catch (e) {
      setFila(null);
      setMensaje({ texto: textoDeFallo(e), error: true });
    }
  }, [nube]);

  useEffect(() => {
    void leer();
  }, [leer]);

  const ajena = !!(fila && pc && !esEstaPc(fila, pc));
  const cuando = fila ? relativo(Date.parse(fila.actualizado), Date.now(), true) : "";
  const n = cantidadVigilados(fila ?? null);

  async function guardar() {
    if (accion) return;
    setAccion("guardar");
    setMensaje(null);
    try {
      await subir(nube);
      setMensaje({ texto: "Guardado en tu cuenta.", error: false });
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    } finally {
      setAccion(null);
    }
    await leer();
  }

  async function recuperarDeLaNube() {
    if (accion || !fila) return;
    const si = await preguntar({
      titulo: "Recuperar desde la nube",
      texto:
        "Se van a volver a aplicar " +
        (n === 1 ? "1 optimización" : `${n} optimizaciones`) +
        " guardadas en " +
        (fila.pc || "otra PC") +
        " (" +
        cuando +
        "), además de la superposición y tus preferencias. Cada cambio queda en el historial de abajo y se puede deshacer.",
      aceptar: "Recuperar",
    });
    if (!si) return;
    setAccion("recuperar");
    setMensaje(null);
    try {
      const fallos = await recuperar(nube, fila.datos, (i, total) => setProgreso([i, total]));
      setMensaje(
        fallos.length === 0
          ? { texto: "Listo: tu PC quedó como la tenías. Algunos cambios piden reiniciar para notarse.", error: false }
          : { texto: "Se recuperó casi todo. No se pudo: " + fallos.join(" · "), error: true },
      );
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    } finally {
      setAccion(null);
      setProgreso(null);
    }
    await leer();
    props.alTerminar();
  }

  let estado: string;
  let detalle: string;
  if (fila === undefined) {
    estado = "Buscando tu respaldo…";
    detalle = "";
  } else if (fila) {
    estado = ajena ? "Respaldo de " + (fila.pc || "otra PC") : "Guardado " + cuando;
    detalle = `${n} optimizaciones` + (ajena ? " · " + cuando : " · se guarda solo cuando cambiás algo");
  } else {
    estado = "Todavía no hay respaldo";
    detalle = "Guardalo ahora para no perder nada";
  }

  return (
    <section className="tarjeta" aria-label="Respaldo en la nube">
      <h2>
        <Cloud size={18} aria-hidden="true" /> Respaldo en la nube
      </h2>
      <p>Si formateás o cambiás de PC, recuperás todas tus optimizaciones con un clic.</p>
      <strong>{estado}</strong>
      {detalle && <p>{detalle}</p>}
      <div className="insignias">
        <button type="button" className={`boton${ajena ? "" : " primario"}`} disabled={accion !== null} onClick={() => void guardar()}>
          {accion === "guardar" && <LoaderCircle size={14} className="gira" />}
          {accion === "guardar" ? "Guardando…" : "Guardar ahora"}
        </button>
        {fila && (
          <button type="button" className={`boton${ajena ? " primario" : ""}`} disabled={accion !== null} onClick={() => void recuperarDeLaNube()}>
            {accion === "recuperar" && <LoaderCircle size={14} className="gira" />}
            {accion === "recuperar" ? (progreso ? `Aplicando ${progreso[0]} de ${progreso[1]}…` : "Recuperando…") : "Recuperar"}
          </button>
        )}
      </div>
      <LineaMensaje mensaje={mensaje} />
      {dialogo}
    </section>
  );
}

export function Restauracion(props: { ir?: (id: string) => void; nube?: DependenciasNube }) {
  const [estado, setEstado] = useState<EstadoRestauracion | null>(null);
  const [historial, setHistorial] = useState<Cambio[]>([]);
  const [mensaje, setMensaje] = useState<Mensaje>(null);
  // The restore state's own failure stays on its card, so that it does not
  // hide the outcome of the action that read it again.
  const [falloEstado, setFalloEstado] = useState<Mensaje>(null);
  const [ocupado, setOcupado] = useState<string | null>(null);
  const [preguntar, dialogo] = usePreguntar();

  const leer = useCallback(async () => {
    const [r, h] = await Promise.allSettled([comandos.restauracionEstado(), comandos.historialListar()]);
    if (r.status === "fulfilled") {
      setEstado(leerRestauracion(r.value));
      setFalloEstado(null);
    } else setFalloEstado({ texto: textoDeFallo(r.reason), error: true });
    setHistorial(h.status === "fulfilled" ? h.value : []);
  }, []);

  useEffect(() => {
    void leer();
  }, [leer]);

  async function correr(que: string, f: () => Promise<Mensaje>) {
    if (ocupado) return;
    setOcupado(que);
    setMensaje(null);
    try {
      setMensaje(await f());
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    } finally {
      setOcupado(null);
    }
    await leer();
  }

  const activar = () =>
    correr("activar", async () => {
      await comandos.restauracionActivar();
      return { texto: "Restauración del sistema activada.", error: false };
    });
  const crear = () =>
    correr("crear", async () => {
      const r = await comandos.restauracionCrear();
      return esObjeto(r) && r.creado === true
        ? { texto: "Punto de restauración creado.", error: false }
        : { texto: "Windows permite un punto cada 24 horas y ya tenés uno reciente.", error: false };
    });
  const abrirWindows = async () => {
    setMensaje(null);
    try {
      await comandos.abrirRestaurarSistema();
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    }
  };

  async function deshacerUno(c: Cambio) {
    if (ocupado) return;
    const si = await preguntar({ titulo: "Deshacer cambio", texto: textoDeshacer(c), aceptar: "Deshacer" });
    if (!si) return;
    await correr(c.id, async () => {
      await comandos.historialDeshacer(c.id);
      return { texto: "Cambio deshecho.", error: false };
    });
  }

  const deshacibles = historial.filter(sePuedeDeshacer);
  async function deshacerTodo() {
    if (ocupado) return;
    const lista = deshacibles;
    const si = await preguntar({
      titulo: "Deshacer todos los cambios",
      texto: `Se van a deshacer ${lista.length} cambios, del más nuevo al más viejo.`,
      aceptar: "Deshacer todo",
      peligro: true,
    });
    if (!si) return;
    await correr("todo", async () => {
      const fallo = await deshacerEnOrden(lista, (id) => comandos.historialDeshacer(id));
      return fallo ? { texto: fallo, error: true } : { texto: "Todos los cambios se deshicieron.", error: false };
    });
  }

  const vigentes = historial.filter((c) => !c.deshecho).length;

  return (
    <div className="pagina pagina-ancha restauracion">
      <LineaMensaje mensaje={mensaje} />
      <section className="tarjeta" aria-label="Protección">
        {estado && !estado.activa ? (
          <>
            <h2>
              <ShieldAlert size={18} aria-hidden="true" /> Protección desactivada
            </h2>
            <p>Sin esto, Windows no puede volver a un estado anterior si algo sale mal.</p>
            <div>
              <button type="button" className="boton primario" disabled={ocupado !== null} onClick={() => void activar()}>
                {ocupado === "activar" ? "Activando…" : "Activar restauración"}
              </button>
            </div>
          </>
        ) : (
          <>
            <h2>
              <ShieldCheck size={18} aria-hidden="true" /> {estado ? "Protección activada" : "Revisando…"}
            </h2>
            <p>Antes de desinstalar o instalar, la app crea un punto automático (uno por día).</p>
            <div className="insignias">
              <button type="button" className="boton primario" disabled={!estado || ocupado !== null} onClick={() => void crear()}>
                {ocupado === "crear" ? "Creando… (puede tardar)" : "Crear punto ahora"}
              </button>
              <button type="button" className="boton" onClick={() => void abrirWindows()}>
                Abrir Restaurar sistema de Windows
              </button>
            </div>
          </>
        )}
        <LineaMensaje mensaje={falloEstado} />
      </section>
      <Panel titulo="Puntos recientes" texto={String(estado?.puntos.length ?? 0)}>
        {estado && estado.puntos.length === 0 ? (
          <div className="vacio">Todavía no hay puntos de restauración.</div>
        ) : (
          <div className="lista" role="list" aria-label="Puntos recientes">
            {(estado?.puntos ?? []).slice(0, 8).map((p) => (
              <div key={p.numero} className="lista-fila" role="listitem">
                <span>{p.descripcion}</span>
                <small>{p.fecha}</small>
              </div>
            ))}
          </div>
        )}
      </Panel>
      <TarjetaNube nube={props.nube ?? NUBE} alTerminar={() => void leer()} />
      <Panel
        titulo="Cambios hechos con la app"
        texto={historial.length === 0 ? "Todo lo que cambies queda anotado acá" : `${vigentes} vigentes · ${deshacibles.length} se pueden deshacer`}
      >
        {deshacibles.length > 1 && (
          <div className="barra-filtro">
            <button type="button" className="boton peligro" disabled={ocupado !== null} onClick={() => void deshacerTodo()}>
              {ocupado === "todo" ? "Deshaciendo…" : "Deshacer todo"}
            </button>
          </div>
        )}
        {historial.length === 0 ? (
          <div className="vacio">
            <strong>Sin cambios todavía</strong>
            <span>Cada ajuste, plan o servicio que cambies desde la app aparece acá y se puede deshacer con un clic.</span>
          </div>
        ) : (
          <div className="lista" role="list" aria-label="Cambios hechos con la app">
            {historial.map((c) => (
              <div key={c.id} className="lista-fila" role="listitem">
                <History size={16} aria-hidden="true" data-tipo={c.tipo} />
                <div className="texto">
                  <span>{c.descripcion}</span>
                  <small>{fechaHora(c.fecha)}</small>
                </div>
                {c.deshecho ? (
                  <span className="chip suave">Deshecho</span>
                ) : sePuedeDeshacer(c) ? (
                  <button type="button" className="boton" disabled={ocupado !== null} onClick={() => void deshacerUno(c)}>
                    <Undo2 size={14} /> {ocupado === c.id ? "Deshaciendo…" : "Deshacer"}
                  </button>
                ) : /desinstal/.test(c.tipo) ? (
                  <Consejo texto="Para recuperarla, instalala de nuevo desde Microsoft Store o desde la página del programa">
                    <span className="chip suave" tabIndex={0}>
                      Reinstalar a mano
                    </span>
                  </Consejo>
                ) : null}
              </div>
            ))}
          </div>
        )}
      </Panel>
      {dialogo}
    </div>
  );
}
