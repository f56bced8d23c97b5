// The hosted backend's client settings, fixed at build time: its address and
// its publishable key. Only a publishable key may ship in the assets: a
// secret key, a service-role token or any JWT is refused, as is an address
// that is neither HTTPS nor this machine's loopback.
export interface AjustesBackend {
  url: string;
  clave: string;
}

const PUBLICABLE = /^sb_publishable_[A-Za-z0-9_-]{31}$/;

export function revisarAjustesBackend(a: AjustesBackend): string | null {
  if (typeof a.clave !== "string" || typeof a.url !== "string") return "Faltan la dirección o la clave del backend.";
  if (a.clave.startsWith("sb_secret_")) return "La clave del backend es una clave secreta: en la interfaz solo va la clave publicable.";
  if (/^eyJ[\w-]*\.[\w-]+\.[\w-]*$/.test(a.clave)) return "La clave del backend es un token JWT: en la interfaz solo va la clave publicable (sb_publishable_…).";
  if (!PUBLICABLE.test(a.clave)) return "La clave del backend no tiene la forma de una clave publicable (sb_publishable_ y 31 caracteres).";
  let u: URL;
  try {
    u = new URL(a.url);
  } catch {
    return "La dirección del backend no es una dirección web.";
  }
  if (u.username || u.password || u.search || u.hash || (u.pathname !== "/" && u.pathname !== "")) {
    return "La dirección del backend tiene que ser solo el origen (sin usuario, ruta ni consulta).";
  }
  const local = u.protocol === "http:" && (u.hostname === "127.0.0.1" || u.hostname === "localhost" || u.hostname === "[::1]");
  if (u.protocol !== "https:" && !local) return "La dirección del backend tiene que ser HTTPS (o de esta misma PC).";
  return null;
}
