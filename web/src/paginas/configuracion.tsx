// Settings page: the program's own options, its folders and a reset.
import { ExternalLink, FolderOpen, LoaderCircle, MessageCircle, RefreshCw, RotateCcw } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { abrir } from "../confianza";
import { Eleccion, Fila, Interruptor, LineaMensaje, Panel, type Mensaje } from "../componentes/controles";
import { usePreguntar } from "../componentes/dialogo";
import { leerPreferencias, escribirPreferencias, restablecerPreferencias, type Preferencias } from "../preferencias";
import { comandos, textoDeFallo, type ConfigApp, type EstadoInicioWindows } from "../servicios/comandos";
import { verificador } from "../actualizacion/servicio";
import { reiniciarAsistente } from "./primeros/estado";

type EstadoInicio = Pick<EstadoInicioWindows, "activo" | "minimizada">;

// A failed read, or an answer of another shape, leaves the defaults.
export const CONFIG_POR_DEFECTO: ConfigApp = { cerrarABandeja: true };
export const INICIO_POR_DEFECTO: EstadoInicio = { activo: false, minimizada: false };

export const SITIO_WEB = "https://ombrevale.com";
export const DISCORD = "https://discord.gg/ombrevale";

function version(): string {
  const v = window.__LUMO__?.version;
  return typeof v === "string" && v ? v : "—";
}

const ignorar = () => {};

export function Configuracion() {
  const [config, setConfig] = useState<ConfigApp>(CONFIG_POR_DEFECTO);
  const [inicio, setInicio] = useState<EstadoInicio | null>(null);
  const [cambiandoInicio, setCambiandoInicio] = useState(false);
  const [prefs, setPrefs] = useState<Preferencias>(leerPreferencias);
  const [mensaje, setMensaje] = useState<Mensaje>(null);
  const [abriendo, setAbriendo] = useState<"datos" | "registros" | null>(null);
  const [restableciendo, setRestableciendo] = useState(false);
  const [buscando, setBuscando] = useState(false);
  const [lineaActualizacion, setLineaActualizacion] = useState("La app avisa sola cuando sale una versión nueva.");
  const [preguntar, dialogo] = usePreguntar();
  const dirDatos = window.__LUMO__?.dirDatos;
  // A read that answers after the user already chose must not undo the choice.
  const configTocada = useRef(false);

  useEffect(() => {
    let vigente = true;
    comandos
      .configLeer()
      .then((v) => vigente && !configTocada.current && setConfig(v))
      .catch(() => vigente && !configTocada.current && setConfig({ ...CONFIG_POR_DEFECTO }));
    comandos
      .inicioWindowsEstado()
      .then((v) => vigente && setInicio({ activo: v.activo, minimizada: v.minimizada }))
      .catch(() => vigente && setInicio({ ...INICIO_POR_DEFECTO }));
    return () => {
      vigente = false;
    };
  }, []);

  async function guardarConfig(cambio: Partial<ConfigApp>) {
    const nuevo = { ...config, ...cambio };
    configTocada.current = true;
    setConfig(nuevo);
    setMensaje(null);
    try {
      await comandos.configGuardar(nuevo);
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    }
  }

  // Answers whether the change was made.
  async function cambiarInicio(activo: boolean, minimizada: boolean): Promise<boolean> {
    setMensaje(null);
    setCambiandoInicio(true);
    try {
      await comandos.inicioWindowsConfigurar(activo, minimizada);
      setInicio({ activo, minimizada });
      return true;
    } catch (e) {
      setMensaje({ texto: "No se pudo cambiar el inicio con Windows: " + textoDeFallo(e), error: true });
      return false;
    } finally {
      setCambiandoInicio(false);
    }
  }

  function cambiarPrefs(cambio: Partial<Preferencias>) {
    const nuevas = { ...prefs, ...cambio };
    escribirPreferencias(nuevas);
    setPrefs(nuevas);
  }

  async function abrirRegistros() {
    setMensaje(null);
    setAbriendo("registros");
    try {
      await comandos.registroAbrirCarpeta();
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    } finally {
      setAbriendo(null);
    }
  }

  async function abrirDatos() {
    if (!dirDatos) return;
    setMensaje(null);
    setAbriendo("datos");
    try {
      await abrir(dirDatos);
    } catch (e) {
      setMensaje({ texto: textoDeFallo(e), error: true });
    } finally {
      setAbriendo(null);
    }
  }

  // A check asked by hand also shows an update put off before.
  async function buscarActualizaciones() {
    setBuscando(true);
    try {
      const r = await verificador.verificarAhora();
      setLineaActualizacion(r ? `Hay una versión nueva: ${r.version}.` : "Ya tenés la última versión.");
    } catch {
      setLineaActualizacion("No se pudo buscar. Revisá tu internet.");
    } finally {
      setBuscando(false);
    }
  }

  async function restablecer() {
    const si = await preguntar({
      titulo: "Restablecer opciones",
      texto:
        "Las opciones de esta sección vuelven a como venían y la app deja de abrirse con Windows. No toca los cambios que hiciste en Windows ni el historial de Restauración.",
      aceptar: "Restablecer",
      peligro: true,
    });
    if (!si) return;
    setRestableciendo(true);
    setMensaje(null);
    try {
      setPrefs(restablecerPreferencias());
      configTocada.current = true;
      setConfig({ ...CONFIG_POR_DEFECTO });
      // Both halves run whatever the other did; the message names what failed.
      const fallas: string[] = [];
      try {
        await comandos.configGuardar({ ...CONFIG_POR_DEFECTO });
      } catch (e) {
        fallas.push("No se pudo guardar la configuración: " + textoDeFallo(e));
      }
      if (inicio?.activo) {
        setCambiandoInicio(true);
        try {
          await comandos.inicioWindowsConfigurar(false, false);
          setInicio({ ...INICIO_POR_DEFECTO });
        } catch (e) {
          fallas.push("No se pudo cambiar el inicio con Windows: " + textoDeFallo(e));
        } finally {
          setCambiandoInicio(false);
        }
      }
      if (fallas.length) setMensaje({ texto: fallas.join(" "), error: true });
      else setMensaje({ texto: "Listo, las opciones volvieron a como venían.", error: false });
    } finally {
      setRestableciendo(false);
    }
  }

  const inicioDesconocido = inicio === null;
  return (
    <div className="pagina configuracion">
      <LineaMensaje mensaje={mensaje} />

      <section className="acerca" aria-label="Acerca de la app">
        <div className="logo" aria-hidden="true">
          L
        </div>
        <div>
          <div className="marca-grande">
            Ombrevale <span>Lumo</span>
          </div>
          <p>Optimizador de Windows para jugar: ajustes explicados, todo reversible.</p>
          <dl>
            <div>
              <dt>Versión</dt>
              <dd>{version()}</dd>
            </div>
            <div>
              <dt>Hecho en</dt>
              <dd>Buenos Aires</dd>
            </div>
          </dl>
        </div>
      </section>

      <section className="actualizacion" aria-label="Actualizaciones">
        <button type="button" className="boton" disabled={buscando} onClick={() => void buscarActualizaciones()}>
          <RefreshCw size={14} className={buscando ? "gira" : undefined} /> {buscando ? "Buscando…" : "Buscar actualizaciones"}
        </button>
        <span className="suave" aria-live="polite">
          {lineaActualizacion}
        </span>
      </section>

      <div className="enlaces">
        <button type="button" className="enlace" onClick={() => abrir(SITIO_WEB).catch(ignorar)}>
          <ExternalLink size={16} /> Sitio web
        </button>
        <button type="button" className="enlace" onClick={() => abrir(DISCORD).catch(ignorar)}>
          <MessageCircle size={16} /> Discord <span className="suave">Consejos, ayuda y avisos</span>
        </button>
      </div>

      <Panel titulo="Inicio y ventana" texto="Cuándo se abre la app y qué pasa cuando la cerrás.">
        <Fila
          titulo="Abrir con Windows"
          texto="Se abre sola al prender la PC, así lo automático (RAM, limpieza) sigue andando."
          ayuda="Se abre con permisos de administrador sin que Windows pregunte, unos segundos después de entrar a tu sesión. Se hace con una tarea programada de Windows llamada 'Ombrevale Lumo'."
        >
          <Interruptor
            etiqueta="Abrir con Windows"
            activo={inicio?.activo ?? false}
            deshabilitado={inicioDesconocido || cambiandoInicio}
            onCambio={(v) => void cambiarInicio(v, v)}
          />
        </Fila>
        <Fila
          titulo="Abrir escondida"
          texto="Al prender la PC no aparece la ventana: queda el ícono al lado del reloj."
          deshabilitada={!inicio?.activo}
        >
          <Interruptor
            etiqueta="Abrir escondida"
            activo={inicio?.minimizada ?? false}
            deshabilitado={!inicio?.activo || cambiandoInicio}
            onCambio={(v) => void cambiarInicio(true, v)}
          />
        </Fila>
        <Fila titulo="Al tocar la X" texto="En la bandeja lo automático no se corta. Para salir: clic derecho en el ícono → Salir.">
          <Eleccion
            etiqueta="Al tocar la X"
            valor={config.cerrarABandeja ? "bandeja" : "cerrar"}
            opciones={[
              ["bandeja", "Seguir en la bandeja"],
              ["cerrar", "Cerrar la app"],
            ]}
            onCambio={(v) => void guardarConfig({ cerrarABandeja: v === "bandeja" })}
          />
        </Fila>
        <Fila titulo="Al abrir, mostrar" texto="La sección que aparece cuando abrís la app.">
          <Eleccion
            etiqueta="Al abrir, mostrar"
            valor={prefs.abrirEn === "ultima" ? "ultima" : "inicio"}
            opciones={[
              ["inicio", "Inicio"],
              ["ultima", "La última que usé"],
            ]}
            onCambio={(v) => cambiarPrefs({ abrirEn: v })}
          />
        </Fila>
      </Panel>

      <Panel titulo="Apariencia" texto="Cómo se ve y se mueve la app.">
        <Fila titulo="Reducir animaciones" texto="Sin movimientos ni transiciones. Útil en PCs lentas o si te marean.">
          <Interruptor etiqueta="Reducir animaciones" activo={prefs.sinAnimaciones === true} onCambio={(v) => cambiarPrefs({ sinAnimaciones: v })} />
        </Fila>
        <Fila titulo="Primeros pasos" texto="El asistente para medir, revisar y optimizar la PC, desde el principio.">
          <button type="button" className="boton" onClick={reiniciarAsistente}>
            Volver a hacerlos
          </button>
        </Fila>
      </Panel>

      <Panel titulo="Datos de la app" texto="Lo que guarda la app en tu PC.">
        <Fila titulo="Carpeta de datos" texto="Historial, respaldos y estas opciones." deshabilitada={!dirDatos}>
          <button type="button" className="boton" disabled={!dirDatos || abriendo === "datos"} onClick={() => void abrirDatos()}>
            <FolderOpen size={14} /> {abriendo === "datos" ? "Abriendo…" : "Abrir"}
          </button>
          {!dirDatos && <span className="nota">La app no indicó dónde guarda sus datos.</span>}
        </Fila>
        <Fila titulo="Registros de errores" texto="Uno por día, de los últimos 7. Si algo falla, mandanos el de ese día.">
          <button type="button" className="boton" disabled={abriendo === "registros"} onClick={() => void abrirRegistros()}>
            <FolderOpen size={14} /> {abriendo === "registros" ? "Abriendo…" : "Abrir"}
          </button>
        </Fila>
        <Fila titulo="Restablecer opciones" texto="Todo esto vuelve a como venía. No toca tus cambios en Windows.">
          <button type="button" className="boton peligro" disabled={cambiandoInicio || restableciendo} onClick={() => void restablecer()}>
            {restableciendo ? <LoaderCircle size={14} className="gira" /> : <RotateCcw size={14} />}{" "}
            {restableciendo ? "Restableciendo…" : "Restablecer"}
          </button>
        </Fila>
      </Panel>
      {dialogo}
    </div>
  );
}
