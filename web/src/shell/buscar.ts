// The search over the whole interface: pages by title, menu path, search
// words and subtitle, plus named items (tweaks, services, network tweaks)
// that the pages register with their own names.
import { TODAS, pagina, rutaMenu, type EntradaPagina } from "./tabla";

export function normalizar(t: string): string {
  return t.toLowerCase().normalize("NFD").replace(/\p{M}/gu, "");
}

export interface ItemNombrado {
  nombre: string;
  tipo: "Ajuste" | "Servicio" | "Internet";
  pagina: "ajustes" | "servicios" | "red";
}

export interface Resultado {
  id: string;
  titulo: string;
  detalle: string;
  puntaje: number;
}

export const PARA_EMPEZAR = ["revision", "competitivo", "fps", "herramientas", "superposicion", "restauracion"] as const;
export const MAXIMO_RESULTADOS = 8;

function detallePagina(p: EntradaPagina): string {
  return rutaMenu(p) ?? p.bajada;
}

function todas(texto: string, palabras: readonly string[]): boolean {
  return palabras.every((w) => texto.includes(w));
}

export function puntajePagina(p: EntradaPagina, consulta: string): number {
  const q = normalizar(consulta.trim());
  const palabras = q.split(/\s+/).filter(Boolean);
  if (palabras.length === 0) return 0;
  const titulo = normalizar(p.titulo);
  if (titulo.startsWith(q)) return 100;
  if (todas(titulo, palabras)) return 80;
  const conRuta = titulo + " " + normalizar(rutaMenu(p) ?? "");
  if (todas(conRuta, palabras)) return 70;
  const conClaves = conRuta + " " + normalizar(p.claves);
  if (todas(conClaves, palabras)) return 60;
  if (todas(conClaves + " " + normalizar(p.bajada), palabras)) return 30;
  return 0;
}

export function buscar(consulta: string, items: readonly ItemNombrado[] = []): Resultado[] {
  const q = consulta.trim();
  if (!q) {
    return PARA_EMPEZAR.map((id) => pagina(id)!).map((p) => ({ id: p.id, titulo: p.titulo, detalle: detallePagina(p), puntaje: 0 }));
  }
  const palabras = normalizar(q).split(/\s+/).filter(Boolean);
  const salida: Resultado[] = [];
  for (const p of TODAS) {
    const puntaje = puntajePagina(p, q);
    if (puntaje > 0) salida.push({ id: p.id, titulo: p.titulo, detalle: detallePagina(p), puntaje });
  }
  const vistos = new Set<string>();
  for (const it of items) {
    if (vistos.has(it.nombre) || !todas(normalizar(it.nombre), palabras)) continue;
    vistos.add(it.nombre);
    salida.push({ id: it.pagina, titulo: it.nombre, detalle: `${it.tipo} · en ${pagina(it.pagina)!.titulo}`, puntaje: 40 });
  }
  // Array.prototype.sort is stable: equal scores keep the table's order.
  return salida.sort((a, b) => b.puntaje - a.puntaje).slice(0, MAXIMO_RESULTADOS);
}

export function sinResultados(consulta: string): string {
  return `No encontramos nada con «${consulta}». Probá con otra palabra.`;
}
