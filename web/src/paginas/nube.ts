// The cloud backup: a copy of what the guardian watches, the overlay
// settings and some interface preferences, kept in the user's row of the
// hosted backend's table `respaldos`; saved automatically and restorable on
// another PC.
//
// A backup comes from outside this PC (the hosted backend, any PC of the
// account), so its restore trusts nothing in it: only catalogue tweak ids,
// catalogue network ids and catalogue service names with a start type of 2,
// 3 or 4 reach the commands that change Windows, and only the local-storage
// keys a backup is built from are written back. Everything else is dropped
// and reported with the failures. PCs are told apart by their hardware id,
// not by their name, which two PCs may share.
import { ajustePorId } from "./catalogos/ajustes";
import { ajusteRedPorId } from "./catalogos/red";
import { servicioPorId } from "./catalogos/servicios";

export const CLAVES_LOCALES = [
  "preferencias",
  "juegos-manuales",
  "revision-ignorados",
  "fichas-recientes",
  "mi-dpi",
  "fps-duracion",
  "rastreo-partidas",
  "rastreo-bans",
] as const;
export const CLAVE_SUBIDO = "nube-subido";
// A stored preference larger than this is no preference of ours.
const TOPE_LOCAL = 256 * 1024;

export interface Vigilado {
  nombre: string;
  datos: unknown;
}

export interface Instantanea {
  version: 1;
  // The hardware id of the PC that built it ("" when the PC gave none).
  pcId: string;
  vigilados: Record<string, Vigilado>;
  superposicion: unknown;
  locales: Record<string, string>;
}

export interface Fila {
  datos: unknown;
  pc: string | null;
  actualizado: string;
}

export interface Pc {
  id: string; // hardware id; "" when unknown
  nombre: string;
}

// What the backup needs of the program and of the hosted backend.
export interface DependenciasNube {
  guardianEstado: () => Promise<unknown>;
  superposicionLeer: () => Promise<unknown>;
  superposicionGuardar: (config: unknown) => Promise<unknown>;
  pcId: () => Promise<unknown>;
  ajustesAplicar: (id: string, valor: string) => Promise<unknown>;
  redAplicar: (id: string, nombre: string, optimizado: boolean) => Promise<unknown>;
  serviciosAplicar: (cambios: unknown[], descripcion: string) => Promise<unknown>;
  energiaListar: () => Promise<unknown>;
  energiaActivar: (guid: string, nombre: string) => Promise<unknown>;
  energiaInstalar: (plan: unknown, activar: boolean) => Promise<unknown>;
  energiaAgregarMaximo: () => Promise<unknown>;
  // The program's own power plans by name (the power plan page's catalogue).
  planPropio: (nombre: string) => unknown | undefined;
  usuarioId: () => Promise<string | null>;
  leerFila: (usuarioId: string) => Promise<Fila | null>;
  subirFila: (fila: { usuario_id: string; datos: Instantanea; pc: string; actualizado: string }) => Promise<void>;
  almacen: Pick<Storage, "getItem" | "setItem">;
  ahora: () => Date;
  textoDeFallo: (e: unknown) => string;
}

const esObjeto = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

// The PC of `pc_id`: its hardware id (`id`, else `hardware`) and its name.
export function leerPc(v: unknown): Pc {
  const o = esObjeto(v) ? v : {};
  const id = typeof o.id === "string" ? o.id : typeof o.hardware === "string" ? o.hardware : "";
  return { id: id.trim(), nombre: typeof o.nombre === "string" ? o.nombre : "" };
}

// Whether a row was written from this PC: by hardware id when both sides
// have one; a row or a PC without one falls back to the name.
export function esEstaPc(fila: Fila, pc: Pc): boolean {
  const suyo = esObjeto(fila.datos) && typeof fila.datos.pcId === "string" ? fila.datos.pcId : "";
  if (suyo && pc.id) return suyo === pc.id;
  return (fila.pc ?? "") === pc.nombre;
}

export async function armarInstantanea(d: DependenciasNube, pc: Pc): Promise<Instantanea> {
  const [guardian, superposicion] = await Promise.all([
    d.guardianEstado(),
    d.superposicionLeer().then(
      (v) => v,
      () => null,
    ),
  ]);
  const vigilados: Record<string, Vigilado> = {};
  const lista = esObjeto(guardian) && esObjeto(guardian.vigilados) ? guardian.vigilados : {};
  for (const [clave, v] of Object.entries(lista)) {
    if (!esObjeto(v)) continue;
    vigilados[clave] = { nombre: typeof v.nombre === "string" ? v.nombre : clave, datos: v.datos ?? null };
  }
  const locales: Record<string, string> = {};
  for (const k of CLAVES_LOCALES) {
    const v = d.almacen.getItem(k);
    if (v !== null) locales[k] = v;
  }
  return { version: 1, pcId: pc.id, vigilados, superposicion, locales };
}

// Uploads the snapshot (or a fresh one). Fails with a Spanish text.
export async function subir(d: DependenciasNube, instantanea?: Instantanea): Promise<void> {
  const pc = leerPc(await d.pcId());
  const usuario = await d.usuarioId();
  if (!usuario) throw new Error("Iniciá sesión para guardar en la nube.");
  const datos = instantanea ?? (await armarInstantanea(d, pc));
  await d.subirFila({ usuario_id: usuario, datos, pc: pc.nombre, actualizado: d.ahora().toISOString() });
  d.almacen.setItem(CLAVE_SUBIDO, JSON.stringify(datos));
}

// The automatic backup: uploads only what changed, and never overwrites the
// backup of another PC before this one has uploaded once. Answers whether it
// uploaded; failures are the caller's to keep quiet.
export async function respaldoAutomatico(d: DependenciasNube): Promise<boolean> {
  const pc = leerPc(await d.pcId());
  const instantanea = await armarInstantanea(d, pc);
  const subido = d.almacen.getItem(CLAVE_SUBIDO);
  if (subido === JSON.stringify(instantanea)) return false;
  if (subido === null) {
    const usuario = await d.usuarioId();
    if (!usuario) return false;
    const fila = await d.leerFila(usuario);
    if (fila && !esEstaPc(fila, pc)) return false;
    if (Object.keys(instantanea.vigilados).length === 0) return false;
  }
  await subir(d, instantanea);
  return true;
}

// One step of a restore.
export interface Accion {
  nombre: string;
  correr: () => Promise<string[]>; // answers extra failures (services)
}

export interface PlanRecuperacion {
  acciones: Accion[];
  locales: [string, string][];
  descartados: string[]; // "what: why", reported with the failures
}

const GUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

function valorComoTexto(v: unknown): string | null {
  if (typeof v === "string") return v.length <= 200 ? v : null;
  if (typeof v === "number" && Number.isFinite(v)) return String(v);
  return null;
}

interface Planes {
  planes: { guid: string; nombre: string }[];
}

function leerPlanes(v: unknown): Planes {
  const o = esObjeto(v) ? v : {};
  const planes = Array.isArray(o.planes) ? o.planes : [];
  return {
    planes: planes.filter(esObjeto).map((p) => ({ guid: String(p.guid ?? "").toLowerCase(), nombre: String(p.nombre ?? "") })),
  };
}

const MAXIMO = "Máximo rendimiento";

// Turns a backup into the restore's steps, dropping what this program would
// not have written itself.
export function planDeRecuperacion(datos: unknown, d: DependenciasNube): PlanRecuperacion {
  const acciones: Accion[] = [];
  const descartados: string[] = [];
  const servicios: { nombre: string; start: number; delayed: boolean }[] = [];
  const o = esObjeto(datos) ? datos : {};
  const vigilados = esObjeto(o.vigilados) ? o.vigilados : {};
  const descartar = (que: string, por: string) => descartados.push(`${que.slice(0, 80)}: ${por}`);

  for (const [clave, v] of Object.entries(vigilados)) {
    const entrada = esObjeto(v) ? v : {};
    const datosEntrada = esObjeto(entrada.datos) ? entrada.datos : {};
    const dos = clave.indexOf(":");
    const tipo = dos < 0 ? clave : clave.slice(0, dos);
    const id = dos < 0 ? "" : clave.slice(dos + 1);
    if (tipo === "ajuste") {
      const ajuste = ajustePorId(id);
      if (!ajuste) {
        descartar(clave, "no es un ajuste de la app");
        continue;
      }
      if (!("valor" in datosEntrada) || datosEntrada.valor === null || datosEntrada.valor === undefined) continue;
      const valor = id === "mpo" ? "0" : id === "legacy" ? "1" : valorComoTexto(datosEntrada.valor);
      if (valor === null) {
        descartar(ajuste.nombre, "el valor guardado no es válido");
        continue;
      }
      acciones.push({ nombre: ajuste.nombre, correr: async () => (await d.ajustesAplicar(id, valor), []) });
    } else if (tipo === "red") {
      const red = ajusteRedPorId(id);
      if (!red) {
        descartar(clave, "no es un ajuste de Internet de la app");
        continue;
      }
      acciones.push({ nombre: red.nombre, correr: async () => (await d.redAplicar(red.id, red.nombre, true), []) });
    } else if (tipo === "servicio") {
      if (id === "SysMain" || id === "WSearch") {
        const ajuste = ajustePorId(id === "SysMain" ? "sysmain" : "indexing")!;
        acciones.push({ nombre: ajuste.nombre, correr: async () => (await d.ajustesAplicar(ajuste.id, "0"), []) });
        continue;
      }
      const servicio = servicioPorId(id);
      if (!servicio) {
        descartar(clave, "no es un servicio de la app");
        continue;
      }
      const start = datosEntrada.start;
      if (start !== 2 && start !== 3 && start !== 4) {
        descartar(servicio.nombre, "el tipo de inicio guardado no es válido");
        continue;
      }
      const delayed = datosEntrada.delayed ?? false;
      if (typeof delayed !== "boolean") {
        descartar(servicio.nombre, "el inicio demorado guardado no es válido");
        continue;
      }
      servicios.push({ nombre: servicio.id, start, delayed: start === 2 && delayed });
    } else if (tipo === "energia" && id === "") {
      const guid = typeof datosEntrada.guid === "string" ? datosEntrada.guid.toLowerCase() : "";
      if (!GUID.test(guid)) {
        descartar("Plan de energía", "el plan guardado no es válido");
        continue;
      }
      const guardado = typeof entrada.nombre === "string" ? entrada.nombre : "";
      const nombre = (guardado.startsWith("Plan de energía ") ? guardado.slice("Plan de energía ".length) : guardado).slice(0, 200);
      acciones.push({
        nombre: "Plan de energía",
        correr: async () => {
          const { planes } = leerPlanes(await d.energiaListar());
          if (planes.some((p) => p.guid === guid)) {
            await d.energiaActivar(guid, nombre);
            return [];
          }
          const propio = d.planPropio(nombre);
          if (propio !== undefined) {
            await d.energiaInstalar(propio, true);
            return [];
          }
          if (nombre === MAXIMO) {
            const r = await d.energiaAgregarMaximo();
            const nuevo = esObjeto(r) && typeof r.guid === "string" ? r.guid : guid;
            await d.energiaActivar(nuevo, nombre);
            return [];
          }
          throw new Error("Ese plan no existe en esta PC.");
        },
      });
    } else {
      descartar(clave, "no es algo que la app vigile");
    }
  }

  if (servicios.length > 0) {
    acciones.push({
      nombre: `${servicios.length} servicios`,
      correr: async () => {
        const r = await d.serviciosAplicar(servicios, `Recuperaste ${servicios.length} servicios desde la nube`);
        const errores = esObjeto(r) && Array.isArray(r.errores) ? r.errores : [];
        return errores.map((e) => String(e));
      },
    });
  }
  if (esObjeto(o.superposicion)) {
    const config = o.superposicion;
    acciones.push({ nombre: "Superposición", correr: async () => (await d.superposicionGuardar(config), []) });
  }

  const locales: [string, string][] = [];
  const guardados = esObjeto(o.locales) ? o.locales : {};
  for (const [k, v] of Object.entries(guardados)) {
    if (!(CLAVES_LOCALES as readonly string[]).includes(k)) {
      descartar(`Preferencia «${k}»`, "no es una preferencia de la app");
    } else if (typeof v !== "string" || v.length > TOPE_LOCAL) {
      descartar(`Preferencia «${k}»`, "el valor guardado no es válido");
    } else {
      locales.push([k, v]);
    }
  }
  return { acciones, locales, descartados };
}

// Restores a backup: runs its steps in order (progress i of n), writes the
// allowed preferences back, uploads a fresh snapshot (a failure there is
// ignored) and answers every failure, dropped entries included.
export async function recuperar(d: DependenciasNube, datos: unknown, progreso: (i: number, n: number) => void = () => {}): Promise<string[]> {
  const plan = planDeRecuperacion(datos, d);
  const fallos = [...plan.descartados];
  const n = plan.acciones.length;
  for (let i = 0; i < n; i++) {
    const a = plan.acciones[i];
    progreso(i + 1, n);
    try {
      fallos.push(...(await a.correr()));
    } catch (e) {
      fallos.push(`${a.nombre}: ${d.textoDeFallo(e)}`);
    }
  }
  for (const [k, v] of plan.locales) d.almacen.setItem(k, v);
  try {
    await subir(d);
  } catch {
    /* the restore stands; the next automatic backup tries again */
  }
  return fallos;
}

// The number of watched entries in a row.
export function cantidadVigilados(fila: Fila | null): number {
  return fila && esObjeto(fila.datos) && esObjeto(fila.datos.vigilados) ? Object.keys(fila.datos.vigilados).length : 0;
}
