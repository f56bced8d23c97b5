// "Descargas": the catalogue by category, what is already installed, and the
// ticked programs installed one after another through winget.
import { Check, ExternalLink, LoaderCircle, X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Casilla, LineaMensaje, type Mensaje } from "../../componentes/controles";
import { usePreguntar } from "../../componentes/dialogo";
import { comandos, textoDeFallo } from "../../servicios/comandos";
import { abrirWeb } from "../enlaces";
import { lista, obj, texto } from "../leer";
import { iconoDeDominio } from "../servicios-externos";
import { CATALOGO, coincide, instalado, type Programa } from "./catalogo";

type EstadoInstalacion = "instalando" | "ok" | "error";

export function Descargas() {
  const [estado, setEstado] = useState<{ ids: string[]; nombres: string[] } | null>(null);
  const [mensaje, setMensaje] = useState<Mensaje>(null);
  const [filtro, setFiltro] = useState("");
  const [elegidos, setElegidos] = useState<string[]>([]);
  const [instalando, setInstalando] = useState(false);
  const [progreso, setProgreso] = useState<Record<string, EstadoInstalacion>>({});
  const [fallas, setFallas] = useState<string[]>([]);
  const [activa, setActiva] = useState<string | null>(null);
  const [preguntar, dialogo] = usePreguntar();
  const listaRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    let vigente = true;
    comandos.descargasEstado().then(
      (r) => {
        if (!vigente) return;
        const o = obj(r);
        setEstado({ ids: lista(o.ids).map((x) => texto(x)), nombres: lista(o.nombres).map((x) => texto(x)) });
      },
      (e) => {
        if (!vigente) return;
        setEstado({ ids: [], nombres: [] });
        setMensaje({ texto: textoDeFallo(e), error: true });
      },
    );
    return () => {
      vigente = false;
    };
  }, []);

  const yaEsta = (p: Programa) => progreso[p.winget ?? ""] === "ok" || (estado !== null && instalado(p, estado.ids, estado.nombres));
  const categorias = CATALOGO.map((c) => ({ ...c, programas: c.programas.filter((p) => coincide(p, filtro)) })).filter((c) => c.programas.length > 0);
  const porId = new Map(CATALOGO.flatMap((c) => c.programas).filter((p) => p.winget).map((p) => [p.winget!, p]));

  // The category whose heading is at or above 24 px below the list's top
  // (the last one at the end of the list).
  function alDesplazar() {
    const el = listaRef.current;
    if (!el) return;
    const tope = el.getBoundingClientRect().top + 24;
    const titulos = [...el.querySelectorAll<HTMLElement>("[data-categoria]")];
    let actual = titulos[0]?.dataset.categoria ?? null;
    for (const t of titulos) if (t.getBoundingClientRect().top <= tope) actual = t.dataset.categoria ?? actual;
    if (el.scrollTop + el.clientHeight >= el.scrollHeight - 1 && titulos.length) actual = titulos[titulos.length - 1].dataset.categoria ?? actual;
    setActiva(actual);
  }

  function alternar(p: Programa) {
    if (!p.winget || yaEsta(p) || instalando) return;
    const id = p.winget;
    setElegidos((l) => (l.includes(id) ? l.filter((x) => x !== id) : [...l, id]));
  }

  async function instalarElegidos() {
    const progs = elegidos.map((id) => porId.get(id)!).filter(Boolean);
    if (!progs.length) return;
    const si = await preguntar({
      titulo: "Instalar " + (progs.length === 1 ? "1 programa" : `${progs.length} programas`),
      texto: progs.map((p) => p.nombre).join(", ") + ". Se bajan de la fuente oficial de cada uno y se instalan solos.",
      aceptar: "Instalar",
    });
    if (!si) return;
    setInstalando(true);
    setMensaje(null);
    setFallas([]);
    for (const p of progs) {
      const id = p.winget!;
      setProgreso((m) => ({ ...m, [id]: "instalando" }));
      try {
        await comandos.descargasInstalar(id, p.nombre);
        setProgreso((m) => ({ ...m, [id]: "ok" }));
      } catch (e) {
        setProgreso((m) => ({ ...m, [id]: "error" }));
        setFallas((f) => [...f, `${p.nombre}: ${textoDeFallo(e)}`]);
      }
    }
    setElegidos([]);
    setInstalando(false);
  }

  async function abrirPagina(p: Programa) {
    try {
      await abrirWeb(p.web);
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    }
  }

  const n = elegidos.length;
  return (
    <div className="pagina ancha descargas">
      <LineaMensaje mensaje={mensaje} />
      {fallas.map((f) => (
        <p key={f} role="alert" className="mensaje error">
          {f}
        </p>
      ))}
      <div className="descargas-cuerpo">
        <nav className="categorias" aria-label="Categorías">
          <input type="search" className="entrada" aria-label="Buscar un programa" placeholder="Buscar un programa" value={filtro} onChange={(e) => setFiltro(e.target.value)} />
          {categorias.length === 0 && <p className="suave">Sin coincidencias</p>}
          {categorias.map((c) => (
            <button
              key={c.nombre}
              type="button"
              aria-current={(activa ?? categorias[0]?.nombre) === c.nombre}
              onClick={() => listaRef.current?.querySelector(`[data-categoria="${c.nombre}"]`)?.scrollIntoView({ block: "start" })}
            >
              {c.nombre} <span className="suave">{c.programas.length}</span>
            </button>
          ))}
        </nav>
        <div className="lista-descargas" ref={listaRef} onScroll={alDesplazar}>
          {categorias.length === 0 && (
            <div className="vacio">
              <strong>Sin resultados</strong>
              <p>{"No hay programas que coincidan con «" + filtro + "»."}</p>
            </div>
          )}
          {categorias.map((c) => (
            <section key={c.nombre} aria-label={c.nombre}>
              <h2 data-categoria={c.nombre}>{c.nombre}</h2>
              <div className="tarjetas">
                {c.programas.map((p) => (
                  <Tarjeta
                    key={p.nombre}
                    programa={p}
                    yaEsta={yaEsta(p)}
                    elegido={!!p.winget && elegidos.includes(p.winget)}
                    progreso={p.winget ? progreso[p.winget] : undefined}
                    deshabilitado={instalando}
                    onAlternar={() => alternar(p)}
                    onAbrir={() => void abrirPagina(p)}
                  />
                ))}
              </div>
            </section>
          ))}
          <p className="suave">
            <ExternalLink size={12} /> = se baja de su página oficial
          </p>
        </div>
        <aside className="lateral-pagina" aria-label="Elegidos">
          {estado === null ? (
            <p className="suave">Revisando lo que tenés instalado…</p>
          ) : (
            <p>
              <strong>{n}</strong> {n === 1 ? "programa elegido" : "programas elegidos"}
            </p>
          )}
          <button type="button" className="boton primario" disabled={n === 0 || instalando} onClick={() => void instalarElegidos()}>
            {instalando ? "Instalando…" : "Instalar elegidos"}
          </button>
        </aside>
      </div>
      {dialogo}
    </div>
  );
}

function Icono(props: { programa: Programa }) {
  const [fallo, setFallo] = useState(false);
  const src = iconoDeDominio(props.programa.dominio);
  if (!src || fallo) return <span className="icono inicial">{props.programa.nombre[0]}</span>;
  return <img className="icono" src={src} alt="" referrerPolicy="no-referrer" onError={() => setFallo(true)} />;
}

function Tarjeta(props: {
  programa: Programa;
  yaEsta: boolean;
  elegido: boolean;
  progreso?: EstadoInstalacion;
  deshabilitado: boolean;
  onAlternar: () => void;
  onAbrir: () => void;
}) {
  const p = props.programa;
  const elegible = !!p.winget && !props.yaEsta;
  return (
    <div className={`tarjeta${props.elegido ? " elegida" : ""}`} data-programa={p.nombre} onClick={elegible ? props.onAlternar : undefined}>
      <div className="entrada-nombre">
        <Icono programa={p} />
        <h3>{p.nombre}</h3>
      </div>
      <p className="suave">{p.texto}</p>
      <div className="acciones">
        {props.progreso === "instalando" && (
          <span className="chip">
            <LoaderCircle size={12} className="gira" /> Instalando…
          </span>
        )}
        {props.progreso === "error" && (
          <span className="chip malo">
            <X size={12} /> Error
          </span>
        )}
        {props.yaEsta && (
          <span className="chip bueno">
            <Check size={12} /> Instalado
          </span>
        )}
        {elegible && props.progreso !== "instalando" && (
          <span onClick={(e) => e.stopPropagation()}>
            <Casilla etiqueta={`Elegir ${p.nombre}`} activo={props.elegido} deshabilitado={props.deshabilitado} onCambio={props.onAlternar} />
          </span>
        )}
        {p.web && !props.yaEsta && (
          <button type="button" className="boton" title="Se descarga desde su página oficial" onClick={props.onAbrir}>
            <ExternalLink size={14} /> {"Abrir la página de " + p.nombre}
          </button>
        )}
      </div>
    </div>
  );
}
