// The user-name field with its live check: the rule at once, availability
// 450 ms after the last change (a newer change cancels the pending check).
import { useEffect, useMemo, useRef, useState } from "react";
import { backend } from "../servicios/backend";
import { AYUDA_REGLA, azarSugerencia, EN_USO, limpiarCampoUsuario, REGLA_USUARIO, sugerencias, TEXTO_REGLA } from "./nombre";

export type Estado = { ok: true } | { ok: false; motivo: string } | null;
export const ESPERA_REVISION_MS = 450;

export function useRevisionUsuario(valor: string, actual: string | null = null) {
  const [estado, setEstado] = useState<Estado>(null);
  const [revisando, setRevisando] = useState(false);
  const turno = useRef(0);

  useEffect(() => {
    const mio = ++turno.current;
    const v = valor.trim();
    setRevisando(false);
    if (!v || v === actual) {
      setEstado(null);
      return;
    }
    if (!REGLA_USUARIO.test(v)) {
      setEstado({ ok: false, motivo: TEXTO_REGLA });
      return;
    }
    setEstado(null);
    const reloj = setTimeout(async () => {
      setRevisando(true);
      try {
        const { data, error } = await backend.rpc("usuario_disponible", { p_usuario: v });
        if (mio !== turno.current) return;
        const r = data as { ok?: unknown; motivo?: unknown } | null;
        if (error || !r || typeof r.ok !== "boolean") setEstado({ ok: false, motivo: "No se pudo revisar. Fijate tu conexión." });
        else setEstado(r.ok ? { ok: true } : { ok: false, motivo: typeof r.motivo === "string" ? r.motivo : TEXTO_REGLA });
      } catch {
        if (mio === turno.current) setEstado({ ok: false, motivo: "No se pudo revisar. Fijate tu conexión." });
      } finally {
        if (mio === turno.current) setRevisando(false);
      }
    }, ESPERA_REVISION_MS);
    return () => clearTimeout(reloj);
  }, [valor, actual]);

  return { estado, revisando };
}

export function CampoUsuario({
  valor,
  setValor,
  estado,
  revisando,
}: {
  valor: string;
  setValor: (v: string) => void;
  estado: Estado;
  revisando: boolean;
}) {
  const azar = useMemo(azarSugerencia, [estado]);
  const linea = revisando ? "Revisando…" : estado === null ? AYUDA_REGLA : estado.ok ? "Disponible" : estado.motivo;
  const ideas = !revisando && estado && !estado.ok && estado.motivo === EN_USO ? sugerencias(valor.trim(), azar) : [];
  return (
    <div className="acceso-usuario">
      <label className="acceso-campo">
        <span>Nombre de usuario</span>
        <span className="acceso-arroba">
          <span aria-hidden="true">@</span>
          <input
            aria-label="Nombre de usuario"
            value={valor}
            autoComplete="off"
            spellCheck={false}
            autoCapitalize="off"
            autoCorrect="off"
            maxLength={16}
            onChange={(e) => setValor(limpiarCampoUsuario(e.target.value))}
          />
        </span>
      </label>
      <p role="status" className={estado && !estado.ok && !revisando ? "acceso-estado error" : estado?.ok && !revisando ? "acceso-estado bien" : "acceso-estado"}>
        {linea}
      </p>
      {ideas.length > 0 && (
        <div className="acceso-ideas" aria-label="Sugerencias">
          {ideas.map((s) => (
            <button key={s} type="button" onClick={() => setValor(s)}>
              {s}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
