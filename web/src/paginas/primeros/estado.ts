// The first-steps assistant's state: kept in local storage under
// "primeros-pasos", every change written at once and announced to the
// window's views. Operations are pure functions of the state.
export const CLAVE = "primeros-pasos";
export const PASOS = [
  { id: "perfil", titulo: "Contanos de vos", bajada: "Qué jugás y qué te importa" },
  { id: "escaneo", titulo: "Escaneo de tu PC", bajada: "Qué le saca rendimiento" },
  { id: "plan", titulo: "Tu plan", bajada: "Todo lo que conviene cambiar" },
  { id: "aplicando", titulo: "Aplicando", bajada: "Los cambios y el resultado" },
  { id: "recorrido", titulo: "Dónde está cada cosa", bajada: "Un paseo por la app" },
] as const;
export type IdPaso = (typeof PASOS)[number]["id"];
export type Fase = "aplicar" | "listo" | "despues";
export type Tarea = "antes" | "revision" | "punto" | "energia" | "optimizar" | "despues";
export type Objetivo = "fps" | "latencia" | "ping";

export interface EstadoAsistente {
  paso: IdPaso;
  fase: Fase;
  abierto: boolean;
  terminado: boolean;
  hechos: Tarea[];
  juegos: string[];
  objetivo: Objetivo | null;
  medir: boolean;
  seleccion: string[];
  puntajeAntes: number | null;
  resumen: Record<string, number>;
  midiendo: boolean;
  reiniciar: boolean;
  arranque: number | null;
  listaOculta: boolean;
}

export const POR_DEFECTO: EstadoAsistente = {
  paso: "perfil",
  fase: "aplicar",
  abierto: true,
  terminado: false,
  hechos: [],
  juegos: [],
  objetivo: null,
  medir: true,
  seleccion: [],
  puntajeAntes: null,
  resumen: {},
  midiendo: false,
  reiniciar: false,
  arranque: null,
  listaOculta: false,
};

const esPaso = (v: unknown): v is IdPaso => PASOS.some((p) => p.id === v);

// The stored object over the defaults; a `paso` that is no step id becomes
// "plan"; unreadable content gives the defaults.
export function cargar(texto: string | null): EstadoAsistente {
  if (texto === null) return { ...POR_DEFECTO };
  let v: unknown;
  try {
    v = JSON.parse(texto);
  } catch {
    return { ...POR_DEFECTO };
  }
  if (typeof v !== "object" || v === null || Array.isArray(v)) return { ...POR_DEFECTO };
  const e = { ...POR_DEFECTO, ...(v as Partial<EstadoAsistente>) };
  if (!esPaso(e.paso)) e.paso = "plan";
  return e;
}

const indice = (p: IdPaso) => PASOS.findIndex((x) => x.id === p);

export const abrirEn = (e: EstadoAsistente, paso: IdPaso, fase?: Fase): EstadoAsistente => ({ ...e, paso, abierto: true, ...(fase ? { fase } : {}) });
export const siguiente = (e: EstadoAsistente): EstadoAsistente => ({ ...e, paso: PASOS[Math.min(PASOS.length - 1, indice(e.paso) + 1)].id });
export const anterior = (e: EstadoAsistente): EstadoAsistente => ({ ...e, paso: PASOS[Math.max(0, indice(e.paso) - 1)].id });
export const conFase = (e: EstadoAsistente, fase: Fase): EstadoAsistente => ({ ...e, fase });
export const empezarAAplicar = (e: EstadoAsistente, seleccion: string[]): EstadoAsistente => ({ ...e, seleccion, resumen: {}, paso: "aplicando", fase: "aplicar" });
export const minimizar = (e: EstadoAsistente): EstadoAsistente => ({ ...e, abierto: false });
export const marcar = (e: EstadoAsistente, t: Tarea): EstadoAsistente => (e.hechos.includes(t) ? e : { ...e, hechos: [...e.hechos, t] });
export const terminar = (e: EstadoAsistente): EstadoAsistente => ({ ...e, terminado: true, abierto: false, midiendo: false });
// Asking for a restart keeps an earlier boot time when one was pending.
export const pedirReinicio = (e: EstadoAsistente, arranque: number | null): EstadoAsistente => ({ ...e, reiniciar: true, arranque: e.reiniciar && e.arranque !== null ? e.arranque : arranque });

// At load: after a reboot the assistant asked for, reopen at "Medí el
// después"; a boot time within 120 s of the stored one is no reboot yet.
// Boot times are whole seconds since the Unix epoch (`pc_arranque`).
export function trasArranque(e: EstadoAsistente, arranque: number | null): EstadoAsistente {
  if (!e.reiniciar || e.arranque === null || arranque === null) return e;
  if (Math.abs(arranque - e.arranque) < 120) return e;
  const n = { ...e, reiniciar: false, arranque: null };
  if (!n.terminado && n.paso === "aplicando" && n.fase === "despues" && !n.hechos.includes("despues")) n.abierto = true;
  return n;
}

// The window's state, shared by its views.
const escuchas = new Set<(e: EstadoAsistente) => void>();
export function leerAsistente(): EstadoAsistente {
  return cargar(localStorage.getItem(CLAVE));
}
export function guardarAsistente(e: EstadoAsistente): void {
  localStorage.setItem(CLAVE, JSON.stringify(e));
  for (const f of [...escuchas]) f(e);
}
export function escucharAsistente(f: (e: EstadoAsistente) => void): () => void {
  escuchas.add(f);
  return () => escuchas.delete(f);
}
export function reiniciarAsistente(): void {
  guardarAsistente({ ...POR_DEFECTO });
}
