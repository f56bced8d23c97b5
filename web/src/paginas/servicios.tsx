// Page "Servicios": 36 Windows services, one switch each (on = switched off
// in Windows), two modes and the way back to how Windows ships them.
import { useCallback, useEffect, useState } from "react";
import { Interruptor, LineaMensaje, Panel, type Mensaje } from "../componentes/controles";
import { usePreguntar } from "../componentes/dialogo";
import { comandos, textoDeFallo } from "../servicios/comandos";
import { GRUPOS_SERVICIOS, NOMBRES_SERVICIOS, SERVICIOS, type Servicio } from "./catalogos/servicios";
import { Anillo, esObjeto } from "./comun";

export interface EstadoServicio {
  start: number;
  delayed: boolean;
  corriendo: boolean;
}
export interface EstadoServicios {
  servicios: Record<string, EstadoServicio>;
  xbox: boolean;
}

export function leerEstadoServicios(v: unknown): EstadoServicios {
  const o = esObjeto(v) ? v : {};
  const lista = esObjeto(o.servicios) ? o.servicios : {};
  const servicios: Record<string, EstadoServicio> = {};
  for (const [k, s] of Object.entries(lista)) {
    if (!esObjeto(s) || typeof s.start !== "number") continue;
    servicios[k] = { start: s.start, delayed: s.delayed === true, corriendo: s.corriendo === true };
  }
  return { servicios, xbox: o.xbox === true };
}

export const apagado = (e: EstadoServicio | undefined) => e?.start === 4;
export const bloqueado = (s: Servicio, e: EstadoServicios) => !!s.xbox && e.xbox && !apagado(e.servicios[s.id]);

export function textoServicio(s: Servicio, e: EstadoServicios): string {
  const x = e.servicios[s.id];
  if (!x) return "Tu PC no lo tiene";
  if (bloqueado(s, e)) return "Lo usan tus juegos de Xbox / Game Pass";
  if (x.start === 4) return "Apagado";
  if (x.start === 3) return x.corriendo ? "Manual · en uso" : "Manual";
  return x.delayed ? "Automático (demorado)" : "Automático";
}

export const MODOS = [
  { id: "recomendado", nombre: "Recomendado", texto: "Lo que no se usa en una PC de casa", incluye: (s: Servicio) => s.nivel === "recomendado" },
  { id: "gamer", nombre: "Gamer", texto: "Lo recomendado, más Xbox y compatibilidad", incluye: (s: Servicio) => s.nivel !== "opcional" },
] as const;

// The services a mode would switch off now: present, on, not locked.
export function paraApagar(incluye: (s: Servicio) => boolean, e: EstadoServicios): Servicio[] {
  return SERVICIOS.filter((s) => incluye(s) && e.servicios[s.id] && !apagado(e.servicios[s.id]) && !bloqueado(s, e));
}

// The services that differ from how Windows ships them.
export function distintosDeWindows(e: EstadoServicios): Servicio[] {
  return SERVICIOS.filter((s) => {
    const x = e.servicios[s.id];
    if (!x) return false;
    return x.start !== s.windows.start || (x.start === 2 && x.delayed !== s.windows.delayed);
  });
}

const comoWindows = (s: Servicio) => ({ nombre: s.id, start: s.windows.start, delayed: s.windows.delayed });
const apagar = (s: Servicio) => ({ nombre: s.id, start: 4, delayed: false });

export function Servicios() {
  const [estado, setEstado] = useState<EstadoServicios | null>(null);
  const [mensaje, setMensaje] = useState<Mensaje>(null);
  const [ocupado, setOcupado] = useState<string | null>(null);
  const [preguntar, dialogo] = usePreguntar();

  const leer = useCallback(async () => {
    try {
      setEstado(leerEstadoServicios(await comandos.serviciosEstado([...NOMBRES_SERVICIOS])));
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    }
  }, []);
  useEffect(() => {
    void leer();
  }, [leer]);

  // One call; answers whether it went through without errors.
  async function enviar(que: string, cambios: { nombre: string; start: number; delayed: boolean }[], descripcion: string, exito: string | null) {
    if (ocupado || cambios.length === 0) return;
    setOcupado(que);
    setMensaje(null);
    setEstado((e) => {
      if (!e) return e;
      const servicios = { ...e.servicios };
      for (const c of cambios) if (servicios[c.nombre]) servicios[c.nombre] = { ...servicios[c.nombre], start: c.start, delayed: c.delayed };
      return { ...e, servicios };
    });
    try {
      const r = await comandos.serviciosAplicar(cambios, descripcion);
      const errores = esObjeto(r) && Array.isArray(r.errores) ? r.errores.map(String) : [];
      if (errores.length > 0) setMensaje({ texto: "No se pudieron cambiar: " + errores.join(" · "), error: true });
      else if (exito) setMensaje({ texto: exito, error: false });
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    } finally {
      setOcupado(null);
    }
    await leer();
  }

  function cambiarUno(s: Servicio, optimizar: boolean) {
    if (!estado?.servicios[s.id]) return;
    void enviar(
      s.id,
      [optimizar ? apagar(s) : comoWindows(s)],
      optimizar ? "Apagaste el servicio " + s.nombre : "Volviste el servicio " + s.nombre + " a como viene Windows",
      null,
    );
  }

  async function modo(m: (typeof MODOS)[number]) {
    if (!estado || ocupado) return;
    const lista = paraApagar(m.incluye, estado);
    if (lista.length === 0) return;
    const si = await preguntar({
      titulo: "Modo " + m.nombre,
      texto: `Se van a apagar ${lista.length} servicios: ${lista.map((s) => s.nombre).join(", ")}. Se puede deshacer desde Restauración.`,
      aceptar: "Apagar",
    });
    if (!si) return;
    await enviar(m.id, lista.map(apagar), `Aplicaste el modo ${m.nombre} en Servicios (${lista.length})`, `Listo: se apagaron ${lista.length} servicios.`);
  }

  async function volverTodo() {
    if (!estado || ocupado) return;
    const lista = distintosDeWindows(estado);
    if (lista.length === 0) return;
    const si = await preguntar({
      titulo: "Volver todo a como viene Windows",
      texto: `Vuelven a como vienen en Windows: ${lista.map((s) => s.nombre).join(", ")}.`,
      aceptar: "Volver",
      peligro: true,
    });
    if (!si) return;
    await enviar("windows", lista.map(comoWindows), `Volviste ${lista.length} servicios a como viene Windows`, "Listo: los servicios quedaron como vienen en Windows.");
  }

  const existentes = estado ? SERVICIOS.filter((s) => estado.servicios[s.id]) : [];
  const apagados = estado ? existentes.filter((s) => apagado(estado.servicios[s.id])).length : 0;

  return (
    <div className="pagina pagina-ancha servicios">
      <div className="columnas">
        <aside className="lado">
          <section className="tarjeta" aria-label="Resumen de servicios">
            <Anillo valor={apagados} total={existentes.length} texto={`${apagados}/${existentes.length}`} color={apagados > 0 ? "verde" : "gris"} etiqueta="Servicios apagados" />
            <h3>{estado ? (apagados > 0 ? "Servicios apagados" : "Todo como Windows") : "Revisando…"}</h3>
            <p>Windows Update, Defender, el firewall, la red y el audio no aparecen acá: no se tocan. Cada cambio se deshace desde Restauración.</p>
          </section>
          {MODOS.map((m) => {
            const n = estado ? paraApagar(m.incluye, estado).length : 0;
            return (
              <section key={m.id} className="tarjeta" aria-label={"Modo " + m.nombre}>
                <h3>{m.nombre}</h3>
                <p>{ocupado === m.id ? "Aplicando…" : m.texto + " · " + (n > 0 ? `${n} para apagar` : "Ya está aplicado")}</p>
                <button type="button" className="boton primario" disabled={!estado || n === 0 || ocupado !== null} onClick={() => void modo(m)}>
                  {"Modo " + m.nombre}
                </button>
              </section>
            );
          })}
          <button type="button" className="boton peligro" disabled={!estado || distintosDeWindows(estado).length === 0 || ocupado !== null} onClick={() => void volverTodo()}>
            Volver todo a como viene Windows
          </button>
        </aside>
        <div className="pagina">
          <LineaMensaje mensaje={mensaje} />
          <Panel titulo="Servicios de Windows" texto="Interruptor prendido = servicio apagado (optimizado)">
            {estado?.xbox && <div className="barra-filtro">Encontramos juegos de Xbox o Game Pass: sus servicios quedan prendidos para que sigan abriendo.</div>}
            {GRUPOS_SERVICIOS.map((g) => (
              <div key={g} role="group" aria-label={g}>
                <div className="grupo-titulo">
                  <span>{g}</span>
                </div>
                {SERVICIOS.filter((s) => s.grupo === g).map((s) => {
                  const x = estado?.servicios[s.id];
                  const trabado = estado ? bloqueado(s, estado) : false;
                  return (
                    <div key={s.id} className={`fila${estado && !x ? " deshabilitada" : ""}`} data-servicio={s.id}>
                      <div className="fila-texto">
                        <div className="fila-titulo">
                          {s.nombre}
                          {s.nivel !== "opcional" && <span className="chip">{s.nivel === "recomendado" ? "Recomendado" : "Gamer"}</span>}
                        </div>
                        <div className="fila-bajada">{s.corto}</div>
                        <div className="fila-bajada">{s.ayuda}</div>
                      </div>
                      <div className="fila-control">
                        <span className="suave" aria-label={`Estado de ${s.nombre}`}>
                          {estado ? textoServicio(s, estado) : "Leyendo…"}
                        </span>
                        <Interruptor etiqueta={s.nombre} activo={apagado(x)} deshabilitado={!x || trabado || ocupado !== null} onCambio={(v) => cambiarUno(s, v)} />
                      </div>
                    </div>
                  );
                })}
              </div>
            ))}
          </Panel>
        </div>
      </div>
      {dialogo}
    </div>
  );
}
