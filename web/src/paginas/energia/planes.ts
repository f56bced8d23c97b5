// The program's own power plans, sent whole to the backend, and the Windows
// plans the page knows by GUID or by name.
export interface AjustePlan {
  sub: string;
  ajuste: string;
  ac: number;
  dc: number;
  texto: string;
  ayuda: string;
}

export interface PlanPropio {
  guid: string;
  nombre: string;
  corto: string;
  descripcion: string;
  base: string;
  para: "escritorio" | "todos" | "notebook";
  ajustes: AjustePlan[];
}

export const EQUILIBRADO = "381b4222-f694-41f0-9685-ff5bb260df2e";
export const MAXIMO = "e9a42b02-d5df-448d-aa00-03f14749eb61";
export const COPIA_MAXIMO = "1a7e3c5b-9d2f-4e6a-8b0c-2d4f6a8c0e1b";
const USB_SUB = "2a737441-1930-4402-8d77-b2bebba308a3";
const USB_AJUSTE = "48e6b7a6-50f5-4782-a5d4-53bb8f07e226";

type Clase = "minimo" | "maximo" | "turbo" | "preferencia" | "nucleos" | "enfriamiento" | "usb" | "pcie" | "disco" | "suspension" | "pantalla";

const AYUDA: Record<Clase, string> = {
  minimo: "La velocidad más baja a la que puede bajar el procesador. Más alto: responde al instante, pero gasta más en reposo.",
  maximo: "El tope de velocidad del procesador. Por debajo de 100 corre más fresco y silencioso, a costa de rendimiento.",
  turbo: "Cuándo el procesador usa su velocidad turbo. Agresivo sube enseguida; apagado lo deja en su velocidad base.",
  preferencia: "Le dice al procesador si priorizar rendimiento (0) o ahorro de energía (100).",
  nucleos: "Cuántos núcleos quedan despiertos. Con todos despiertos no hay demora al despertarlos en medio de una partida.",
  enfriamiento: "Si Windows enfría bajando la velocidad del procesador (pasivo) o subiendo los ventiladores primero (activo).",
  usb: "Windows puede apagar puertos USB sin uso para ahorrar. Apagado evita cortes del mouse, el teclado o los auriculares.",
  pcie: "Ahorro de energía del bus PCI Express (placa de video, discos NVMe). Apagado evita demoras al despertar los dispositivos.",
  disco: "Tiempo sin uso hasta que se apaga el disco. 0 = nunca.",
  suspension: "Tiempo sin uso hasta que la PC se suspende. 0 = nunca.",
  pantalla: "Tiempo sin uso hasta que se apaga la pantalla.",
};

const DONDE: Record<Clase, [string, string]> = {
  minimo: ["SUB_PROCESSOR", "PROCTHROTTLEMIN"],
  maximo: ["SUB_PROCESSOR", "PROCTHROTTLEMAX"],
  turbo: ["SUB_PROCESSOR", "PERFBOOSTMODE"],
  preferencia: ["SUB_PROCESSOR", "PERFEPP"],
  nucleos: ["SUB_PROCESSOR", "CPMINCORES"],
  enfriamiento: ["SUB_PROCESSOR", "SYSCOOLPOL"],
  usb: [USB_SUB, USB_AJUSTE],
  pcie: ["SUB_PCIEXPRESS", "ASPM"],
  disco: ["SUB_DISK", "DISKIDLE"],
  suspension: ["SUB_SLEEP", "STANDBYIDLE"],
  pantalla: ["SUB_VIDEO", "VIDEOIDLE"],
};

const minutos = (s: number) => (s === 0 ? "nunca" : s % 3600 === 0 ? `${s / 3600} h` : `${Math.round(s / 60)} min`);
const turbo = (v: number) => (v === 0 ? "apagado" : v === 2 ? "agresivo" : v === 3 ? "eficiente agresivo" : String(v));
const aspm = (v: number) => (v === 0 ? "apagado" : v === 1 ? "ahorro moderado" : "ahorro máximo");

function etiqueta(c: Clase, ac: number, dc: number): string {
  const dos = (f: (v: number) => string) => (ac === dc ? f(ac) : `${f(ac)} enchufada, ${f(dc)} con batería`);
  switch (c) {
    case "minimo":
      return ac === 100 && dc === 100 ? "Procesador siempre al 100%" : `El procesador baja hasta el ${dos((v) => v + "%")} en reposo`;
    case "maximo":
      return ac === 100 && dc === 100 ? "Sin tope de velocidad del procesador" : `Velocidad máxima del procesador: ${dos((v) => v + "%")}`;
    case "turbo":
      return `Turbo ${dos(turbo)}`;
    case "preferencia":
      return ac === 0 && dc === 0 ? "Todo al rendimiento, nada al ahorro" : `Preferencia de energía: ${dos(String)} (0 rinde, 100 ahorra)`;
    case "nucleos":
      return ac === 100 && dc === 100 ? "Todos los núcleos despiertos" : `Núcleos despiertos como mínimo: ${dos((v) => v + "%")}`;
    case "enfriamiento":
      return ac === 1 ? "Enfriamiento activo: ventiladores primero" : "Enfriamiento pasivo: baja la velocidad antes que subir los ventiladores";
    case "usb":
      return ac === 0 && dc === 0 ? "USB siempre prendido" : "USB siempre prendido enchufada; ahorra con batería";
    case "pcie":
      return `Ahorro de PCI Express: ${dos(aspm)}`;
    case "disco":
      return ac === 0 && dc === 0 ? "El disco nunca se apaga" : `El disco se apaga a los ${dos(minutos)}`;
    case "suspension":
      return ac === 0 && dc === 0 ? "La PC nunca se suspende sola" : `Se suspende a los ${dos(minutos)}`;
    case "pantalla":
      return `La pantalla se apaga a los ${dos(minutos)}`;
  }
}

const ORDEN: Clase[] = ["minimo", "maximo", "turbo", "preferencia", "nucleos", "enfriamiento", "usb", "pcie", "disco", "suspension", "pantalla"];

// Values per setting kind (AC, DC); a missing kind keeps the base plan's value.
function ajustes(valores: Partial<Record<Clase, [number, number]>>): AjustePlan[] {
  return ORDEN.filter((c) => valores[c]).map((c) => {
    const [ac, dc] = valores[c]!;
    return { sub: DONDE[c][0], ajuste: DONDE[c][1], ac, dc, texto: etiqueta(c, ac, dc), ayuda: AYUDA[c] };
  });
}

export const PLANES_PROPIOS: readonly PlanPropio[] = [
  {
    guid: "4f1c2e8a-7b3d-4c5e-9a1f-2b3c4d5e6f01",
    nombre: "Ombrevale Competitivo",
    corto: "Latencia mínima para jugar competitivo",
    descripcion: "El procesador no baja nunca la velocidad, todos los núcleos quedan despiertos y nada se suspende. Para PCs de escritorio que se usan para jugar.",
    base: MAXIMO,
    para: "escritorio",
    ajustes: ajustes({ minimo: [100, 100], maximo: [100, 100], turbo: [2, 2], preferencia: [0, 0], nucleos: [100, 100], enfriamiento: [1, 1], usb: [0, 0], pcie: [0, 0], disco: [0, 0], suspension: [0, 0], pantalla: [900, 900] }),
  },
  {
    guid: "4f1c2e8a-7b3d-4c5e-9a1f-2b3c4d5e6f02",
    nombre: "Ombrevale Gamer",
    corto: "Rendimiento para jugar, sin gastar de más en reposo",
    descripcion: "Sube rápido cuando jugás y baja cuando no hacés nada. Un buen punto medio para cualquier PC.",
    base: EQUILIBRADO,
    para: "todos",
    ajustes: ajustes({ minimo: [5, 5], maximo: [100, 100], turbo: [2, 3], preferencia: [10, 40], nucleos: [50, 10], usb: [0, 1], pcie: [0, 1], disco: [1200, 600], suspension: [3600, 900], pantalla: [600, 300] }),
  },
  {
    guid: "4f1c2e8a-7b3d-4c5e-9a1f-2b3c4d5e6f03",
    nombre: "Ombrevale Silencioso",
    corto: "Menos temperatura y menos ruido",
    descripcion: "Pone un tope a la velocidad del procesador y apaga el turbo: menos calor, ventiladores más tranquilos.",
    base: EQUILIBRADO,
    para: "todos",
    ajustes: ajustes({ minimo: [5, 5], maximo: [85, 70], turbo: [0, 0], preferencia: [60, 80], enfriamiento: [0, 0], pcie: [2, 2], suspension: [1800, 600], pantalla: [600, 300] }),
  },
  {
    guid: "4f1c2e8a-7b3d-4c5e-9a1f-2b3c4d5e6f04",
    nombre: "Ombrevale Notebook",
    corto: "Rinde enchufada, dura con batería",
    descripcion: "Enchufada rinde casi como el competitivo; con batería ahorra para que dure más.",
    base: EQUILIBRADO,
    para: "notebook",
    ajustes: ajustes({ minimo: [5, 5], maximo: [100, 99], turbo: [2, 3], preferencia: [10, 70], usb: [0, 1], pcie: [0, 2], suspension: [3600, 600], pantalla: [600, 180] }),
  },
];

export interface PlanWindows {
  guid: string;
  nombre: string;
  corto: string;
  patron: RegExp;
  lineas: [string, string, string];
}

export const PLANES_WINDOWS: readonly PlanWindows[] = [
  {
    guid: EQUILIBRADO,
    nombre: "Equilibrado",
    corto: "El de fábrica",
    patron: /^equilibrado$|^balanced$/i,
    lineas: ["Baja la velocidad cuando no hacés nada.", "Sube cuando hace falta, con una pequeña demora.", "Bien para el día a día."],
  },
  {
    guid: "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c",
    nombre: "Alto rendimiento",
    corto: "Más velocidad, más consumo",
    patron: /^alto rendimiento$|^high performance$/i,
    lineas: ["El procesador casi no baja la velocidad.", "Gasta más energía y calienta un poco más.", "En algunas notebooks no aparece."],
  },
  {
    guid: MAXIMO,
    nombre: "Máximo rendimiento",
    corto: "Escondido por Windows",
    patron: /máximo rendimiento|m.ximo rendimiento|ultimate performance/i,
    lineas: ["Saca todas las demoras de ahorro de energía.", "Pensado para estaciones de trabajo.", "Windows no lo muestra: lo agregamos por vos."],
  },
  {
    guid: "a1841308-3541-4fab-bc81-f71556f20b4a",
    nombre: "Economizador",
    corto: "Lo mínimo para ahorrar",
    patron: /^economizador$|^power saver$/i,
    lineas: ["Limita el procesador para gastar lo menos posible.", "Los juegos van a andar peor.", "Sirve para estirar la batería."],
  },
];

export interface PlanPc {
  guid: string;
  nombre: string;
  activo: boolean;
}

const igual = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

export function recomendado(bateria: boolean): PlanPropio {
  return PLANES_PROPIOS.find((p) => p.para === (bateria ? "notebook" : "escritorio"))!;
}

export function propioEnPc(p: PlanPropio, planes: readonly PlanPc[]): PlanPc | undefined {
  return planes.find((x) => igual(x.guid, p.guid));
}

export function windowsEnPc(w: PlanWindows, planes: readonly PlanPc[]): PlanPc | undefined {
  // The copy of the hidden plan that the program adds counts as that plan.
  const guids = w.guid === MAXIMO ? [MAXIMO, COPIA_MAXIMO] : [w.guid];
  return planes.find((x) => guids.some((g) => igual(x.guid, g))) ?? planes.find((x) => w.patron.test(x.nombre.trim()));
}

// Plans of the PC that are neither the program's own nor a known Windows plan.
export function otrosPlanes(planes: readonly PlanPc[]): PlanPc[] {
  const conocidos = new Set<PlanPc>();
  for (const p of PLANES_PROPIOS) {
    const x = propioEnPc(p, planes);
    if (x) conocidos.add(x);
  }
  for (const w of PLANES_WINDOWS) {
    const x = windowsEnPc(w, planes);
    if (x) conocidos.add(x);
  }
  return planes.filter((x) => !conocidos.has(x));
}
