// The account page: who is signed in, signing out, and changing the user
// name, the e-mail (a code to each address) and the password.
import { useEffect, useState, type FormEvent } from "react";
import { abrir } from "../confianza";
import { usePreguntar } from "../componentes/dialogo";
import { backend } from "../servicios/backend";
import { CampoUsuario, useRevisionUsuario } from "./campo-usuario";
import { useCuenta } from "./contexto";
import { mensajeDeFallo, textoDeError } from "./errores";
import { limpiarCodigo } from "./nombre";
import "./cuenta.css";

// The maker's community invitation, a build setting; without it no row.
declare const __LUMO_COMUNIDAD__: string;
const INVITACION_COMUNIDAD = __LUMO_COMUNIDAD__;

type Mensaje = { texto: string; error: boolean } | null;
type Form = "usuario" | "mail" | "clave" | null;

function Linea({ mensaje }: { mensaje: Mensaje }) {
  if (!mensaje) return null;
  return (
    <p role={mensaje.error ? "alert" : "status"} className={mensaje.error ? "acceso-mensaje error" : "acceso-mensaje"}>
      {mensaje.texto}
    </p>
  );
}

const mesYAnio = (iso: string) => new Intl.DateTimeFormat("es-AR", { month: "long", year: "numeric" }).format(new Date(iso));

export function PaginaCuenta() {
  const { sesion, usuario, salir } = useCuenta();
  const [preguntar, dialogo] = usePreguntar();
  const [creado, setCreado] = useState<string | null>(null);
  const [abierto, setAbierto] = useState<Form>(null);
  const email = sesion?.user.email ?? "";
  const version = window.__LUMO__?.version ?? "—";

  useEffect(() => {
    if (!sesion) return;
    let vivo = true;
    void backend
      .from("perfiles")
      .select("creado")
      .eq("id", sesion.user.id)
      .maybeSingle<{ creado: string }>()
      .then(({ data }) => vivo && data?.creado && setCreado(data.creado));
    return () => {
      vivo = false;
    };
  }, [sesion]);

  async function cerrarSesion() {
    const si = await preguntar({
      titulo: "Cerrar sesión",
      texto: "Para volver a usar la app vas a tener que entrar con tu mail y contraseña.",
      aceptar: "Cerrar sesión",
      peligro: true,
    });
    if (si) await salir();
  }

  const alternar = (f: Exclude<Form, null>) => setAbierto((a) => (a === f ? null : f));
  const inicial = (usuario || email || "?").charAt(0).toUpperCase();

  return (
    <div className="acceso-pagina">
      <section className="acceso-identidad" aria-label="Tu cuenta">
        <span className="acceso-avatar" aria-hidden="true">
          {inicial}
        </span>
        <div>
          <p className="acceso-nombre">{usuario ? `@${usuario}` : email}</p>
          {usuario && <p>{email}</p>}
          {creado && <p>Miembro desde {mesYAnio(creado)}</p>}
          <p>
            Versión <span>{version}</span>
          </p>
        </div>
        <button type="button" className="boton peligro" onClick={() => void cerrarSesion()}>
          Cerrar sesión
        </button>
      </section>

      <section className="acceso-acceso" aria-labelledby="acceso-seccion-titulo">
        <h2 id="acceso-seccion-titulo">Acceso</h2>
        {usuario && (
          <FilaAcceso titulo="Nombre de usuario" valor={`@${usuario}`} abierta={abierto === "usuario"} onAlternar={() => alternar("usuario")}>
            <FormUsuario actual={usuario} onListo={() => setAbierto(null)} />
          </FilaAcceso>
        )}
        <FilaAcceso titulo="Mail" valor={email} abierta={abierto === "mail"} onAlternar={() => alternar("mail")}>
          <FormMail actual={email} />
        </FilaAcceso>
        <FilaAcceso titulo="Contraseña" valor="••••••••" abierta={abierto === "clave"} onAlternar={() => alternar("clave")}>
          <FormClave />
        </FilaAcceso>
      </section>

      {INVITACION_COMUNIDAD && (
      <section className="acceso-comunidad">
        <button type="button" className="acceso-fila-boton" onClick={() => void abrir(INVITACION_COMUNIDAD).catch(() => {})}>
          <strong>Comunidad en Discord</strong>
          <span>Novedades, consejos y ayuda de otros usuarios.</span>
        </button>
      </section>
      )}
      {dialogo}
    </div>
  );
}

function FilaAcceso(props: { titulo: string; valor: string; abierta: boolean; onAlternar: () => void; children: React.ReactNode }) {
  return (
    <div className="acceso-fila">
      <div className="acceso-fila-cabeza">
        <div>
          <strong>{props.titulo}</strong>
          <span>{props.valor}</span>
        </div>
        <button type="button" className="boton" aria-expanded={props.abierta} aria-label={`${props.abierta ? "Cancelar" : "Cambiar"} ${props.titulo.toLowerCase()}`} onClick={props.onAlternar}>
          {props.abierta ? "Cancelar" : "Cambiar"}
        </button>
      </div>
      {props.abierta && <div className="acceso-fila-form">{props.children}</div>}
    </div>
  );
}

function FormUsuario({ actual, onListo }: { actual: string; onListo: () => void }) {
  const { setUsuario } = useCuenta();
  const [valor, setValor] = useState(actual);
  const { estado, revisando } = useRevisionUsuario(valor, actual);
  const [ocupado, setOcupado] = useState(false);
  const [mensaje, setMensaje] = useState<Mensaje>(null);

  async function guardar(ev: FormEvent) {
    ev.preventDefault();
    const v = valor.trim();
    setOcupado(true);
    setMensaje(null);
    try {
      const { error } = await backend.rpc("elegir_usuario", { p_usuario: v });
      if (error) setMensaje({ texto: textoDeError(error), error: true });
      else {
        setUsuario(v);
        onListo();
      }
    } catch (e) {
      setMensaje({ texto: textoDeError(e), error: true });
    } finally {
      setOcupado(false);
    }
  }

  return (
    <form onSubmit={guardar}>
      <CampoUsuario valor={valor} setValor={setValor} estado={estado} revisando={revisando} />
      <p className="acceso-nota">Se puede cambiar una vez cada 30 días. Tus resultados publicados pasan a mostrar el nombre nuevo.</p>
      <Linea mensaje={mensaje} />
      <div className="acceso-botones">
        <button type="button" className="boton" onClick={onListo}>
          Cancelar
        </button>
        <button type="submit" className="boton primario" disabled={ocupado || revisando || !estado?.ok}>
          {ocupado ? "Guardando…" : "Guardar"}
        </button>
      </div>
    </form>
  );
}

function FormMail({ actual }: { actual: string }) {
  const [paso, setPaso] = useState<1 | 2>(1);
  const [nuevo, setNuevo] = useState("");
  const [codigoActual, setCodigoActual] = useState("");
  const [codigoNuevo, setCodigoNuevo] = useState("");
  const [ocupado, setOcupado] = useState(false);
  const [mensaje, setMensaje] = useState<Mensaje>(null);
  const destino = nuevo.trim().toLowerCase();

  async function pedirCodigos(ev?: FormEvent) {
    ev?.preventDefault();
    if (destino === actual.toLowerCase()) {
      setMensaje({ texto: "Ese ya es tu mail.", error: true });
      return;
    }
    setOcupado(true);
    setMensaje(null);
    try {
      const { error } = await backend.auth.updateUser({ email: destino });
      if (error) {
        const m = mensajeDeFallo(error);
        setMensaje({ texto: /already been registered|already registered|already exists/i.test(m) ? "Ese mail ya lo usa otra cuenta." : textoDeError(error), error: true });
      } else {
        setPaso(2);
        setMensaje({ texto: "Te mandamos los códigos. Fijate también en spam.", error: false });
      }
    } catch (e) {
      setMensaje({ texto: textoDeError(e), error: true });
    } finally {
      setOcupado(false);
    }
  }

  async function confirmar(ev: FormEvent) {
    ev.preventDefault();
    setOcupado(true);
    setMensaje(null);
    try {
      const primero = await backend.auth.verifyOtp({ email: actual, token: codigoActual, type: "email_change" });
      if (primero.error) throw primero.error;
      const segundo = await backend.auth.verifyOtp({ email: destino, token: codigoNuevo, type: "email_change" });
      if (segundo.error) throw segundo.error;
      await backend.auth.refreshSession();
      setMensaje({ texto: `Listo, tu mail ahora es ${destino}.`, error: false });
    } catch (e) {
      setMensaje({ texto: textoDeError(e), error: true });
    } finally {
      setOcupado(false);
    }
  }

  if (paso === 1) {
    return (
      <form onSubmit={pedirCodigos}>
        <label className="acceso-campo">
          <span>Mail actual</span>
          <input type="email" value={actual} readOnly />
        </label>
        <label className="acceso-campo">
          <span>Mail nuevo</span>
          <input type="email" required autoComplete="email" value={nuevo} onChange={(e) => setNuevo(e.target.value)} />
        </label>
        <Linea mensaje={mensaje} />
        <button type="submit" className="boton primario" disabled={ocupado}>
          {ocupado ? "Enviando…" : "Enviar códigos"}
        </button>
      </form>
    );
  }
  const campoCodigo = (etiqueta: string, v: string, set: (x: string) => void) => (
    <label className="acceso-campo">
      <span>{etiqueta}</span>
      <input required inputMode="numeric" autoComplete="one-time-code" placeholder="000000" maxLength={10} value={v} onChange={(e) => set(limpiarCodigo(e.target.value))} />
    </label>
  );
  return (
    <form onSubmit={confirmar}>
      {campoCodigo(`Código que llegó a ${actual}`, codigoActual, setCodigoActual)}
      {campoCodigo(`Código que llegó a ${destino}`, codigoNuevo, setCodigoNuevo)}
      <Linea mensaje={mensaje} />
      <div className="acceso-botones">
        <button type="button" className="boton" onClick={() => (setPaso(1), setMensaje(null))}>
          Cancelar
        </button>
        <button type="button" className="boton" disabled={ocupado} onClick={() => void pedirCodigos()}>
          Reenviar códigos
        </button>
        <button type="submit" className="boton primario" disabled={ocupado}>
          {ocupado ? "Confirmando…" : "Cambiar mail"}
        </button>
      </div>
    </form>
  );
}

function FormClave() {
  const [clave, setClave] = useState("");
  const [repetida, setRepetida] = useState("");
  const [ocupado, setOcupado] = useState(false);
  const [mensaje, setMensaje] = useState<Mensaje>(null);

  async function cambiar(ev: FormEvent) {
    ev.preventDefault();
    if (clave !== repetida) {
      setMensaje({ texto: "Las contraseñas no coinciden.", error: true });
      return;
    }
    setOcupado(true);
    setMensaje(null);
    try {
      const { error } = await backend.auth.updateUser({ password: clave });
      if (error) {
        const m = mensajeDeFallo(error);
        setMensaje({ texto: /different from the old/i.test(m) ? "La contraseña nueva tiene que ser distinta de la actual." : textoDeError(error), error: true });
      } else {
        setClave("");
        setRepetida("");
        setMensaje({ texto: "Listo, la contraseña quedó cambiada.", error: false });
      }
    } catch (e) {
      setMensaje({ texto: textoDeError(e), error: true });
    } finally {
      setOcupado(false);
    }
  }

  return (
    <form onSubmit={cambiar}>
      <label className="acceso-campo">
        <span>Contraseña nueva</span>
        <input type="password" required minLength={6} autoComplete="new-password" value={clave} onChange={(e) => setClave(e.target.value)} />
      </label>
      <label className="acceso-campo">
        <span>Repetila</span>
        <input type="password" required minLength={6} autoComplete="new-password" value={repetida} onChange={(e) => setRepetida(e.target.value)} />
      </label>
      <Linea mensaje={mensaje} />
      <button type="submit" className="boton primario" disabled={ocupado}>
        {ocupado ? "Guardando…" : "Cambiar contraseña"}
      </button>
    </form>
  );
}
