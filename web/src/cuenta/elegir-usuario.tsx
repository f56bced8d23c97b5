// The user-name chooser shown once signed in without a name.
import { useState, type FormEvent } from "react";
import { backend } from "../servicios/backend";
import { CampoUsuario, useRevisionUsuario } from "./campo-usuario";
import { useCuenta } from "./contexto";
import { mensajeDeFallo, SIN_CONEXION } from "./errores";
import { usuarioInicial } from "./nombre";

// A failure of elegir_usuario: a connection failure in Spanish, else the
// backend's own (already Spanish) message.
export const textoEleccion = (e: unknown) => {
  const m = mensajeDeFallo(e);
  return /failed to fetch|network/i.test(m) ? SIN_CONEXION : m;
};

export function ElegirUsuario() {
  const { sesion, setUsuario, salir } = useCuenta();
  const [valor, setValor] = useState(() => usuarioInicial(sesion?.user.email ?? ""));
  const { estado, revisando } = useRevisionUsuario(valor);
  const [ocupado, setOcupado] = useState(false);
  const [fallo, setFallo] = useState<string | null>(null);

  async function continuar(ev: FormEvent) {
    ev.preventDefault();
    const v = valor.trim();
    setOcupado(true);
    setFallo(null);
    try {
      const { error } = await backend.rpc("elegir_usuario", { p_usuario: v });
      if (error) setFallo(textoEleccion(error));
      else setUsuario(v);
    } catch (e) {
      setFallo(textoEleccion(e));
    } finally {
      setOcupado(false);
    }
  }

  return (
    <form className="acceso-tarjeta" onSubmit={continuar}>
      <h1>Elegí tu nombre de usuario</h1>
      <p>Es como te van a ver los demás, por ejemplo en la tabla de la comunidad. Después lo podés cambiar una vez cada 30 días.</p>
      <CampoUsuario valor={valor} setValor={setValor} estado={estado} revisando={revisando} />
      {fallo && (
        <p role="alert" className="acceso-mensaje error">
          {fallo}
        </p>
      )}
      <button type="submit" className="acceso-boton" disabled={ocupado || revisando || !estado?.ok}>
        {ocupado ? "Un momento…" : "Continuar"}
      </button>
      <p className="acceso-nota">
        ¿No sos vos?{" "}
        <button type="button" className="acceso-enlace" onClick={() => void salir()}>
          Cerrar sesión
        </button>
      </p>
    </form>
  );
}
