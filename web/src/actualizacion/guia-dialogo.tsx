// "Guía y novedades": every section explained, and the changelog.
import { ChevronLeft, ChevronRight, X } from "lucide-react";
import { Dialog } from "radix-ui";
import { useCallback, useMemo, useState } from "react";
import { leerJson, escribirJson } from "../almacen";
import { Pestanas } from "../componentes/controles";
import { Modal } from "../componentes/dialogo";
import { fecha } from "../componentes/formatos";
import { BLOQUES, ORDEN, donde, item } from "./guia";
import { partirLinea } from "./notas";
import {
  CLAVE_VISTAS,
  ETIQUETA_TIPO,
  HISTORIAL,
  PENDIENTES,
  VERSION_INTERFAZ,
  cambiosDeSeccion,
  conPunto,
  entradas,
  tipoCambio,
  versionMostrada,
  type CambioVersion,
  type Entrada,
} from "./novedades";

export function useNovedades(lista: Entrada[] = entradas(HISTORIAL, PENDIENTES, VERSION_INTERFAZ)) {
  const mostrada = versionMostrada(lista);
  const [vistas, setVistas] = useState<string | null>(() => leerJson<string | null>(CLAVE_VISTAS, null));
  const [abierta, setAbierta] = useState(false);
  const [pestana, setPestana] = useState<"seccion" | "version">("seccion");
  const punto = conPunto(mostrada, vistas);
  const abrir = useCallback(() => {
    setPestana(punto ? "version" : "seccion");
    setAbierta(true);
    escribirJson(CLAVE_VISTAS, mostrada);
    setVistas(mostrada);
  }, [punto, mostrada]);
  return { lista, mostrada, punto, abierta, pestana, setPestana, abrir, cerrar: () => setAbierta(false) };
}

export type EstadoNovedades = ReturnType<typeof useNovedades>;

function Cambio(props: { cambio: CambioVersion; onSeccion?: (id: string) => void }) {
  const t = tipoCambio(props.cambio.tipo);
  const l = partirLinea(props.cambio.texto);
  const destino = props.cambio.seccion !== "app" ? item(props.cambio.seccion) : undefined;
  return (
    <li className="cambio">
      <span className={`tipo ${t}`}>{ETIQUETA_TIPO[t]}</span> {l.titulo && <strong>{l.titulo}</strong>} {l.detalle}
      {destino && props.onSeccion && (
        <button type="button" className="enlace-seccion" onClick={() => props.onSeccion!(destino.id)}>
          {destino.titulo}
        </button>
      )}
    </li>
  );
}

export function GuiaNovedades(props: { estado: EstadoNovedades; onIr: (id: string) => void }) {
  const { estado } = props;
  const [elegido, setElegido] = useState("app");
  const it = item(elegido)!;
  const pos = ORDEN.indexOf(elegido);
  const cambios = useMemo(() => cambiosDeSeccion(estado.lista, elegido), [estado.lista, elegido]);
  const cuenta = (id: string) => cambiosDeSeccion(estado.lista, id).length;
  const mover = (d: number) => setElegido(ORDEN[(pos + d + ORDEN.length) % ORDEN.length]!);
  const abrirSeccion = (id: string) => {
    setElegido(id);
    estado.setPestana("seccion");
  };

  const seccion = (
    <div className="guia-seccion">
      <nav className="guia-indice" aria-label="Índice">
        {BLOQUES.map((b) => (
          <div key={b.titulo} className="guia-bloque">
            <div className="guia-bloque-titulo">{b.titulo}</div>
            {b.items.map((id) => (
              <button key={id} type="button" aria-current={id === elegido ? "true" : undefined} className={id === elegido ? "activo" : undefined} onClick={() => setElegido(id)}>
                {item(id)!.titulo} {cuenta(id) > 0 && <span className="cuenta">{cuenta(id)}</span>}
              </button>
            ))}
          </div>
        ))}
      </nav>
      <label className="guia-desplegable">
        Sección
        <select value={elegido} onChange={(e) => setElegido(e.target.value)}>
          {BLOQUES.map((b) => (
            <optgroup key={b.titulo} label={b.titulo}>
              {b.items.map((id) => (
                <option key={id} value={id}>
                  {item(id)!.titulo}
                </option>
              ))}
            </optgroup>
          ))}
        </select>
      </label>
      <article className="guia-detalle">
        <div className="suave">{donde(elegido)}</div>
        <h3>{it.titulo}</h3>
        <p>{it.que}</p>
        <h4>Qué podés hacer</h4>
        <ul>
          {it.puntos.map((p) => (
            <li key={p}>{p}</li>
          ))}
        </ul>
        {it.consejo && <p className="consejo">{it.consejo}</p>}
        {cambios.length > 0 && (
          <>
            <h4>Lo que fuimos sumando</h4>
            <ul className="cambios">
              {cambios.map((c, i) => (
                <li key={i}>
                  <span className="version">{c.etiqueta}</span>
                  <ul>
                    <Cambio cambio={c.cambio} />
                  </ul>
                </li>
              ))}
            </ul>
          </>
        )}
        <footer className="guia-pie">
          <button type="button" aria-label="Anterior" onClick={() => mover(-1)}>
            <ChevronLeft size={16} />
          </button>
          <span>
            {pos + 1} de {ORDEN.length}
          </span>
          <button type="button" aria-label="Siguiente" onClick={() => mover(1)}>
            <ChevronRight size={16} />
          </button>
          {elegido !== "app" && (
            <button type="button" className="boton" onClick={() => (estado.cerrar(), props.onIr(elegido))}>
              Ir a {it.titulo}
            </button>
          )}
        </footer>
      </article>
    </div>
  );

  const version = (
    <div className="guia-versiones">
      {estado.lista.map((e) => (
        <section key={e.version} aria-label={e.proxima ? "Próxima versión" : "Versión " + e.version}>
          <h3>
            {e.proxima ? "Próxima versión" : "Versión " + e.version} {e.version === estado.mostrada && !e.proxima && <span className="insignia">Tu versión</span>}
            <span className="suave"> {fecha(e.fecha)}</span>
          </h3>
          <ul>
            {e.cambios.map((c, i) => (
              <Cambio key={i} cambio={c} onSeccion={abrirSeccion} />
            ))}
          </ul>
        </section>
      ))}
    </div>
  );

  return (
    <Modal
      abierto={estado.abierta}
      onCerrar={estado.cerrar}
      titulo="Guía y novedades"
      descripcion="Dónde está cada cosa, qué hace y todo lo que fuimos sumando."
      clase="dialogo-guia"
    >
      <Dialog.Close className="cerrar-dialogo" aria-label="Cerrar">
        <X size={16} />
      </Dialog.Close>
      <Pestanas
        etiqueta="Guía y novedades"
        valor={estado.pestana}
        onCambio={(v) => estado.setPestana(v as "seccion" | "version")}
        pestanas={[
          { id: "seccion", titulo: "Sección por sección", contenido: seccion },
          { id: "version", titulo: "Por versión", contenido: version },
        ]}
      />
    </Modal>
  );
}
