// The user-name rule and the small text helpers of the account screens.
export const REGLA_USUARIO = /^[A-Za-z0-9_.]{3,16}$/;
export const TEXTO_REGLA = "Usá de 3 a 16 caracteres: letras, números, _ o punto.";
export const AYUDA_REGLA = "De 3 a 16 caracteres: letras, números, _ o punto.";
export const EN_USO = "Ya está en uso.";

// The chooser's first value from the e-mail: the part before the first at
// sign, only letters, digits, "_" and "."; no dots at the ends, one dot for
// each run of dots; 16 characters at most; nothing when under 3.
export function usuarioInicial(email: string): string {
  const local = email.split("@")[0] ?? "";
  const limpio = local
    .replace(/[^A-Za-z0-9_.]/g, "")
    .replace(/^\.+|\.+$/g, "")
    .replace(/\.{2,}/g, ".")
    .slice(0, 16);
  return limpio.length >= 3 ? limpio : "";
}

// The field drops white space while typing and keeps 16 characters.
export const limpiarCampoUsuario = (texto: string) => Array.from(texto.replace(/\s/g, "")).slice(0, 16).join("");

// Code fields keep digits only, 10 at most.
export const limpiarCodigo = (texto: string) => texto.replace(/\D/g, "").slice(0, 10);

// Three suggestions for a taken name; only those that keep the rule.
// `azar` is a whole number from 10 to 99.
export function sugerencias(valor: string, azar: number): string[] {
  const base = Array.from(valor).slice(0, 13).join("");
  const candidatos = [`${base}_${azar}`, `${base}.gg`, `${Array.from(valor).slice(0, 12).join("")}_pro`];
  return candidatos.filter((c) => REGLA_USUARIO.test(c));
}

export const azarSugerencia = () => 10 + Math.floor(Math.random() * 90);
