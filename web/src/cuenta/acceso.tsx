// The access screen: sign in, create an account, activate it with the mailed
// code, ask for a password reset and set a new password with a code.
import { ArrowLeft } from "lucide-react";
import { useState, type FormEvent } from "react";
import { backend } from "../servicios/backend";
import { MARCA_RECUPERACION, useCuenta } from "./contexto";
import { textoDeError, mensajeDeFallo } from "./errores";
import { limpiarCodigo } from "./nombre";

export type Modo = "entrar" | "crear" | "activar" | "olvide" | "nueva";
type Mensaje = { texto: string; error: boolean } | null;

const TITULOS: Partial<Record<Modo, string>> = {
  activar: "Activá tu cuenta",
  olvide: "Recuperá tu contraseña",
  nueva: "Elegí una contraseña nueva",
};
const BOTONES: Record<Modo, string> = {
  entrar: "Entrar",
  crear: "Crear cuenta",
  activar: "Activar cuenta",
  olvide: "Enviar código",
  nueva: "Guardar y entrar",
};

export function PantallaAcceso() {
  const { setPausaEntrada } = useCuenta();
  const [modo, setModo] = useState<Modo>("entrar");
  const [email, setEmail] = useState("");
  const [clave, setClave] = useState("");
  const [repetida, setRepetida] = useState("");
  const [codigo, setCodigo] = useState("");
  const [ocupado, setOcupado] = useState(false);
  const [mensaje, setMensaje] = useState<Mensaje>(null);
  // After a good recovery code the session exists; when storing the new
  // password fails, the next try only stores the password.
  const [recuperado, setRecuperado] = useState(false);

  const mail = email.trim();
  const error = (e: unknown) => setMensaje({ texto: textoDeError(e), error: true });

  async function irA(nuevo: Modo, m: Mensaje = null) {
    if (recuperado && nuevo !== "nueva") {
      // Leaving the new-password step without a password drops its session.
      setRecuperado(false);
      await backend.auth.signOut({ scope: "local" });
      localStorage.removeItem(MARCA_RECUPERACION);
      setPausaEntrada(false);
    }
    setModo(nuevo);
    setMensaje(m);
    setCodigo("");
    if (nuevo !== "entrar") setRepetida("");
  }

  const otrasSesionesFuera = () => backend.auth.signOut({ scope: "others" }).catch(() => {});

  async function enviar(ev: FormEvent) {
    ev.preventDefault();
    if ((modo === "crear" || modo === "nueva") && clave !== repetida) {
      setMensaje({ texto: "Las contraseñas no coinciden.", error: true });
      return;
    }
    setOcupado(true);
    setMensaje(null);
    try {
      if (modo === "entrar") {
        const { error: e } = await backend.auth.signInWithPassword({ email: mail, password: clave });
        if (e) {
          if (/email not confirmed/i.test(mensajeDeFallo(e))) {
            await backend.auth.resend({ type: "signup", email: mail });
            await irA("activar", { texto: textoDeError(e), error: false });
          } else error(e);
        } else await otrasSesionesFuera();
      } else if (modo === "crear") {
        const { data, error: e } = await backend.auth.signUp({ email: mail, password: clave });
        if (e) error(e);
        else if (!data.session) await irA("activar");
      } else if (modo === "activar") {
        const { error: e } = await backend.auth.verifyOtp({ email: mail, token: codigo, type: "signup" });
        if (e) error(e);
        else await otrasSesionesFuera();
      } else if (modo === "olvide") {
        const { error: e } = await backend.auth.resetPasswordForEmail(mail);
        if (e) error(e);
        else await irA("nueva");
      } else {
        await nuevaClave();
      }
    } catch (e) {
      error(e);
    } finally {
      setOcupado(false);
    }
  }

  // The pause keeps the access screen up while the recovery session exists;
  // it is lifted only once the new password is stored.
  async function nuevaClave() {
    setPausaEntrada(true);
    let listo = false;
    try {
      if (!recuperado) {
        localStorage.setItem(MARCA_RECUPERACION, "1");
        const { error: e } = await backend.auth.verifyOtp({ email: mail, token: codigo, type: "recovery" });
        if (e) {
          localStorage.removeItem(MARCA_RECUPERACION);
          error(e);
          return;
        }
        setRecuperado(true);
      }
      const { error: e } = await backend.auth.updateUser({ password: clave });
      if (e) {
        error(e);
        return;
      }
      listo = true;
      localStorage.removeItem(MARCA_RECUPERACION);
      setRecuperado(false);
      await otrasSesionesFuera();
    } finally {
      // Without a recovery session there is nothing to hold back.
      if (listo || !localStorage.getItem(MARCA_RECUPERACION)) setPausaEntrada(false);
    }
  }

  async function reenviar() {
    setOcupado(true);
    setMensaje(null);
    try {
      const { error: e } = modo === "activar" ? await backend.auth.resend({ type: "signup", email: mail }) : await backend.auth.resetPasswordForEmail(mail);
      setMensaje(e ? { texto: textoDeError(e), error: true } : { texto: "Listo, te mandamos un código nuevo.", error: false });
    } catch (e) {
      error(e);
    } finally {
      setOcupado(false);
    }
  }

  const conPestanas = modo === "entrar" || modo === "crear";
  const conCodigo = modo === "activar" || modo === "nueva";
  const conMail = modo === "entrar" || modo === "crear" || modo === "olvide";

  return (
    <form className="acceso-tarjeta" onSubmit={enviar} noValidate={false}>
      {conPestanas ? (
        <div role="tablist" className="acceso-pestanas" aria-label="Acceso">
          {(["entrar", "crear"] as const).map((m) => (
            <button key={m} type="button" role="tab" aria-selected={modo === m} onClick={() => void irA(m)}>
              {m === "entrar" ? "Iniciar sesión" : "Crear cuenta"}
            </button>
          ))}
        </div>
      ) : (
        <>
          <button type="button" className="acceso-volver" onClick={() => void irA("entrar")}>
            <ArrowLeft size={14} aria-hidden="true" /> Volver
          </button>
          <h1>{TITULOS[modo]}</h1>
          {modo === "olvide" ? (
            <p>Escribí el mail de tu cuenta y te mandamos un código.</p>
          ) : (
            <p>
              Te mandamos un código de 6 números a <strong>{mail}</strong>
            </p>
          )}
        </>
      )}

      {conMail && (
        <label className="acceso-campo">
          <span>Mail</span>
          <input type="email" required autoFocus autoComplete="email" value={email} onChange={(e) => setEmail(e.target.value)} />
        </label>
      )}
      {conCodigo && (
        <label className="acceso-campo">
          <span>Código</span>
          <input
            required
            autoFocus
            inputMode="numeric"
            autoComplete="one-time-code"
            placeholder="000000"
            maxLength={10}
            value={codigo}
            onChange={(e) => setCodigo(limpiarCodigo(e.target.value))}
          />
        </label>
      )}
      {modo !== "activar" && modo !== "olvide" && (
        <label className="acceso-campo">
          <span>{modo === "nueva" ? "Contraseña nueva" : "Contraseña"}</span>
          <input
            type="password"
            required
            minLength={6}
            autoComplete={modo === "entrar" ? "current-password" : "new-password"}
            value={clave}
            onChange={(e) => setClave(e.target.value)}
          />
        </label>
      )}
      {modo === "entrar" && (
        <button type="button" className="acceso-enlace" onClick={() => void irA("olvide")}>
          ¿La olvidaste?
        </button>
      )}
      {(modo === "crear" || modo === "nueva") && (
        <label className="acceso-campo">
          <span>Repetí la contraseña</span>
          <input type="password" required minLength={6} autoComplete="new-password" value={repetida} onChange={(e) => setRepetida(e.target.value)} />
        </label>
      )}

      {mensaje && (
        <p role={mensaje.error ? "alert" : "status"} className={mensaje.error ? "acceso-mensaje error" : "acceso-mensaje"}>
          {mensaje.texto}
        </p>
      )}
      <button type="submit" className="acceso-boton" disabled={ocupado}>
        {ocupado ? "Un momento…" : BOTONES[modo]}
      </button>
      {conCodigo && (
        <p className="acceso-nota">
          ¿No te llegó? Fijate en spam o{" "}
          <button type="button" className="acceso-enlace" disabled={ocupado} onClick={() => void reenviar()}>
            mandalo de nuevo
          </button>
          .
        </p>
      )}
    </form>
  );
}
