// CS2 ranks of the game profiles page: the Premier badge (automatic from
// Leetify, else the manual value, else the lookup's state in the large
// form) and the editor's two lookup boxes that preview FACEIT and Premier
// for the account being typed, before it is saved.
import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { backend } from "../../servicios/backend";
import { colorPremier } from "../../cs2/logica";
import { abrirWeb } from "../enlaces";
import { leerRespuesta, type Consulta, type Llamada } from "./faceit";
import { claveCuenta, leerUsuarioRed } from "./logica";
import { alAcercarse, crearConsultasPremier, observadorDelNavegador, perfilLeetify, vistaPremier, type ConsultaPremier, type PedidoPremier } from "./premier";

// One call of a hosted function, with the error's status and JSON body.
export async function llamarFuncion(nombre: string, cuerpo: Record<string, unknown>): Promise<Llamada> {
  const { data, error } = await backend.functions.invoke(nombre, { body: cuerpo });
  if (!error) return { data, error: null };
  const respuesta = (error as { context?: unknown }).context;
  if (respuesta instanceof Response) {
    const c = await respuesta.clone().json().catch(() => null);
    return { data: null, error: { estado: respuesta.status, cuerpo: c } };
  }
  return { data: null, error: {} };
}

// Shared by every component of the page.
const consultasPremier = crearConsultasPremier((c) => llamarFuncion("premier", c));

export const DEMORA_VISTA_PREVIA = 700;

type EstadoPremier = ConsultaPremier | "consultando" | null;

// The lookup of one player: starts when `activo`, after `demora` ms (the
// preview's wait after the last change); "Reintentar" starts at once.
export function usePremier(pedido: PedidoPremier | null, opciones: { demora?: number; activo?: boolean } = {}) {
  const { demora = 0, activo = true } = opciones;
  const [estado, setEstado] = useState<EstadoPremier>(null);
  const [vuelta, setVuelta] = useState(0);
  const ahora = useRef(false);
  const id = pedido ? JSON.stringify([pedido.usuario, pedido.vistaPrevia, pedido.clave, pedido.steam]) : "";
  useEffect(() => {
    if (!pedido || !activo) {
      setEstado(null);
      return;
    }
    let vivo = true;
    setEstado("consultando");
    const espera = ahora.current ? 0 : demora;
    ahora.current = false;
    const t = setTimeout(() => {
      void consultasPremier.consultar(pedido).then((c) => vivo && setEstado(c));
    }, espera);
    return () => {
      vivo = false;
      clearTimeout(t);
    };
    // `id` stands for the request.
  }, [id, activo, vuelta, demora]);
  const reintentar = useCallback(() => {
    ahora.current = true;
    setVuelta((v) => v + 1);
  }, []);
  return { estado, reintentar };
}

// The nearest box around the element that scrolls vertically, or null.
function cajaQueDesplaza(e: Element): Element | null {
  for (let p = e.parentElement; p; p = p.parentElement) {
    const y = getComputedStyle(p).overflowY;
    if (y === "auto" || y === "scroll") return p;
  }
  return null;
}

// Whether the element came within 100 px of the visible area (once true, stays).
export function useCerca<T extends Element>(): [RefObject<T | null>, boolean] {
  const ref = useRef<T>(null);
  const [cerca, setCerca] = useState(false);
  useEffect(() => (ref.current ? alAcercarse(ref.current, () => setCerca(true), observadorDelNavegador, cajaQueDesplaza(ref.current)) : undefined), []);
  return [ref, cerca];
}

const cifra = (n: number) => n.toLocaleString("es-AR");

export function InsigniaPremier(props: { rating: number; steam64: string; enlace?: string; alMensaje?: (t: string) => void }) {
  const destino = perfilLeetify(props.steam64);
  const abrirPerfil = (e: React.MouseEvent) => {
    e.stopPropagation();
    if (destino) abrirWeb(destino).catch((x: unknown) => props.alMensaje?.(x instanceof Error ? x.message : String(x)));
  };
  const color = colorPremier(props.rating);
  const insignia = (
    <span className="premier" style={{ "--premier": color } as React.CSSProperties} title="Premier obtenido de Leetify; puede reflejar la última partida que el proveedor procesó">
      <strong>{cifra(props.rating)}</strong> Premier
    </span>
  );
  if (props.enlace) {
    return (
      <span className="premier-caja-fila">
        {insignia}
        {destino && (
          <a href={destino} className="enlace" onClick={(e) => { e.preventDefault(); abrirPerfil(e); }}>
            {props.enlace}
          </a>
        )}
      </span>
    );
  }
  // On a profile card the badge sits inside the card's button: a span that
  // acts as a link, so that the card keeps working as one button.
  return (
    <span
      role="link"
      tabIndex={0}
      className="premier-enlace"
      onClick={abrirPerfil}
      onKeyDown={(e) => {
        if (e.key === "Enter") {
          e.preventDefault();
          abrirPerfil(e as unknown as React.MouseEvent);
        }
      }}
    >
      {insignia}
    </span>
  );
}

// The Premier rank of a CS2 profile. Small form: only a rating (automatic
// or manual), looked up only while `activo` (the card is near the visible
// area) and only for a player with a Steam account. Large form: also the
// lookup's state with a retry.
export function RangoPremier(props: { usuarioId: string; redes: Record<string, string> | null | undefined; manual: unknown; grande: boolean; activo?: boolean; alMensaje?: (t: string) => void }) {
  const clave = claveCuenta(props.redes, true);
  const pedido: PedidoPremier | null = props.grande || clave ? { usuario: props.usuarioId, vistaPrevia: false, clave, steam: "" } : null;
  const { estado, reintentar } = usePremier(pedido, { activo: props.activo ?? true });
  const v = vistaPremier(estado, props.manual, props.grande);
  let contenido: React.ReactNode = null;
  if (v.tipo === "automatico") contenido = <InsigniaPremier rating={v.rating} steam64={v.steam64} alMensaje={props.alMensaje} />;
  else if (v.tipo === "manual") {
    contenido = (
      <span className="premier manual" style={{ "--premier": colorPremier(v.rating) } as React.CSSProperties} title="Premier cargado manualmente">
        <strong>{cifra(v.rating)}</strong> Premier · manual
      </span>
    );
  } else if (v.tipo === "consultando") contenido = <span className="suave">Consultando Premier…</span>;
  else if (v.tipo === "no_disponible") {
    contenido = (
      <span className="premier-no">
        <strong>Premier no disponible</strong>
        {v.mensaje && <small className="suave">{v.mensaje}</small>}
        <button type="button" className="enlace" onClick={reintentar}>Reintentar Premier</button>
      </span>
    );
  }
  return contenido && <span className="premier-lugar">{contenido}</span>;
}

// The handles of the rank step, parsed: the first error, and the valid ones.
function leerHandles(redes: Record<string, string>) {
  const steam = leerUsuarioRed("steam", redes.steam ?? "");
  const faceit = leerUsuarioRed("faceit", redes.faceit ?? "");
  const error = "error" in steam ? steam.error : "error" in faceit ? faceit.error : null;
  const validas: Record<string, string> = {};
  if ("handle" in steam && steam.handle) validas.steam = steam.handle;
  if ("handle" in faceit && faceit.handle) validas.faceit = faceit.handle;
  return { error, validas, steamError: "error" in steam ? steam.error : null };
}

// "Rango FACEIT automático": the preview lookup of the account being typed,
// 700 ms after the last change of its handles; only the newest answer counts.
export function CajaFaceit(props: { yo: string | null; redes: Record<string, string> }) {
  const { error, validas } = leerHandles(props.redes);
  const clave = error ? "" : claveCuenta(validas);
  const [estado, setEstado] = useState<Consulta | "consultando" | null>(null);
  const [vuelta, setVuelta] = useState(0);
  const ahora = useRef(false);
  const turno = useRef(0);
  const cuerpo = JSON.stringify(validas);
  useEffect(() => {
    const t0 = ++turno.current;
    if (!props.yo || !clave) {
      setEstado(null);
      return;
    }
    setEstado("consultando");
    const espera = ahora.current ? 0 : DEMORA_VISTA_PREVIA;
    ahora.current = false;
    const t = setTimeout(() => {
      void llamarFuncion("faceit", { usuario_id: props.yo, modo: "vista_previa", redes: JSON.parse(cuerpo) }).then((l) => {
        if (t0 === turno.current) setEstado(leerRespuesta(l, clave, true));
      });
    }, espera);
    return () => clearTimeout(t);
  }, [props.yo, clave, cuerpo, vuelta]);

  let texto: string;
  if (!props.yo) texto = "Iniciá sesión para consultar FACEIT.";
  else if (error) texto = error;
  else if (!clave) texto = "Pegá tu enlace de Steam para consultar el nivel y ELO antes de publicar.";
  else if (estado === "consultando" || estado === null) texto = "Consultando FACEIT…";
  else if (!estado.ok) texto = estado.error;
  else if (estado.respuesta.rango) {
    const r = estado.respuesta.rango;
    texto = `${r.nickname} · Nivel ${r.nivel} · ${r.elo} ELO${estado.respuesta.desactualizado ? " · Último dato guardado" : ""}`;
  } else texto = estado.respuesta.mensaje;
  return (
    <section className="tarjeta juegos-caja" aria-label="Rango FACEIT automático">
      <h4>Rango FACEIT automático</h4>
      <p role="status">{texto}</p>
      <button
        type="button"
        className="boton"
        disabled={!props.yo || !clave}
        onClick={() => {
          ahora.current = true;
          setVuelta((v) => v + 1);
        }}
      >
        Volver a consultar FACEIT
      </button>
      <small className="suave">Si falla FACEIT podés guardar el perfil y reintentar la sincronización después.</small>
    </section>
  );
}

// "Premier automático": the preview lookup of the Steam account being typed.
export function CajaPremier(props: { yo: string | null; redes: Record<string, string>; alMensaje?: (t: string) => void }) {
  const { validas, steamError } = leerHandles(props.redes);
  const steam = steamError ? "" : (validas.steam ?? "");
  const pedido: PedidoPremier | null = props.yo && steam ? { usuario: props.yo, vistaPrevia: true, clave: `steam:${steam}`.toLowerCase(), steam } : null;
  const { estado, reintentar } = usePremier(pedido, { demora: DEMORA_VISTA_PREVIA });
  let contenido: React.ReactNode;
  if (!props.yo) contenido = "Iniciá sesión para consultar Premier.";
  else if (steamError) contenido = steamError;
  else if (!steam) contenido = "Agregá tu Steam para consultar Premier.";
  else if (estado === "consultando" || estado === null) contenido = "Consultando Premier…";
  else if (!estado.ok) contenido = estado.error;
  else if (estado.respuesta.rango) contenido = <InsigniaPremier rating={estado.respuesta.rango.rating} steam64={estado.respuesta.rango.steam64} enlace="View on Leetify" alMensaje={props.alMensaje} />;
  else contenido = estado.respuesta.mensaje;
  return (
    <section className="tarjeta juegos-caja" aria-label="Premier automático">
      <h4>Premier automático</h4>
      <div role="status">{contenido}</div>
      <button type="button" className="boton" disabled={!pedido} onClick={reintentar}>
        Volver a consultar Premier
      </button>
      <small className="suave">Se muestra el dato disponible en Leetify. La carga manual es una alternativa independiente y no reemplaza un rating automático disponible.</small>
    </section>
  );
}
