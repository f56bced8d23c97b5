// Page "Guardián": what the guardian watches, what Windows changed back and
// what was re-applied; a check on demand and the periodic check's switch.
import { LoaderCircle, ShieldCheck } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { escuchar } from "../confianza";
import { Fila, Interruptor, LineaMensaje, Panel, type Mensaje } from "../componentes/controles";
import { comandos, textoDeFallo } from "../servicios/comandos";
import { esObjeto, nombreVigilado, relativo } from "./comun";

export interface VigiladoGuardian {
  clave: string;
  nombre: string;
  desde: number;
  estado: "ok" | "revertido" | "error";
}
export interface EventoGuardian {
  clave: string;
  nombre: string;
  accion: "reparado" | "revertido" | "error";
  fecha: number;
}
export interface EstadoGuardian {
  activo: boolean;
  repara: boolean;
  vigilados: VigiladoGuardian[];
  eventos: EventoGuardian[];
  ultima: number | null;
  reparados: number;
}

const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);

export function leerEstadoGuardian(v: unknown): EstadoGuardian {
  const o = esObjeto(v) ? v : {};
  const vig = esObjeto(o.vigilados) ? o.vigilados : {};
  const vigilados: VigiladoGuardian[] = Object.entries(vig).map(([clave, e]) => {
    const x = esObjeto(e) ? e : {};
    const estado = x.estado === "revertido" || x.estado === "error" ? x.estado : "ok";
    return { clave, nombre: nombreVigilado(clave, typeof x.nombre === "string" ? x.nombre : clave), desde: num(x.desde), estado };
  });
  // Changed or failed entries first, then the most recently added.
  vigilados.sort((a, b) => Number(b.estado !== "ok") - Number(a.estado !== "ok") || b.desde - a.desde);
  const eventos: EventoGuardian[] = (Array.isArray(o.eventos) ? o.eventos : []).filter(esObjeto).map((e) => {
    const clave = typeof e.clave === "string" ? e.clave : "";
    const accion = e.accion === "revertido" || e.accion === "error" ? e.accion : "reparado";
    return { clave, nombre: nombreVigilado(clave, typeof e.nombre === "string" ? e.nombre : clave), accion, fecha: num(e.fecha) };
  });
  return {
    activo: o.activo === true,
    repara: o.repara !== false,
    vigilados,
    eventos,
    ultima: typeof o.ultima === "number" ? o.ultima : null,
    reparados: num(o.reparados),
  };
}

const ACCION: Record<EventoGuardian["accion"], string> = {
  reparado: "Windows lo cambió y se volvió a aplicar",
  revertido: "Windows lo cambió",
  error: "No se pudo volver a aplicar",
};

export function resumenGuardian(e: EstadoGuardian | null): string {
  if (!e) return "Revisando…";
  if (!e.activo) return "Guardián en pausa";
  const cambiados = e.vigilados.filter((v) => v.estado !== "ok").length;
  if (cambiados > 0) return "Windows cambió " + (cambiados === 1 ? "1 ajuste" : `${cambiados} ajustes`);
  if (e.vigilados.length > 0) return "Todo en orden";
  return "Nada que vigilar todavía";
}

export function mensajeRevision(r: unknown): Mensaje {
  const o = esObjeto(r) ? r : {};
  if (o.omitido === "competitivo") return { texto: "Hay un Modo Competitivo en curso: se revisa cuando termine.", error: false };
  // The backend answers the counts in the singular (reparado, revertido).
  const reparados = num(o.reparados ?? o.reparado);
  if (reparados > 0) return { texto: "Se " + (reparados === 1 ? "volvió a aplicar 1 ajuste" : `volvieron a aplicar ${reparados} ajustes`) + ".", error: false };
  if (num(o.revertidos ?? o.revertido) > 0) return null;
  return { texto: "Todo sigue como lo dejaste.", error: false };
}

export function Guardian() {
  const [estado, setEstado] = useState<EstadoGuardian | null>(null);
  const [mensaje, setMensaje] = useState<Mensaje>(null);
  const [revisando, setRevisando] = useState(false);
  const [ocupado, setOcupado] = useState(false);

  const leer = useCallback(async () => {
    try {
      setEstado(leerEstadoGuardian(await comandos.guardianEstado()));
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    }
  }, []);

  useEffect(() => {
    void leer();
    let dejar: (() => void) | null = null;
    let vigente = true;
    void escuchar("guardian", () => void leer()).then((f) => (vigente ? (dejar = f) : f()));
    return () => {
      vigente = false;
      dejar?.();
    };
  }, [leer]);

  async function revisar() {
    if (!estado || ocupado) return;
    setRevisando(true);
    setOcupado(true);
    setMensaje(null);
    try {
      setMensaje(mensajeRevision(await comandos.guardianRevisar(estado.repara)));
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    } finally {
      setRevisando(false);
      setOcupado(false);
    }
    await leer();
  }

  async function olvidar(clave: string) {
    if (ocupado) return;
    setOcupado(true);
    setMensaje(null);
    try {
      await comandos.guardianOlvidar(clave);
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    } finally {
      setOcupado(false);
    }
    await leer();
  }

  async function configurar(activo: boolean) {
    if (ocupado) return;
    setOcupado(true);
    setMensaje(null);
    try {
      await comandos.guardianConfigurar(activo);
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    } finally {
      setOcupado(false);
    }
    await leer();
  }

  const cambiados = estado ? estado.vigilados.filter((v) => v.estado !== "ok").length : 0;
  const n = estado?.vigilados.length ?? 0;
  const ahora = Date.now();
  const bajada =
    !estado || n === 0
      ? "Cuando apliques ajustes, servicios, Internet o un plan de energía, el Guardián los vigila solo."
      : `${n} ${n === 1 ? "cambio vigilado" : "cambios vigilados"} · ` + (estado.ultima ? "revisado " + relativo(estado.ultima, ahora) : "primera revisión en unos minutos");

  return (
    <div className="pagina pagina-ancha guardian">
      <section className={`tarjeta${cambiados > 0 ? " destacada" : ""}`} aria-label="Resumen del Guardián">
        <h2>
          <ShieldCheck size={18} aria-hidden="true" /> {resumenGuardian(estado)}
        </h2>
        <p>{bajada}</p>
        <div>
          <button type="button" className={`boton${cambiados > 0 ? " primario" : ""}`} disabled={!estado || n === 0 || ocupado} onClick={() => void revisar()}>
            {revisando && <LoaderCircle size={14} className="gira" />}
            {revisando ? "Revisando…" : cambiados > 0 ? "Reparar ahora" : "Revisar ahora"}
          </button>
        </div>
      </section>
      <LineaMensaje mensaje={mensaje} />
      <Panel titulo="Revisión automática" texto="El Guardián mira cada tanto que Windows no haya deshecho tus cambios.">
        <Fila titulo="Revisar cada 30 minutos" texto="Y volver a aplicar lo que Windows cambie">
          <Interruptor etiqueta="Revisar cada 30 minutos" activo={estado?.activo ?? false} deshabilitado={!estado || ocupado} onCambio={(v) => void configurar(v)} />
        </Fila>
      </Panel>
      <Panel titulo="Lo que vigila" texto="Cada cambio que hiciste con la app y que el Guardián mantiene.">
        {estado && n === 0 ? (
          <div className="vacio">
            <strong>Sin nada para vigilar</strong>
            <span>Aplicá algo desde Optimizar (Ajustes, Servicios, Internet o Energía) y va a aparecer acá.</span>
          </div>
        ) : (
          <div className="lista" role="list" aria-label="Vigilados">
            {(estado?.vigilados ?? []).map((v) => (
              <div key={v.clave} className="lista-fila" role="listitem">
                <div className="texto">
                  <span>{v.nombre}</span>
                  <small>{"Vigilado desde " + new Date(v.desde).toLocaleDateString("es-AR")}</small>
                </div>
                <span className={`chip ${v.estado === "ok" ? "ok" : "mal"}`}>{v.estado === "ok" ? "En orden" : v.estado === "error" ? "No se pudo reparar" : "Windows lo cambió"}</span>
                <button type="button" className="boton" disabled={ocupado} onClick={() => void olvidar(v.clave)}>
                  Dejar de vigilar
                </button>
              </div>
            ))}
          </div>
        )}
      </Panel>
      <Panel titulo="Actividad" texto={`${estado?.reparados ?? 0} reparados en total`}>
        {estado && estado.eventos.length === 0 ? (
          <div className="vacio">Todavía no hubo cambios de Windows.</div>
        ) : (
          <div className="lista" role="list" aria-label="Actividad">
            {(estado?.eventos ?? []).slice(0, 12).map((e, i) => (
              <div key={`${e.clave}-${e.fecha}-${i}`} className="lista-fila" role="listitem">
                <div className="texto">
                  <span>{e.nombre}</span>
                  <small>{ACCION[e.accion] + " · " + relativo(e.fecha, ahora)}</small>
                </div>
              </div>
            ))}
          </div>
        )}
      </Panel>
    </div>
  );
}
