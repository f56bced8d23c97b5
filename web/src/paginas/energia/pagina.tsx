// "Energía": the PC's power plans, the program's own four, Windows' known
// ones, import, export and delete, and the plan competitive mode uses.
import { Download, Trash2, Upload } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { leerJson, escribirJson } from "../../almacen";
import { Ayuda, LineaMensaje, Pestanas, type Mensaje } from "../../componentes/controles";
import { usePreguntar } from "../../componentes/dialogo";
import { comandos, textoDeFallo } from "../../servicios/comandos";
import { elegirArchivo, guardarArchivo } from "../archivos";
import { bool, lista, num, obj, texto } from "../leer";
import {
  COPIA_MAXIMO,
  MAXIMO,
  PLANES_PROPIOS,
  PLANES_WINDOWS,
  otrosPlanes,
  propioEnPc,
  recomendado,
  windowsEnPc,
  type PlanPc,
  type PlanPropio,
} from "./planes";

const FILTRO_POW = { nombre: "Plan de energía", extension: "pow" };

export function leerPlanes(v: unknown): { planes: PlanPc[]; bateria: boolean } {
  const o = obj(v);
  return {
    planes: lista(o.planes).map((x) => {
      const p = obj(x);
      return { guid: texto(p.guid), nombre: texto(p.nombre), activo: bool(p.activo) };
    }),
    bateria: bool(o.bateria),
  };
}

export function Energia() {
  const [datos, setDatos] = useState<{ planes: PlanPc[]; bateria: boolean } | null>(null);
  const [mensaje, setMensaje] = useState<Mensaje>(null);
  const [ocupado, setOcupado] = useState<string | null>(null);
  const [pestana, setPestana] = useState("ombrevale");
  const [planJuego, setPlanJuego] = useState<string>(() => {
    const v = leerJson<unknown>("plan-juego", "");
    return typeof v === "string" ? v : "";
  });
  const [preguntar, dialogo] = usePreguntar();

  const leer = useCallback(async () => {
    try {
      setDatos(leerPlanes(await comandos.energiaListar()));
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    }
  }, []);

  useEffect(() => {
    void leer();
  }, [leer]);

  // One action at a time: busy, message cleared, its text or failure, the list again.
  async function accion(clave: string, hacer: () => Promise<string | null>) {
    if (ocupado) return;
    setOcupado(clave);
    setMensaje(null);
    try {
      const t = await hacer();
      if (t) setMensaje({ texto: t, error: false });
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    } finally {
      setOcupado(null);
    }
    await leer();
  }

  const planes = datos?.planes ?? [];
  const activo = planes.find((p) => p.activo);
  const rec = recomendado(datos?.bateria ?? false);
  const recActivo = !!activo && activo.guid.toLowerCase() === rec.guid.toLowerCase();
  const otros = otrosPlanes(planes);

  const instalar = (p: PlanPropio) =>
    accion(`instalar:${p.guid}`, async () => {
      const r = obj(await comandos.energiaInstalar(p, true));
      const fallidos = num(r.fallidos) ?? 0;
      return `"${p.nombre}" activado.` + (fallidos > 0 ? ` ${fallidos} ajustes no existen en esta PC y se dejaron como estaban.` : "");
    });

  const exportar = (guid: string, nombre: string, propio?: PlanPropio) =>
    accion(`exportar:${guid}`, async () => {
      const ruta = await guardarArchivo(`${nombre}.pow`, FILTRO_POW);
      if (!ruta) return null;
      if (propio && !propioEnPc(propio, planes)) await comandos.energiaInstalar(propio, false);
      await comandos.energiaExportar(guid, ruta);
      return `Plan "${nombre}" exportado. Para usarlo en otra PC: Energía → Importar plan.`;
    });

  const borrar = async (guid: string, nombre: string) => {
    const si = await preguntar({
      titulo: `Borrar "${nombre}"`,
      texto: "Antes se guarda una copia: lo podés recuperar desde Restauración. Si era el plan activo, pasa a Equilibrado.",
      aceptar: "Borrar",
      peligro: true,
    });
    if (!si) return;
    await accion(`borrar:${guid}`, async () => {
      await comandos.energiaBorrar(guid, nombre);
      return `Se borró "${nombre}".`;
    });
  };

  const activar = (guid: string, nombre: string) =>
    accion(`activar:${guid}`, async () => {
      await comandos.energiaActivar(guid, nombre);
      return `"${nombre}" activado.`;
    });

  const importar = () =>
    accion("importar", async () => {
      const ruta = await elegirArchivo(FILTRO_POW);
      if (!ruta) return null;
      const r = obj(await comandos.energiaImportar(ruta));
      return `Se importó "${texto(r.nombre)}". Está en "Otros planes" para aplicarlo.`;
    });

  function cambiarPlanJuego(guid: string) {
    setPlanJuego(guid);
    escribirJson("plan-juego", guid);
    comandos.competitivoPlanJuego(guid).catch(() => {});
  }

  const tarjetasPropias = PLANES_PROPIOS.map((p) => {
    const enPc = propioEnPc(p, planes);
    const esActivo = !!enPc?.activo;
    return (
      <TarjetaPropia
        key={p.guid}
        plan={p}
        enPc={!!enPc}
        activo={esActivo}
        recomendado={p.guid === rec.guid}
        ocupado={ocupado}
        onInstalar={() => void instalar(p)}
        onExportar={() => void exportar(p.guid, p.nombre, p)}
        onBorrar={() => void borrar(p.guid, p.nombre)}
      />
    );
  });

  const tarjetasWindows = PLANES_WINDOWS.map((w) => {
    const enPc = windowsEnPc(w, planes);
    return (
      <div key={w.guid} className="tarjeta" data-plan={w.nombre}>
        <h3>{w.nombre}</h3>
        <p className="suave">{w.corto}</p>
        <ul className="lineas">
          {w.lineas.map((l) => (
            <li key={l}>{l}</li>
          ))}
        </ul>
        <div className="acciones">
          {enPc?.activo && <span className="chip bueno">Activo</span>}
          {enPc && !enPc.activo && (
            <button type="button" className="boton" disabled={!!ocupado} onClick={() => void activar(enPc.guid, w.nombre)}>
              {ocupado === `activar:${enPc.guid}` ? "Aplicando…" : "Aplicar"}
            </button>
          )}
          {!enPc && w.guid === MAXIMO && (
            <button
              type="button"
              className="boton"
              disabled={!!ocupado}
              onClick={() =>
                void accion("maximo", async () => {
                  await comandos.energiaAgregarMaximo();
                  await comandos.energiaActivar(COPIA_MAXIMO, "Máximo rendimiento");
                  return `"Máximo rendimiento" activado.`;
                })
              }
            >
              {ocupado === "maximo" ? "Agregando…" : "Agregar y aplicar"}
            </button>
          )}
          {!enPc && w.guid !== MAXIMO && <span className="suave">No está en esta PC</span>}
          {enPc && (
            <button type="button" className="boton-icono" aria-label={`Exportar ${w.nombre}`} title="Exportar" disabled={!!ocupado} onClick={() => void exportar(enPc.guid, w.nombre)}>
              <Download size={14} />
            </button>
          )}
        </div>
      </div>
    );
  });

  const filasOtros = (
    <ul className="lista-inicio">
      {otros.map((p) => (
        <li key={p.guid} className="entrada-inicio" data-plan={p.nombre}>
          <div className="entrada-texto">
            <span className="nombre">{p.nombre}</span>
          </div>
          {p.activo ? (
            <span className="chip bueno">Activo</span>
          ) : (
            <button type="button" className="boton" disabled={!!ocupado} onClick={() => void activar(p.guid, p.nombre)}>
              Aplicar
            </button>
          )}
          <button type="button" className="boton-icono" aria-label={`Exportar ${p.nombre}`} disabled={!!ocupado} onClick={() => void exportar(p.guid, p.nombre)}>
            <Download size={14} />
          </button>
          <button type="button" className="boton-icono" aria-label={`Borrar ${p.nombre}`} disabled={!!ocupado} onClick={() => void borrar(p.guid, p.nombre)}>
            <Trash2 size={14} />
          </button>
        </li>
      ))}
    </ul>
  );

  const pestanas = [
    { id: "ombrevale", titulo: "Ombrevale", contenido: <div className="tarjetas">{tarjetasPropias}</div> },
    { id: "windows", titulo: "Windows", contenido: <div className="tarjetas">{tarjetasWindows}</div> },
    ...(otros.length ? [{ id: "otros", titulo: `Otros (${otros.length})`, contenido: filasOtros }] : []),
  ];

  return (
    <div className="pagina ancha energia">
      <LineaMensaje mensaje={mensaje} />
      <div className="columnas">
        <div className="principal">
          <Pestanas etiqueta="Planes" valor={pestanas.some((p) => p.id === pestana) ? pestana : "ombrevale"} pestanas={pestanas} onCambio={setPestana} />
          <p className="nota">Los planes cambian cómo trabajan el procesador, el disco y el USB. Al borrar uno se guarda una copia en Restauración.</p>
        </div>
        <aside className="lateral-pagina" aria-label="Plan activo">
          <div className={`anillo ${recActivo ? "verde" : ""}`} aria-hidden="true" />
          <strong>{datos ? (activo?.nombre ?? "—") : "Leyendo planes…"}</strong>
          {datos && (
            <p className="suave">
              {"Plan activo en tu " + (datos.bateria ? "notebook" : "PC de escritorio") + ". " + (recActivo ? "Es el que mejor anda para jugar." : `Para jugar conviene ${rec.nombre}.`)}
            </p>
          )}
          <button type="button" className="boton primario" disabled={!datos || recActivo || !!ocupado} onClick={() => void instalar(rec)}>
            {ocupado === `instalar:${rec.guid}` ? "Aplicando…" : recActivo ? `Ya estás usando ${rec.nombre}` : "Usar el plan recomendado"}
          </button>
          <h3>Mientras jugás</h3>
          <label className="campo">
            <span>
              Plan para el Modo Competitivo{" "}
              <Ayuda texto="Con el Modo Competitivo y su opción de plan de energía tildada, este plan se pone mientras jugás. Al cerrar el juego vuelve el plan activo." />
            </span>
            <select className="entrada" aria-label="Plan para el Modo Competitivo" value={planJuego} onChange={(e) => cambiarPlanJuego(e.target.value)}>
              <option value="">Automático (Ombrevale Competitivo o Máximo rendimiento)</option>
              {planes.map((p) => (
                <option key={p.guid} value={p.guid}>
                  {p.nombre}
                </option>
              ))}
            </select>
          </label>
          <p className="suave">El Modo Competitivo lo pone solo al abrir un juego y vuelve al de arriba al cerrarlo.</p>
          <button type="button" className="boton" disabled={!!ocupado} onClick={() => void importar()}>
            <Upload size={14} /> Importar un plan (.pow)
          </button>
        </aside>
      </div>
      {dialogo}
    </div>
  );
}

function TarjetaPropia(props: {
  plan: PlanPropio;
  enPc: boolean;
  activo: boolean;
  recomendado: boolean;
  ocupado: string | null;
  onInstalar: () => void;
  onExportar: () => void;
  onBorrar: () => void;
}) {
  const [todos, setTodos] = useState(false);
  const p = props.plan;
  const vistos = todos ? p.ajustes : p.ajustes.slice(0, 5);
  const boton = !props.enPc ? "Instalar y aplicar" : props.activo ? "Volver a aplicar" : "Aplicar";
  return (
    <div className={`tarjeta${props.activo ? " elegida" : ""}`} data-plan={p.nombre}>
      <div className="entrada-nombre">
        <h3>{p.nombre}</h3>
        {props.activo ? <span className="chip bueno">Activo</span> : props.recomendado ? <span className="chip">Recomendado</span> : null}
      </div>
      <p>{p.corto}</p>
      <p className="suave">{p.descripcion}</p>
      <ul className="lineas">
        {vistos.map((a) => (
          <li key={a.ajuste}>
            {a.texto} <Ayuda texto={a.ayuda} />
          </li>
        ))}
      </ul>
      {p.ajustes.length > 5 && (
        <button type="button" className="enlace-texto" onClick={() => setTodos(!todos)}>
          {todos ? "Ver menos" : `Ver los ${p.ajustes.length} ajustes`}
        </button>
      )}
      <div className="nucleos" aria-hidden="true">
        {Array.from({ length: 8 }, (_, i) => (
          <span key={i} className={i < Math.round((p.ajustes[0]?.ac ?? 5) / 12.5) ? "prendido" : ""} />
        ))}
      </div>
      <div className="acciones">
        <button type="button" className="boton" disabled={!!props.ocupado} onClick={props.onInstalar}>
          {props.ocupado === `instalar:${p.guid}` ? "Aplicando…" : boton}
        </button>
        <button type="button" className="boton-icono" aria-label={`Exportar ${p.nombre}`} title="Exportar" disabled={!!props.ocupado} onClick={props.onExportar}>
          <Download size={14} />
        </button>
        {props.enPc && (
          <button type="button" className="boton-icono" aria-label={`Borrar ${p.nombre}`} title="Borrar" disabled={!!props.ocupado} onClick={props.onBorrar}>
            <Trash2 size={14} />
          </button>
        )}
      </div>
    </div>
  );
}
