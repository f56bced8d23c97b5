// The backend's English failure texts turned into the program's Spanish ones:
// the first rule whose pattern matches (any case) gives the text; a message
// that matches none is shown as it came.
export const SIN_CONEXION = "No hay conexión con el servidor. Revisá tu internet.";

export const REGLAS_ERROR: readonly (readonly [RegExp, string])[] = [
  [/token has expired|otp.*(expired|invalid)/i, "El código no es correcto o ya venció. Pedí uno nuevo."],
  [/invalid login credentials/i, "El mail o la contraseña no son correctos."],
  [/email not confirmed/i, "Todavía no activaste la cuenta. Te mandamos un código nuevo."],
  [/already registered|already been registered/i, "Ya hay una cuenta con ese mail. Iniciá sesión."],
  [/password should be at least/i, "La contraseña tiene que tener al menos 6 caracteres."],
  [/different from the old/i, "La contraseña nueva tiene que ser distinta de la anterior."],
  [/unable to validate email|invalid format|is invalid/i, "Ese mail no es válido."],
  [/rate limit|too many|security purposes/i, "Demasiados intentos. Esperá unos minutos y probá de nuevo."],
  [/failed to fetch|network/i, SIN_CONEXION],
];

export function traducirError(mensaje: string): string {
  for (const [patron, texto] of REGLAS_ERROR) if (patron.test(mensaje)) return texto;
  return mensaje;
}

// The message of a failure as the client library gives it. A request that
// never got an answer is a connection failure whatever the engine's wording
// ("Failed to fetch", "Load failed", ...): the library marks it with status 0.
export function mensajeDeFallo(e: unknown): string {
  if (e && typeof e === "object") {
    const f = e as { name?: unknown; status?: unknown; message?: unknown };
    if (f.name === "AuthRetryableFetchError" && (f.status === 0 || f.status === undefined)) return "Failed to fetch";
    if (typeof f.message === "string") return f.message;
  }
  return String(e);
}

export const textoDeError = (e: unknown) => traducirError(mensajeDeFallo(e));
