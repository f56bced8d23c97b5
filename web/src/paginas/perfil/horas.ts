// Play hours between this PC and the account: the upload of what is still
// pending on the PC, the loader of the hours view (the account's totals plus
// what is not uploaded yet), and the figures and formats of the page.
//
// Never twice: every upload carries an id and is kept in local storage until
// the PC has confirmed it. The backend adds an id only once, so a repeat
// after a lost answer or a closed program adds nothing; the repeat is sent
// before any new upload, and the amounts it holds are confirmed on the PC
// only then. While such an upload waits, the loader does not add its
// amounts on top of the account's totals when the account already has them.

export interface JuegoHoras {
  nombre: string;
  segundos: number;
  sesiones: number;
  ultima: number;
  dias: Record<string, number>;
}
export type MapaHoras = Record<string, JuegoHoras>;
export interface EstadoHoras {
  juegos: MapaHoras;
  pendiente: MapaHoras;
  jugando: string[];
}

export interface JuegoVista {
  id: string;
  nombre: string;
  segundos: number;
  sesiones: number;
  ultima: number | null;
  recientes: number;
}
export interface VistaHoras {
  juegos: JuegoVista[];
  jugando: string[];
  dias: Record<string, Record<string, number>>;
  sinNube: boolean;
}

export interface Subida {
  lote: string;
  usuario: string;
  datos: MapaHoras;
}

export type Resultado<T> = { data: T | null; error: { message: string; code?: string } | null };

export interface FilaHorasJuego {
  juego_id: string;
  nombre: string;
  segundos: number | string;
  sesiones: number | string;
  ultima: string | null;
}
export interface FilaHorasDia {
  juego_id: string;
  fecha: string;
  segundos: number | string;
}

// What the upload and the loader need of the program and the backend.
export interface DependenciasHoras {
  horasLeer: () => Promise<unknown>;
  horasConfirmar: (subido: MapaHoras) => Promise<unknown>;
  // The signed-in user's id, or null.
  usuarioId: () => Promise<string | null>;
  sumarHoras: (datos: MapaHoras, lote: string) => Promise<Resultado<boolean>>;
  leerJuegos: () => Promise<Resultado<FilaHorasJuego[]>>;
  leerDias: (desde: string) => Promise<Resultado<FilaHorasDia[]>>;
  // Whether the account already holds the upload with that id (null: unknown).
  loteSumado: (lote: string) => Promise<boolean | null>;
  almacen: Pick<Storage, "getItem" | "setItem" | "removeItem">;
  nuevoLote: () => string;
  ahora: () => Date;
}

export const CLAVE_SUBIDA = "horas-subida";
// Errors of the backend's shape check: the upload was refused whole.
const RECHAZO_FORMA = "22023";

const esObjeto = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const numero = (v: unknown): number => (typeof v === "number" && Number.isFinite(v) && v >= 0 ? v : 0);

function leerJuego(v: unknown): JuegoHoras {
  const o = esObjeto(v) ? v : {};
  const dias: Record<string, number> = {};
  if (esObjeto(o.dias)) for (const [k, s] of Object.entries(o.dias)) dias[k] = numero(s);
  return { nombre: typeof o.nombre === "string" ? o.nombre : "", segundos: numero(o.segundos), sesiones: numero(o.sesiones), ultima: numero(o.ultima), dias };
}

function leerMapa(v: unknown): MapaHoras {
  const m: MapaHoras = {};
  if (esObjeto(v)) for (const [id, j] of Object.entries(v)) m[id] = leerJuego(j);
  return m;
}

export function leerEstado(v: unknown): EstadoHoras {
  const o = esObjeto(v) ? v : {};
  return {
    juegos: leerMapa(o.juegos),
    pendiente: leerMapa(o.pendiente),
    jugando: Array.isArray(o.jugando) ? o.jugando.filter((x): x is string => typeof x === "string") : [],
  };
}

function leerSubida(almacen: DependenciasHoras["almacen"]): Subida | null {
  try {
    const v = JSON.parse(almacen.getItem(CLAVE_SUBIDA) ?? "null");
    if (esObjeto(v) && typeof v.lote === "string" && typeof v.usuario === "string" && esObjeto(v.datos)) {
      return { lote: v.lote, usuario: v.usuario, datos: leerMapa(v.datos) };
    }
  } catch {
    /* unreadable: none */
  }
  return null;
}

function olvidarSubida(almacen: DependenciasHoras["almacen"]) {
  try {
    almacen.removeItem(CLAVE_SUBIDA);
  } catch {
    /* storage errors are swallowed */
  }
}

// Entries worth uploading: a minute or more, or a new session.
export function paraSubir(pendiente: MapaHoras): MapaHoras {
  return Object.fromEntries(Object.entries(pendiente).filter(([, j]) => j.segundos >= 60 || j.sesiones > 0));
}

// Sends one upload and confirms it on the PC; the stored copy goes only
// after the confirmation (or when the backend refused its shape, which adds
// nothing and leaves the amounts pending).
async function enviar(dep: DependenciasHoras, s: Subida): Promise<void> {
  const r = await dep.sumarHoras(s.datos, s.lote);
  if (r.error) {
    if (r.error.code === RECHAZO_FORMA) olvidarSubida(dep.almacen);
    throw new Error(r.error.message);
  }
  await dep.horasConfirmar(s.datos);
  olvidarSubida(dep.almacen);
}

// `horasSubir` for one set of dependencies: single-flight.
export function crearSubida(dep: DependenciasHoras): () => Promise<void> {
  let enCurso: Promise<void> | null = null;
  async function subir() {
    const previa = leerSubida(dep.almacen);
    if (previa) {
      const usuario = await dep.usuarioId();
      if (!usuario) return;
      // An upload of another account: its amounts stay pending on the PC and
      // go to the account signed in now.
      if (usuario !== previa.usuario) olvidarSubida(dep.almacen);
      else await enviar(dep, previa);
    }
    const { pendiente } = leerEstado(await dep.horasLeer());
    const datos = paraSubir(pendiente);
    if (Object.keys(datos).length === 0) return;
    const usuario = await dep.usuarioId();
    if (!usuario) return;
    const s: Subida = { lote: dep.nuevoLote(), usuario, datos };
    dep.almacen.setItem(CLAVE_SUBIDA, JSON.stringify(s));
    await enviar(dep, s);
  }
  return () => {
    enCurso ??= subir().finally(() => {
      enCurso = null;
    });
    return enCurso;
  };
}

// Takes `quitado` off `de` as the PC's confirmation does.
export function restar(de: MapaHoras, quitado: MapaHoras): MapaHoras {
  const r: MapaHoras = {};
  for (const [id, j] of Object.entries(de)) {
    const q = quitado[id];
    if (!q) {
      r[id] = j;
      continue;
    }
    const dias = { ...j.dias };
    for (const [d, s] of Object.entries(q.dias)) {
      if (!(d in dias)) continue;
      if (s < dias[d]) dias[d] -= s;
      else delete dias[d];
    }
    const nuevo = { ...j, segundos: Math.max(0, j.segundos - q.segundos), sesiones: Math.max(0, j.sesiones - q.sesiones), dias };
    if (nuevo.segundos > 0 || nuevo.sesiones > 0) r[id] = nuevo;
  }
  return r;
}

// Day keys: the local date as YYYY-MM-DD.
export function claveDia(d: Date): string {
  const dos = (n: number) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${dos(d.getMonth() + 1)}-${dos(d.getDate())}`;
}

// The last `n` day keys ending with today, oldest first.
export function ultimosDias(n: number, ahora: Date): string[] {
  const r: string[] = [];
  for (let i = n - 1; i >= 0; i--) r.push(claveDia(new Date(ahora.getFullYear(), ahora.getMonth(), ahora.getDate() - i)));
  return r;
}

export function conRecientes(juegos: Omit<JuegoVista, "recientes">[], dias: VistaHoras["dias"], ahora: Date): JuegoVista[] {
  const catorce = ultimosDias(14, ahora);
  return juegos.map((j) => ({ ...j, recientes: catorce.reduce((s, d) => s + (dias[d]?.[j.id] ?? 0), 0) }));
}

const aMs = (t: string | null | undefined): number | null => {
  if (!t) return null;
  const ms = Date.parse(t);
  return Number.isFinite(ms) ? ms : null;
};

export async function cargarHoras(dep: DependenciasHoras): Promise<VistaHoras> {
  const ahora = dep.ahora();
  const desde = ultimosDias(28, ahora)[0];
  const [estadoCrudo, filasJuegos, filasDias] = await Promise.all([dep.horasLeer(), dep.leerJuegos(), dep.leerDias(desde)]);
  const estado = leerEstado(estadoCrudo);
  const dias: VistaHoras["dias"] = {};
  const sumarDias = (id: string, d: Record<string, number>) => {
    for (const [k, s] of Object.entries(d)) (dias[k] ??= {})[id] = (dias[k][id] ?? 0) + s;
  };
  let juegos: Omit<JuegoVista, "recientes">[];
  const sinNube = Boolean(filasJuegos.error || filasDias.error);
  if (sinNube) {
    juegos = Object.entries(estado.juegos).map(([id, j]) => ({ id, nombre: j.nombre, segundos: j.segundos, sesiones: j.sesiones, ultima: j.ultima || null }));
    for (const [id, j] of Object.entries(estado.juegos)) sumarDias(id, j.dias);
  } else {
    const porId = new Map<string, Omit<JuegoVista, "recientes">>();
    for (const f of filasJuegos.data ?? []) {
      porId.set(f.juego_id, { id: f.juego_id, nombre: f.nombre, segundos: Number(f.segundos) || 0, sesiones: Number(f.sesiones) || 0, ultima: aMs(f.ultima) });
    }
    for (const f of filasDias.data ?? []) (dias[f.fecha] ??= {})[f.juego_id] = (dias[f.fecha][f.juego_id] ?? 0) + (Number(f.segundos) || 0);
    let pendiente = estado.pendiente;
    const subida = leerSubida(dep.almacen);
    if (subida && (await dep.loteSumado(subida.lote)) === true) pendiente = restar(pendiente, subida.datos);
    for (const [id, p] of Object.entries(pendiente)) {
      const j = porId.get(id);
      if (j) {
        j.segundos += p.segundos;
        j.sesiones += p.sesiones;
        j.ultima = Math.max(j.ultima ?? 0, p.ultima) || null;
      } else {
        porId.set(id, { id, nombre: p.nombre, segundos: p.segundos, sesiones: p.sesiones, ultima: p.ultima || null });
      }
      sumarDias(id, p.dias);
    }
    juegos = [...porId.values()];
  }
  const jugando = estado.jugando;
  const lista = conRecientes(juegos, dias, ahora)
    .filter((j) => j.segundos > 0 || jugando.includes(j.id))
    .sort((a, b) => b.segundos - a.segundos);
  return { juegos: lista, jugando, dias, sinNube };
}

// The hours view of another player from `perfil_publico`.
export function vistaPublica(juegos: unknown, dias: unknown, ahora: Date): VistaHoras {
  const lista = Array.isArray(juegos) ? juegos.filter(esObjeto) : [];
  const mapaDias: VistaHoras["dias"] = {};
  if (esObjeto(dias)) {
    for (const [d, porJuego] of Object.entries(dias)) {
      if (!esObjeto(porJuego)) continue;
      mapaDias[d] = {};
      for (const [id, s] of Object.entries(porJuego)) mapaDias[d][id] = numero(Number(s));
    }
  }
  const base = lista.map((j) => ({
    id: String(j.id ?? ""),
    nombre: typeof j.nombre === "string" ? j.nombre : "",
    segundos: numero(Number(j.segundos)),
    sesiones: numero(Number(j.sesiones)),
    ultima: aMs(typeof j.ultima === "string" ? j.ultima : null),
  }));
  return { juegos: conRecientes(base, mapaDias, ahora), jugando: [], dias: mapaDias, sinNube: false };
}

export interface Resumen {
  total: number;
  sesiones: number;
  recientes: number;
  // Percent change of the last 14 days over the 14 before; null without play before.
  cambio: number | null;
  diasActivos: number;
  maximoDia: number;
  // The last 14 days, oldest first: key and seconds per game.
  barras: { dia: string; total: number; juegos: Record<string, number> }[];
  enJuego: JuegoVista[];
  destacado: JuegoVista | null;
}

export function resumir(v: VistaHoras, ahora: Date): Resumen {
  const veintiocho = ultimosDias(28, ahora);
  const antes = veintiocho.slice(0, 14);
  const ultimos = veintiocho.slice(14);
  const totalDia = (d: string) => Object.values(v.dias[d] ?? {}).reduce((s, x) => s + x, 0);
  const recientes = ultimos.reduce((s, d) => s + totalDia(d), 0);
  const previos = antes.reduce((s, d) => s + totalDia(d), 0);
  const enJuego = v.juegos.filter((j) => v.jugando.includes(j.id));
  return {
    total: v.juegos.reduce((s, j) => s + j.segundos, 0),
    sesiones: v.juegos.reduce((s, j) => s + j.sesiones, 0),
    recientes,
    cambio: previos > 0 ? Math.round(((recientes - previos) / previos) * 100) : null,
    diasActivos: ultimos.filter((d) => totalDia(d) > 0).length,
    maximoDia: Math.max(1, ...ultimos.map(totalDia)),
    barras: ultimos.map((d) => ({ dia: d, total: totalDia(d), juegos: v.dias[d] ?? {} })),
    enJuego,
    destacado: enJuego[0] ?? v.juegos[0] ?? null,
  };
}

const una = new Intl.NumberFormat("es-AR", { maximumFractionDigits: 1 });
const entera = new Intl.NumberFormat("es-AR", { maximumFractionDigits: 0 });

export function duracion(segundos: number): string {
  if (!(segundos > 0)) return "0 h";
  const h = segundos / 3600;
  if (h >= 100) return `${entera.format(Math.round(h))} h`;
  if (h >= 1) return `${una.format(h)} h`;
  return `${Math.max(1, Math.round(segundos / 60))} min`;
}

export function haceTiempo(ms: number | null, ahora: Date): string {
  if (!ms) return "";
  const min = Math.round((ahora.getTime() - ms) / 60000);
  if (min < 2) return "recién";
  if (min < 60) return `hace ${min} min`;
  const h = Math.round(min / 60);
  if (h < 24) return `hace ${h} h`;
  const d = Math.round(h / 24);
  if (d === 1) return "ayer";
  if (d < 30) return `hace ${d} días`;
  return new Date(ms).toLocaleDateString("es-AR", { day: "numeric", month: "short", year: "numeric" });
}

export const numeroAr = (n: number) => entera.format(n);

// The search query: trimmed, without a leading "@"; null under 2 characters.
export function consultaBusqueda(texto: string): string | null {
  const t = texto.trim().replace(/^@/, "");
  return t.length >= 2 ? t : null;
}
