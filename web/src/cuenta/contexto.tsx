// The account context of the main window: the backend session, the chosen
// user name from the own row of `perfiles`, and the pause that keeps the
// access screen up during the new-password step.
import type { Session } from "@supabase/supabase-js";
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { backend } from "../servicios/backend";

// `undefined`: not yet known (being read, or the read failed); `null`: no name.
export type Usuario = string | null | undefined;

export interface Cuenta {
  cargando: boolean;
  sesion: Session | null;
  usuario: Usuario;
  pausaEntrada: boolean;
  setUsuario: (u: string) => void;
  setPausaEntrada: (p: boolean) => void;
  salir: () => Promise<void>;
}

const Contexto = createContext<Cuenta | null>(null);

// A recovery code signs the user in before the new password is stored. When
// storing it fails the pause stays up; this mark makes the next start drop
// such a half-finished session instead of letting it in.
export const MARCA_RECUPERACION = "recuperacion-pendiente";

export function ProveedorCuenta({ children }: { children: ReactNode }) {
  const [cargando, setCargando] = useState(true);
  const [sesion, setSesion] = useState<Session | null>(null);
  const [usuario, setUsuarioEstado] = useState<Usuario>(undefined);
  const [pausaEntrada, setPausaEntrada] = useState(false);
  // Each evaluation counts; an older one that answers late changes nothing.
  const turno = useRef(0);

  const evaluar = useCallback(async (s: Session | null) => {
    const mio = ++turno.current;
    if (!s) {
      setUsuarioEstado(undefined);
      return;
    }
    setUsuarioEstado(undefined);
    const { data, error } = await backend.from("perfiles").select("usuario").eq("id", s.user.id).maybeSingle<{ usuario: string | null }>();
    if (mio !== turno.current) return;
    if (!error && data) setUsuarioEstado(data.usuario ?? null);
  }, []);

  useEffect(() => {
    let vivo = true;
    const { data: sub } = backend.auth.onAuthStateChange((evento, s) => {
      if (!vivo) return;
      setSesion(s);
      // A recovery code signs in too: its session needs the name read as well.
      if (evento === "SIGNED_IN" || evento === "SIGNED_OUT" || evento === "PASSWORD_RECOVERY") setTimeout(() => vivo && void evaluar(s), 0);
    });
    void (async () => {
      let { data } = await backend.auth.getSession();
      if (data.session && localStorage.getItem(MARCA_RECUPERACION)) {
        await backend.auth.signOut({ scope: "local" });
        data = { session: null };
      }
      localStorage.removeItem(MARCA_RECUPERACION);
      if (!vivo) return;
      setSesion(data.session);
      await evaluar(data.session);
      if (vivo) setCargando(false);
    })();
    return () => {
      vivo = false;
      sub.subscription.unsubscribe();
    };
  }, [evaluar]);

  const salir = useCallback(async () => {
    await backend.auth.signOut({ scope: "global" });
  }, []);

  const valor = useMemo<Cuenta>(
    () => ({ cargando, sesion, usuario, pausaEntrada, setUsuario: setUsuarioEstado, setPausaEntrada, salir }),
    [cargando, sesion, usuario, pausaEntrada, salir],
  );
  return <Contexto.Provider value={valor}>{children}</Contexto.Provider>;
}

export function useCuenta(): Cuenta {
  const c = useContext(Contexto);
  if (!c) throw new Error("useCuenta fuera de ProveedorCuenta");
  return c;
}
