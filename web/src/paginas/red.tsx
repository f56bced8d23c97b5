// Page "Internet": fourteen network tweaks; the adapter ones restart the
// network adapter, so they ask first.
import { useCallback, useEffect, useState } from "react";
import { Interruptor, LineaMensaje, Panel, type Mensaje } from "../componentes/controles";
import { usePreguntar, type Pregunta } from "../componentes/dialogo";
import { comandos, textoDeFallo } from "../servicios/comandos";
import { AJUSTES_RED, GRUPOS_RED, TEXTO_ESTADO_RED, type AjusteRed } from "./catalogos/red";
import { Anillo, esObjeto } from "./comun";

export type EstadoRed = Record<string, string>;

export function leerEstadoRed(v: unknown): EstadoRed {
  const o = esObjeto(v) ? v : {};
  const r: EstadoRed = {};
  for (const a of AJUSTES_RED) {
    const v = o[a.id];
    r[a.id] = typeof v === "string" && v in TEXTO_ESTADO_RED ? v : "na";
  }
  return r;
}

export const AVISO_PLACA: Pregunta = {
  titulo: "Se va a reiniciar la placa de red",
  texto: "Para aplicar este cambio, la conexión a internet se corta unos segundos. Si estás en una partida o en una llamada, esperá a terminar.",
  aceptar: "Seguir",
};

export const pendientesRecomendados = (e: EstadoRed) => AJUSTES_RED.filter((a) => a.recomendado && (e[a.id] === "no" || e[a.id] === "parcial"));
export const optimizados = (e: EstadoRed) => AJUSTES_RED.filter((a) => e[a.id] === "si" || e[a.id] === "parcial");

export function Red() {
  const [estado, setEstado] = useState<EstadoRed | null>(null);
  const [mensaje, setMensaje] = useState<Mensaje>(null);
  const [aplicando, setAplicando] = useState<string | null>(null);
  const [avisos, setAvisos] = useState<Record<string, string>>({});
  const [reiniciar, setReiniciar] = useState(false);
  const [preguntar, dialogo] = usePreguntar();

  const leer = useCallback(async () => {
    try {
      setEstado(leerEstadoRed(await comandos.redEstado()));
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    }
  }, []);
  useEffect(() => {
    void leer();
  }, [leer]);

  // Applies the tweaks in order; answers the notices and failures.
  async function aplicar(lista: AjusteRed[], optimizado: boolean): Promise<string[] | null> {
    if (aplicando || lista.length === 0) return null;
    if (lista.some((a) => a.placa) && !(await preguntar(AVISO_PLACA))) return null;
    setMensaje(null);
    setEstado((e) => {
      const n = { ...(e ?? {}) };
      for (const a of lista) n[a.id] = optimizado ? "si" : "no";
      return n;
    });
    const notas: string[] = [];
    for (const a of lista) {
      setAplicando(a.id);
      try {
        const r = await comandos.redAplicar(a.id, a.nombre, optimizado);
        if (esObjeto(r)) {
          if (r.reiniciar === true) setReiniciar(true);
          if (typeof r.aviso === "string" && r.aviso) notas.push(r.aviso);
        }
      } catch (e) {
        notas.push(`${a.nombre}: ${textoDeFallo(e)}`);
      }
    }
    setAplicando(null);
    await leer();
    return notas;
  }

  async function uno(a: AjusteRed, v: boolean) {
    const notas = await aplicar([a], v);
    if (notas) setAvisos((x) => ({ ...x, [a.id]: notas.join(" · ") }));
  }

  async function varios(titulo: string, lista: AjusteRed[], optimizado: boolean, exito: string, aceptar: string, peligro: boolean) {
    if (aplicando || lista.length === 0) return;
    if (!(await preguntar({ titulo, texto: lista.map((a) => a.nombre).join(", ") + ".", aceptar, peligro }))) return;
    const notas = await aplicar(lista, optimizado);
    if (notas === null) return;
    setMensaje(notas.length > 0 ? { texto: notas.join(" · "), error: true } : { texto: exito, error: false });
  }

  const disponibles = estado ? AJUSTES_RED.filter((a) => estado[a.id] !== "na") : [];
  const si = estado ? disponibles.filter((a) => estado[a.id] === "si").length : 0;
  const pendientes = estado ? pendientesRecomendados(estado) : [];
  const resumen = !estado ? "Revisando…" : pendientes.length === 0 && si > 0 ? "Conexión optimizada" : si > 0 ? "Optimizada en parte" : "Como viene Windows";

  return (
    <div className="pagina pagina-ancha red">
      <div className="columnas">
        <aside className="lado">
          <section className="tarjeta" aria-label="Resumen de Internet">
            <Anillo valor={si} total={disponibles.length} texto={`${si}/${disponibles.length}`} color={estado && pendientes.length === 0 ? "verde" : "dorado"} etiqueta={resumen} />
            <h3>{resumen}</h3>
            <p>Los cambios de la placa de red cortan internet unos segundos. Cada cambio se deshace desde Restauración.</p>
          </section>
          <button
            type="button"
            className="boton primario"
            disabled={!estado || pendientes.length === 0 || aplicando !== null}
            onClick={() => void varios("Aplicar los recomendados", pendientes, true, "Listo: se aplicaron los recomendados.", "Aplicar", false)}
          >
            Aplicar los recomendados
          </button>
          <button
            type="button"
            className="boton peligro"
            disabled={!estado || optimizados(estado).length === 0 || aplicando !== null}
            onClick={() => estado && void varios("Volver todo a como viene Windows", optimizados(estado), false, "Listo: todo quedó como viene Windows.", "Volver", true)}
          >
            Volver todo a como viene Windows
          </button>
        </aside>
        <div className="pagina">
          <LineaMensaje mensaje={mensaje} />
          {reiniciar && <p className="mensaje">Algunos cambios se aplican del todo después de reiniciar la PC.</p>}
          <Panel titulo="Ajustes de conexión" texto="Prendido = optimizado">
            {GRUPOS_RED.map((g) => {
              const delGrupo = AJUSTES_RED.filter((a) => a.grupo === g);
              const hay = estado ? delGrupo.filter((a) => estado[a.id] !== "na") : [];
              return (
                <div key={g} role="group" aria-label={g}>
                  <div className="grupo-titulo">
                    <span>{g}</span>
                    <span>{estado ? `${hay.filter((a) => estado[a.id] === "si").length}/${hay.length}` : ""}</span>
                  </div>
                  {delGrupo.map((a) => {
                    const e = estado?.[a.id];
                    return (
                      <div key={a.id} className={`fila${e === "na" ? " deshabilitada" : ""}`} data-red={a.id}>
                        <div className="fila-texto">
                          <div className="fila-titulo">
                            {a.nombre}
                            {a.recomendado && <span className="chip">Recomendado</span>}
                          </div>
                          <div className="fila-bajada">{a.corto}</div>
                          <div className="fila-bajada">{a.ayuda}</div>
                          {avisos[a.id] && <div className="fila-bajada">{avisos[a.id]}</div>}
                        </div>
                        <div className="fila-control">
                          <span className="suave" aria-label={`Estado de ${a.nombre}`}>
                            {aplicando === a.id ? (a.placa ? "Reiniciando la placa…" : "Aplicando…") : e ? TEXTO_ESTADO_RED[e] : "Leyendo…"}
                          </span>
                          <Interruptor etiqueta={a.nombre} activo={e === "si"} deshabilitado={!e || e === "na" || aplicando !== null} onCambio={(v) => void uno(a, v)} />
                        </div>
                      </div>
                    );
                  })}
                </div>
              );
            })}
          </Panel>
        </div>
      </div>
      {dialogo}
    </div>
  );
}
