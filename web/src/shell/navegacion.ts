// Navigation rules of the shell, as pure functions over the page table: the
// start page, the memory of the last page per group and menu, and what a
// click on a menu or a group entry opens.
import { leerJson, escribirJson, borrar } from "../almacen";
import { GRUPOS, MENUS, PAGINAS, menuDeGrupo, pagina, paginasDeGrupo, type IdGrupo, type IdMenu } from "./tabla";
import type { Preferencias } from "../preferencias";

export const CLAVE_ULTIMA = "ultima-seccion";
export const CLAVE_CONTRAIDO = "menu-contraido";

export function paginaInicial(prefs: Preferencias, ultima: string | null): string {
  if (prefs.abrirEn === "ultima" && ultima !== null && pagina(ultima)) return ultima;
  return "inicio";
}

export function leerUltima(): string | null {
  try {
    return localStorage.getItem(CLAVE_ULTIMA);
  } catch {
    return null;
  }
}

export function guardarUltima(id: string): void {
  try {
    localStorage.setItem(CLAVE_ULTIMA, id);
  } catch {
    /* sin almacenamiento */
  }
}

export function leerContraido(): boolean {
  try {
    return localStorage.getItem(CLAVE_CONTRAIDO) === "1";
  } catch {
    return false;
  }
}

export function guardarContraido(c: boolean): void {
  try {
    localStorage.setItem(CLAVE_CONTRAIDO, c ? "1" : "0");
  } catch {
    /* sin almacenamiento */
  }
}

export { leerJson, escribirJson, borrar };

export interface Memoria {
  grupos: Partial<Record<IdGrupo, string>>;
  menus: Partial<Record<IdMenu, string>>;
}

export const MEMORIA_VACIA: Memoria = { grupos: {}, menus: {} };

export function recordar(m: Memoria, id: string): Memoria {
  const p = pagina(id);
  if (!p?.grupo) return m;
  const menu = GRUPOS[p.grupo].menu;
  return { grupos: { ...m.grupos, [p.grupo]: id }, menus: { ...m.menus, [menu]: id } };
}

export function menuDePagina(id: string): IdMenu | null {
  const g = pagina(id)?.grupo;
  return g ? menuDeGrupo(g).id : null;
}

// The remembered page of a group, else its first page.
export function destinoGrupo(m: Memoria, g: IdGrupo): string {
  return m.grupos[g] ?? paginasDeGrupo(g)[0]!.id;
}

// The remembered page of a menu, else the first page of its first group.
export function destinoMenu(m: Memoria, menu: IdMenu): string {
  const recordada = m.menus[menu];
  if (recordada) return recordada;
  const def = MENUS.find((x) => x.id === menu)!;
  return paginasDeGrupo(def.grupos[0]!)[0]!.id;
}

// A click on a menu button: when the current page is inside that menu and the
// sidebar is expanded it only opens or closes the children; otherwise it
// opens the menu and shows its remembered page.
export function clicMenu(
  estado: { actual: string; abierto: IdMenu | null; contraido: boolean; memoria: Memoria },
  menu: IdMenu,
): { abierto: IdMenu | null; ir: string | null } {
  if (menuDePagina(estado.actual) === menu && !estado.contraido) {
    return { abierto: estado.abierto === menu ? null : menu, ir: null };
  }
  return { abierto: menu, ir: destinoMenu(estado.memoria, menu) };
}

// Tab bar keys: arrows wrap around, Home and End go to the ends.
export function teclaPestana(ids: readonly string[], actual: string, tecla: string): string | null {
  const i = ids.indexOf(actual);
  if (i < 0 || ids.length === 0) return null;
  switch (tecla) {
    case "ArrowLeft":
      return ids[(i - 1 + ids.length) % ids.length]!;
    case "ArrowRight":
      return ids[(i + 1) % ids.length]!;
    case "Home":
      return ids[0]!;
    case "End":
      return ids[ids.length - 1]!;
    default:
      return null;
  }
}

export const IDS_PAGINAS = PAGINAS.map((p) => p.id);
