// Local-storage access: missing or unreadable values give the default and
// storage errors are swallowed.
export function leerJson<T>(clave: string, porDefecto: T): T {
  try {
    const texto = localStorage.getItem(clave);
    if (texto === null) return porDefecto;
    return JSON.parse(texto) as T;
  } catch {
    return porDefecto;
  }
}

export function escribirJson(clave: string, valor: unknown): void {
  try {
    localStorage.setItem(clave, JSON.stringify(valor));
  } catch {
    /* sin almacenamiento */
  }
}

export function borrar(clave: string): void {
  try {
    localStorage.removeItem(clave);
  } catch {
    /* sin almacenamiento */
  }
}
