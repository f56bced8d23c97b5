// Release notes and changelog lines: a leading bullet goes, and a line with
// ": " within its first 60 characters splits into a bold title and a detail.
export interface Linea {
  titulo?: string;
  detalle: string;
}

export function partirLinea(linea: string): Linea {
  const letras = Array.from(linea);
  for (let i = 1; i <= 60 && i < letras.length - 1; i++) {
    if (letras[i] === ":" && letras[i + 1] === " ") {
      return { titulo: letras.slice(0, i).join(""), detalle: letras.slice(i + 2).join("").trim() };
    }
  }
  return { detalle: linea };
}

export function lineasNotas(cuerpo: string | null | undefined): Linea[] {
  if (!cuerpo) return [];
  return cuerpo
    .split(/\r?\n|\r/)
    .map((l) => l.replace(/^\s*[•\-*]\s*/, "").trim())
    .filter((l) => l.length > 0)
    .map(partirLinea);
}
