// What the plan and apply views show, worked out from the plan and the
// apply marks: a category's lists, its "tick all" button, the apply list
// by section, the progress line, the "Ahora" line and the score ring's
// caption. Pure, so the views only draw it.
import type { Correcto, Problema } from "../revision/analisis";
import { CATEGORIAS, type Categoria, type ItemPlan, type Plan } from "./plan";

export interface VistaCategoria {
  pendientes: ItemPlan[];
  manuales: Problema[];
  ya: ItemPlan[];
  correctos: Correcto[];
  vacia: boolean;
}

// A category's pending items, its manual items and correct points (only
// `pc` has them) and its items already in place.
export function vistaCategoria(plan: Plan, cat: Categoria): VistaCategoria {
  const items = plan.items.filter((i) => i.categoria === cat);
  const pendientes = items.filter((i) => !i.ya);
  const ya = items.filter((i) => i.ya);
  const manuales = cat === "pc" ? plan.manuales : [];
  const correctos = cat === "pc" ? plan.analisis.correctos : [];
  return { pendientes, manuales, ya, correctos, vacia: items.length + manuales.length + correctos.length === 0 };
}

// The "tick all" button of a category's pending items: none with one item
// or less; "Destildar todo" when all are ticked, else "Marcar todo". The
// answer carries the set of unticked ids after the click.
export function botonTodos(pendientes: readonly ItemPlan[], fuera: ReadonlySet<string>): { texto: "Marcar todo" | "Destildar todo"; fuera: Set<string> } | null {
  if (pendientes.length <= 1) return null;
  const todos = pendientes.every((i) => !fuera.has(i.id));
  const n = new Set(fuera);
  for (const i of pendientes) {
    if (todos) n.add(i.id);
    else n.delete(i.id);
  }
  return { texto: todos ? "Destildar todo" : "Marcar todo", fuera: n };
}

export type Marca = "ok" | "error" | "pendiente" | "ahora";
export type Marcas = Record<string, [Marca, string?]>;

export const PUNTO = { id: "punto", titulo: "Punto de restauración" } as const;

// The apply list: "Seguridad" with the restore point, then each category
// that has chosen items, in the categories' order.
export function gruposAplicar(items: readonly ItemPlan[]): { titulo: string; filas: { id: string; titulo: string }[] }[] {
  const grupos: { titulo: string; filas: { id: string; titulo: string }[] }[] = [{ titulo: "Seguridad", filas: [{ ...PUNTO }] }];
  for (const c of CATEGORIAS) {
    const filas = items.filter((i) => i.categoria === c.id).map((i) => ({ id: i.id, titulo: i.titulo }));
    if (filas.length > 0) grupos.push({ titulo: c.titulo, filas });
  }
  return grupos;
}

// "Aplicando N de T" while lines are left, "Terminando T de T" once every
// line (the chosen items and the restore point) has its mark; `parte` is
// the bar's share from 0 to 1.
export function progreso(marcas: Marcas, items: readonly ItemPlan[]): { texto: string; parte: number } {
  const ids = [PUNTO.id, ...items.map((i) => i.id)];
  const total = ids.length;
  const hechos = ids.filter((id) => {
    const m = marcas[id]?.[0];
    return m === "ok" || m === "error";
  }).length;
  return { texto: `${hechos === total ? "Terminando" : "Aplicando"} ${hechos} de ${total}`, parte: hechos / total };
}

// The "Ahora" line: the line being applied (the restore point first, then
// the items in the list's order; the services go together), or, while the
// scan is read again after one, the line just done; "Preparando…" before
// any has started; null once every line has its mark.
export function lineaAhora(marcas: Marcas, items: readonly ItemPlan[]): { titulo: string; texto?: string } | null {
  const filas: { id: string; titulo: string; item?: ItemPlan }[] = [{ ...PUNTO }, ...items.map((i) => ({ id: i.id, titulo: i.titulo, item: i }))];
  const marcadas = filas.filter((f) => marcas[f.id] !== undefined);
  if (marcadas.length === 0) return { titulo: "Preparando…" };
  const actual = filas.find((f) => marcas[f.id]?.[0] === "ahora") ?? (marcadas.length < filas.length ? marcadas[marcadas.length - 1] : undefined);
  if (!actual) return null;
  if (!actual.item) return { titulo: PUNTO.titulo, texto: "Una copia de cómo está Windows hoy, para volver atrás si algo no te gusta." };
  if (actual.item.categoria === "servicios") return { titulo: CATEGORIAS.find((c) => c.id === "servicios")!.titulo, texto: "Apagando los servicios de fondo que no hacen falta para jugar." };
  return { titulo: actual.item.titulo, texto: actual.item.texto };
}

// Under the score ring: "antes " and the earlier score when there is one
// and the score is higher now, else "de 100".
export function bajoAnillo(valor: number | null, antes: number | null): string {
  return valor !== null && antes !== null && valor > antes ? `antes ${antes}` : "de 100";
}
