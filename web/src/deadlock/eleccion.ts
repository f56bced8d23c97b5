// The counters page's choosing rules, apart from the page so they are tested
// as plain functions.
import { dlLineas, dlMaxPorLinea, dlMaxRivales } from "./cliente";
import type { DlSeleccion } from "./tipos";

// Where a new rival goes: the active slot when its lane has room, else the
// first lane with room taking the own lane first and then table order, else none.
export function lineaParaNuevo(s: DlSeleccion, activa: number | null): number | null {
  const libre = (l: number) => s.rivales.filter((r) => r.linea === l).length < dlMaxPorLinea;
  if (activa !== null && libre(activa)) return activa;
  const orden = [...(s.linea !== null ? [s.linea] : []), ...dlLineas.map((l) => l.id).filter((l) => l !== s.linea)];
  return orden.find(libre) ?? null;
}

// A click on a hero of the rivals tab: remove it, or add it with its lane;
// answers the new selection and the new active slot.
export function clicRival(s: DlSeleccion, activa: number | null, heroe: number): { seleccion: DlSeleccion; activa: number | null } {
  if (s.rivales.some((r) => r.heroe === heroe)) return { seleccion: { ...s, rivales: s.rivales.filter((r) => r.heroe !== heroe) }, activa };
  if (s.rivales.length >= dlMaxRivales) return { seleccion: s, activa };
  const linea = lineaParaNuevo(s, activa);
  const seleccion = { ...s, rivales: [...s.rivales, { heroe, linea }] };
  const sigue = linea !== null && seleccion.rivales.filter((r) => r.linea === linea).length < dlMaxPorLinea;
  return { seleccion, activa: sigue ? linea : null };
}

