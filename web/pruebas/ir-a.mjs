// Opens the main window straight on one page (the shell's "open where I
// left" preference), with the shell's own reads answered.
import { BASE, abrirPagina } from "./pagina.mjs";

export const SHELL = { ...BASE, es_admin: { ok: true, valor: true }, usuario: { ok: true, valor: { nombre: "ana", foto: null } } };

export function abrirEn(id, { respuestas = {}, almacen = {}, ...resto } = {}) {
  return abrirPagina({
    seccion: null,
    ...resto,
    respuestas: { ...SHELL, ...respuestas },
    almacen: { preferencias: JSON.stringify({ abrirEn: "ultima" }), "ultima-seccion": id, ...almacen },
  });
}

export const ok = (valor) => ({ ok: true, valor });
export const mal = (valor) => ({ ok: false, valor });
