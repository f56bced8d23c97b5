// The counters calculator of the main window: keeps the user's choice of
// rival heroes (local storage "deadlock-counters"), works out from the
// statistics service which items and heroes do best against them, and sends
// the result to the overlay ("superposicion-counters") and to the listeners
// (the counters page). Each recompute has a generation number; an older one
// stops as soon as a newer one started, so results of an outdated selection
// are never sent.
import { dlMaxPorLinea, dlMaxRivales, esLinea, type ClienteDl } from "./cliente";
import { EVENTO_COUNTERS, EVENTO_PEDIR_PARTIDA, type DlCounterHeroe, type DlCounters, type DlHeroeCorto, type DlItemVentaja, type DlRivalCounters } from "../superposicion/eventos";
import type { DlEnfrentamiento, DlHeroe, DlItem, DlItemStat, DlRival, DlSeleccion } from "./tipos";

export const CLAVE_SELECCION = "deadlock-counters";
export const MIN_PARTIDAS_ENFRENTAMIENTO = 300;
export const MIN_PARTIDAS_ITEM_CON_HEROE = 150;
export const MIN_PARTIDAS_ITEM_SIN_HEROE = 1000;
export const ITEMS_POR_RIVAL = 4;
export const ITEMS_EQUIPO = 6;
export const COUNTERS_POR_RIVAL = 3;
export const RIVALES_POR_TANDA = 3;

export const SELECCION_VACIA: DlSeleccion = { rivales: [], heroe: null, linea: null };

// At most 6 rivals, no hero twice, a lane only when it is one of the three
// and fewer than 2 rivals taken already have it; the own lane only when it
// is one of the three.
export function normalizarSeleccion(s: DlSeleccion): DlSeleccion {
  const rivales: DlRival[] = [];
  for (const r of s.rivales) {
    if (rivales.length >= dlMaxRivales) break;
    if (rivales.some((x) => x.heroe === r.heroe)) continue;
    const conLinea = esLinea(r.linea) && rivales.filter((x) => x.linea === r.linea).length < dlMaxPorLinea;
    rivales.push({ heroe: r.heroe, linea: conLinea ? r.linea : null });
  }
  return { rivales, heroe: Number.isInteger(s.heroe) ? s.heroe : null, linea: esLinea(s.linea) ? s.linea : null };
}

// The stored selection: an older form with plain hero ids is taken with no
// lanes; entries whose hero is not an integer are dropped; anything that does
// not read gives the empty selection.
export function leerSeleccionGuardada(v: unknown): DlSeleccion {
  if (v === null || typeof v !== "object" || Array.isArray(v)) return SELECCION_VACIA;
  const o = v as Record<string, unknown>;
  if (!Array.isArray(o.rivales)) return SELECCION_VACIA;
  const rivales: DlRival[] = [];
  for (const x of o.rivales) {
    if (Number.isInteger(x)) rivales.push({ heroe: x as number, linea: null });
    else if (x !== null && typeof x === "object" && Number.isInteger((x as DlRival).heroe)) {
      const l = (x as DlRival).linea;
      rivales.push({ heroe: (x as DlRival).heroe, linea: typeof l === "number" ? l : null });
    }
  }
  return normalizarSeleccion({
    rivales,
    heroe: Number.isInteger(o.heroe) ? (o.heroe as number) : null,
    linea: typeof o.linea === "number" ? o.linea : null,
  });
}

// Rivals in the own lane first, the others after, otherwise in selection order.
export function ordenarRivales(s: DlSeleccion): DlRival[] {
  const propia = s.linea;
  const en = s.rivales.filter((r) => propia !== null && r.linea === propia);
  return [...en, ...s.rivales.filter((r) => !(propia !== null && r.linea === propia))];
}

export function heroeCorto(heroes: Map<number, DlHeroe>, id: number): DlHeroeCorto {
  const h = heroes.get(id);
  return h ? { id, nombre: h.nombre, icono: h.icono } : { id, nombre: `Héroe ${id}`, icono: null };
}

// Each hero's overall win rate: Σ wins ÷ Σ matches of the rows where it is
// the first hero.
export function winrateGeneral(filas: readonly DlEnfrentamiento[]): Map<number, number> {
  const suma = new Map<number, [number, number]>();
  for (const [h, , w, m] of filas) {
    const s = suma.get(h) ?? [0, 0];
    s[0] += w;
    s[1] += m;
    suma.set(h, s);
  }
  return new Map([...suma].map(([h, [w, m]]) => [h, m > 0 ? w / m : 0]));
}

// The heroes that beat a rival: rows against it with at least 300 matches
// whose hero is active, ranked by how much their win rate rises above their
// overall one; and the own hero's win rate against the rival.
export function candidatos(
  filas: readonly DlEnfrentamiento[],
  general: Map<number, number>,
  heroes: Map<number, DlHeroe>,
  rival: number,
  propio: number | null,
): { counters: DlCounterHeroe[]; tuWinrate: number | null } {
  const c = filas
    .filter(([h, en, , m]) => en === rival && m >= MIN_PARTIDAS_ENFRENTAMIENTO && heroes.get(h)?.activo === true)
    .map(([h, , w, m]) => ({ h, winrate: w / m, sube: w / m - (general.get(h) ?? 0) }));
  const propioFila = propio === null ? undefined : c.find((x) => x.h === propio);
  const counters = [...c]
    .sort((a, b) => b.sube - a.sube)
    .slice(0, COUNTERS_POR_RIVAL)
    .map((x) => ({ ...heroeCorto(heroes, x.h), winrate: x.winrate }));
  return { counters, tuWinrate: propioFila ? propioFila.winrate : null };
}

// The element at position floor(n ÷ 2) of the sorted values; 0 for none.
export function mediana(valores: readonly number[]): number {
  if (valores.length === 0) return 0;
  const o = [...valores].sort((a, b) => a - b);
  return o[Math.floor(o.length / 2)];
}

// Item advantages against one rival: win rate against it minus the baseline
// win rate, for items with enough matches against it, minus the median of
// those differences (the rise compared with the other items).
export function ventajas(base: Map<number, DlItemStat>, contra: Map<number, DlItemStat>, conHeroe: boolean): Map<number, number> {
  const minimo = conHeroe ? MIN_PARTIDAS_ITEM_CON_HEROE : MIN_PARTIDAS_ITEM_SIN_HEROE;
  const dif = new Map<number, number>();
  for (const [id, c] of contra) {
    const b = base.get(id);
    if (b && c.partidas >= minimo) dif.set(id, c.winrate - b.winrate);
  }
  const m = mediana([...dif.values()]);
  return new Map([...dif].map(([id, v]) => [id, v - m]));
}

function itemVentaja(items: Map<number, DlItem>, id: number, ventaja: number): DlItemVentaja | null {
  const i = items.get(id);
  return i ? { id, nombre: i.nombre, imagen: i.imagen, ranura: i.ranura, costo: i.costo, ventaja } : null;
}

// Positive advantages, highest first, items of the catalogue only, the first n.
export function mejoresItems(v: Map<number, number>, items: Map<number, DlItem>, n: number): DlItemVentaja[] {
  return [...v]
    .filter(([, x]) => x > 0)
    .sort((a, b) => b[1] - a[1])
    .map(([id, x]) => itemVentaja(items, id, x))
    .filter((x): x is DlItemVentaja => x !== null)
    .slice(0, n);
}

// Items against all rivals together: the weighted mean of the advantages
// (weight 2 for a rival in the own lane, else 1) over the rivals that have
// advantages; positive ones, highest first, the first 6.
export function itemsEquipo(porRival: readonly { ventajas: Map<number, number>; peso: number }[], items: Map<number, DlItem>): DlItemVentaja[] {
  const suma = new Map<number, number>();
  let peso = 0;
  for (const r of porRival) {
    peso += r.peso;
    for (const [id, v] of r.ventajas) suma.set(id, (suma.get(id) ?? 0) + v * r.peso);
  }
  const total = Math.max(1, peso);
  return mejoresItems(new Map([...suma].map(([id, s]) => [id, s / total])), items, ITEMS_EQUIPO);
}

export interface DepsCounters {
  cliente: Pick<ClienteDl, "dlHeroes" | "dlItems" | "dlEnfrentamientos" | "dlItemStats">;
  almacen: { leer(clave: string): unknown; escribir(clave: string, valor: unknown): void };
  enviar: (evento: string, payload: unknown) => void;
  escuchar: (evento: string, f: (p: unknown) => void) => Promise<() => void>;
}

const textoDe = (e: unknown) => (e instanceof Error ? e.message : typeof e === "string" ? e : "No se pudieron calcular los counters.");

export function crearCountersDl(d: DepsCounters) {
  let seleccion: DlSeleccion | null = null;
  let resultado: DlCounters = { heroe: null, linea: null, rivales: [], equipo: [], error: null };
  let generacion = 0;
  const oyentes = new Set<(r: DlCounters) => void>();
  const bases = new Map<string, Promise<Map<number, DlItemStat>>>();
  const combinaciones = new Map<string, Promise<Map<number, number>>>();

  function seleccionLeer(): DlSeleccion {
    if (!seleccion) {
      let v: unknown = null;
      try {
        v = d.almacen.leer(CLAVE_SELECCION);
      } catch {
        v = null;
      }
      seleccion = leerSeleccionGuardada(v);
    }
    return seleccion;
  }

  function mandar(r: DlCounters) {
    resultado = r;
    try {
      d.enviar(EVENTO_COUNTERS, r.rivales.length > 0 ? r : null);
    } catch {
      /* un envío fallido se ignora */
    }
    for (const f of [...oyentes]) {
      try {
        f(r);
      } catch {
        /* un oyente roto no frena a los demás */
      }
    }
  }

  // Held for the life of the window; dropped when it fails.
  function recordado<T>(mapa: Map<string, Promise<T>>, clave: string, hacer: () => Promise<T>): Promise<T> {
    let p = mapa.get(clave);
    if (!p) {
      p = hacer();
      mapa.set(clave, p);
      p.catch(() => mapa.delete(clave));
    }
    return p;
  }

  function ventajasDe(propio: number | null, rival: number, mismaLinea: boolean): Promise<Map<number, number>> {
    return recordado(combinaciones, `${propio ?? "-"}|${rival}|${mismaLinea}`, async () => {
      const [base, contra] = await Promise.all([
        recordado(bases, String(propio ?? "-"), () => d.cliente.dlItemStats(propio, null, false)),
        d.cliente.dlItemStats(propio, rival, mismaLinea),
      ]);
      return ventajas(base, contra, propio !== null);
    });
  }

  async function recalcular(): Promise<void> {
    const gen = ++generacion;
    const vigente = () => gen === generacion;
    const s = seleccionLeer();
    const orden = ordenarRivales(s);
    if (orden.length === 0) {
      mandar({ heroe: null, linea: s.linea, rivales: [], equipo: [], error: null });
      return;
    }
    let heroes: Map<number, DlHeroe>;
    let items: Map<number, DlItem>;
    let filas: DlEnfrentamiento[];
    try {
      [heroes, items, filas] = await Promise.all([d.cliente.dlHeroes(), d.cliente.dlItems(), d.cliente.dlEnfrentamientos()]);
    } catch (e) {
      if (vigente()) mandar({ ...resultado, error: textoDe(e) });
      return;
    }
    if (!vigente()) return;
    const general = winrateGeneral(filas);
    const rivales: DlRivalCounters[] = orden.map((r) => ({
      ...heroeCorto(heroes, r.heroe),
      linea: r.linea,
      enTuLinea: s.linea !== null && r.linea === s.linea,
      items: [],
      ...candidatos(filas, general, heroes, r.heroe, s.heroe),
      cargando: true,
    }));
    const heroe = s.heroe === null ? null : heroeCorto(heroes, s.heroe);
    mandar({ heroe, linea: s.linea, rivales, equipo: [], error: null });
    const hechas = new Map<number, Map<number, number>>();
    const errores: string[] = [];
    for (let i = 0; i < rivales.length; i += RIVALES_POR_TANDA) {
      const tanda = rivales.slice(i, i + RIVALES_POR_TANDA);
      await Promise.all(
        tanda.map(async (r) => {
          try {
            hechas.set(r.id, await ventajasDe(s.heroe, r.id, r.enTuLinea));
          } catch (e) {
            errores.push(textoDe(e));
          }
        }),
      );
      if (!vigente()) return;
      const actuales = rivales.map((r) => {
        const v = hechas.get(r.id);
        return v ? { ...r, items: mejoresItems(v, items, ITEMS_POR_RIVAL), cargando: false } : { ...r, cargando: errores.length === 0 };
      });
      const equipo = itemsEquipo(
        rivales.filter((r) => hechas.has(r.id)).map((r) => ({ ventajas: hechas.get(r.id)!, peso: r.enTuLinea ? 2 : 1 })),
        items,
      );
      mandar({ heroe, linea: s.linea, rivales: actuales, equipo, error: errores[0] ?? null });
    }
  }

  function seleccionPoner(s: DlSeleccion): Promise<void> {
    seleccion = normalizarSeleccion(s);
    try {
      d.almacen.escribir(CLAVE_SELECCION, seleccion);
    } catch {
      /* sin almacenamiento */
    }
    return recalcular();
  }

  function escuchar(f: (r: DlCounters) => void): () => void {
    oyentes.add(f);
    f(resultado);
    return () => {
      oyentes.delete(f);
    };
  }

  function iniciar(): () => void {
    let vigente = true;
    resultado = { ...resultado, linea: seleccionLeer().linea };
    void recalcular();
    let dejar: (() => void) | null = null;
    d.escuchar(EVENTO_PEDIR_PARTIDA, () => {
      if (!vigente) return;
      try {
        d.enviar(EVENTO_COUNTERS, resultado.rivales.length > 0 ? resultado : null);
      } catch {
        /* se ignora */
      }
    }).then(
      (f) => (vigente ? (dejar = f) : f()),
      () => {},
    );
    return () => {
      vigente = false;
      dejar?.();
    };
  }

  return { iniciar, recalcular, seleccionLeer, seleccionPoner, escuchar, resultado: () => resultado };
}
