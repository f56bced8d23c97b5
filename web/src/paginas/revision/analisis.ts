// The PC review's rules: the facts the backend collects (`revision_datos`)
// become problems with a severity, what is already right, and a mark out
// of 100. Pure: the review page, the background review and the first-steps
// plan share it.
export type Gravedad = "alta" | "media" | "baja";

export type Arreglo = { tipo: "hz"; dispositivo: string; hz: number; monitor: string } | { tipo: "paginacion" } | { tipo: "modo_juego" };

export interface Problema {
  id: string;
  gravedad: Gravedad;
  titulo: string;
  texto: string;
  pasos?: string[];
  arreglo?: Arreglo;
  ir?: { seccion: string; texto: string };
}

export interface Correcto {
  id: string;
  titulo: string;
  texto: string;
}

export interface Analisis {
  problemas: Problema[];
  correctos: Correcto[];
  nota: number;
}

interface Placa {
  nombre: string;
  ancho?: number;
  anchoMax?: number;
  driverFecha?: string;
}
interface Pantalla {
  dispositivo: string;
  monitor?: string;
  hz: number;
  hzMax: number;
  placa?: string;
}
interface Modulo {
  parte?: string;
  velocidad?: number;
  configurada?: number;
  tipo?: number;
  ranura?: string;
  gb?: number;
}

const esObjeto = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const lista = (v: unknown): Record<string, unknown>[] => (Array.isArray(v) ? v.filter(esObjeto) : []);
const num = (v: unknown): number | undefined => (typeof v === "number" && Number.isFinite(v) ? v : undefined);
const txt = (v: unknown): string | undefined => (typeof v === "string" ? v : undefined);

const DEDICADA = /nvidia|radeon\s*(rx|pro)\b|\barc\s*\(tm\)\s*[ab]\d{3}|\barc\s+[ab]\d{3}/i;
const BASICA = /microsoft basic (display|render)|adaptador de (pantalla|representación) básico/i;
const ECONOMIZADOR = "a1841308-3541-4fab-bc81-f71556f20b4a";

const PESO: Record<Gravedad, number> = { alta: 20, media: 10, baja: 5 };
const ORDEN: Record<Gravedad, number> = { alta: 0, media: 1, baja: 2 };

export function nota(problemas: readonly Problema[]): number {
  return Math.max(0, 100 - problemas.reduce((s, p) => s + PESO[p.gravedad], 0));
}

export function etiquetaNota(n: number): { texto: string; color: "verde" | "dorado" | "rojo" } {
  if (n >= 90) return { texto: "Excelente", color: "verde" };
  if (n >= 70) return { texto: "Bien", color: "dorado" };
  if (n >= 50) return { texto: "Mejorable", color: "rojo" };
  return { texto: "Necesita atención", color: "rojo" };
}

export const CHIP_GRAVEDAD: Record<Gravedad, string> = { alta: "Importante", media: "Recomendado", baja: "Menor" };

// Two-digit speed codes: 21 → 2133, 26 → 2666, 29 → 2933, else × 100.
const dosCifras = (d: string) => ({ "21": 2133, "26": 2666, "29": 2933 })[d] ?? Number(d) * 100;

const PATRONES: [RegExp, (d: string) => number][] = [
  [/^(?:KF|HX)[345](\d{2})[A-Z]/, dosCifras],
  [/^(?:KF|HX)(\d{4})C/, Number],
  [/^F[345]-(\d{4})/, Number],
  [/^CM\w*?M\d[A-Z](\d{4})C\d/, Number],
  [/^AX[45]U(\d{4})/, Number],
  [/^(?:BL|CP)\w*?G(\d{2})C\d/, dosCifras],
  [/^P[A-Z]{2}\w*?G(\d{3})C\d/, (d) => Number(d) * 10],
  [/(\d{4})(?:HC|CL|C|J)\d{2}/, Number],
];

// The rated speed a memory part number names, or null.
export function velocidadDeParte(parte: string): number | null {
  const p = parte.toUpperCase().replace(/\s+/g, "");
  for (const [re, f] of PATRONES) {
    const m = re.exec(p);
    if (!m) continue;
    const v = f(m[1]);
    if (v >= 2133 && v <= 10000) return v;
  }
  return null;
}

// The channel letter of a slot label: after "CHANNEL" (optionally "-"), or
// after "DIMM" (optionally "_", " " or "-"), and before a digit.
export function canalDeRanura(ranura: string): string | null {
  const m = /CHANNEL-?([A-Z])(?![A-Z])/i.exec(ranura);
  if (m) return m[1].toUpperCase();
  const d = /DIMM[_ -]?([A-Z])(?=\d)/i.exec(ranura);
  return d ? d[1].toUpperCase() : null;
}

export function veces(n: number): string {
  if (n >= 200) return "más de 200 veces";
  return n === 1 ? "1 vez" : `${n} veces`;
}

const TIRONEROS: [RegExp, string][] = [
  [/^armourycrate/i, "Armoury Crate"],
  [/^lightingservice$/i, "Aura de ASUS"],
  [/^icue$/i, "iCUE"],
  [/^nzxt cam$/i, "NZXT CAM"],
  [/^signalrgb$/i, "SignalRGB"],
  [/^wallpaper(32|64)$/i, "Wallpaper Engine"],
  [/^nvidia overlay$/i, "la superposición de NVIDIA"],
];

function appDelDriver(nombre: string): string {
  if (/nvidia/i.test(nombre)) return "NVIDIA App";
  if (/radeon|amd/i.test(nombre)) return "AMD Software: Adrenalin";
  return "Intel Graphics Software";
}

export function analizar(datos: unknown, ahora: number = Date.now()): Analisis {
  const d = esObjeto(datos) ? datos : {};
  const problemas: Problema[] = [];
  const correctos: Correcto[] = [];
  const escritorio = d.bateria !== true;
  const placas: Placa[] = lista(d.placas).map((p) => ({ nombre: txt(p.nombre) ?? "", ancho: num(p.ancho), anchoMax: num(p.anchoMax), driverFecha: txt(p.driverFecha) }));
  const pantallas: Pantalla[] = lista(d.pantallas).map((p) => ({ dispositivo: txt(p.dispositivo) ?? "", monitor: txt(p.monitor), hz: num(p.hz) ?? 0, hzMax: num(p.hzMax) ?? 0, placa: txt(p.placa) }));
  const memoria: Modulo[] = lista(d.memoria).map((m) => ({ parte: txt(m.parte), velocidad: num(m.velocidad), configurada: num(m.configurada), tipo: num(m.tipo), ranura: txt(m.ranura), gb: num(m.gb) }));
  const dedicada = (n: string) => DEDICADA.test(n);
  const basica = (n: string) => BASICA.test(n);

  // 1. No driver at all.
  if (placas.length > 0 && placas.every((p) => basica(p.nombre))) {
    problemas.push({ id: "sin-driver", gravedad: "alta", titulo: "La placa de video no tiene driver", texto: "Windows usa un driver básico: los juegos van a andar muy lentos. Instalá el driver del fabricante de tu placa." });
  }

  // 2. Refresh rate of each screen.
  for (const p of pantallas) {
    const digitos = p.dispositivo.replace(/\D/g, "");
    const nombre = p.monitor || (pantallas.length > 1 ? "Pantalla " + digitos : "Tu monitor");
    if (p.hzMax - p.hz > 1) {
      problemas.push({
        id: "hz-" + p.dispositivo,
        gravedad: "alta",
        titulo: `${nombre} está a ${p.hz} Hz y puede ir a ${p.hzMax} Hz`,
        texto: "Windows no usa la frecuencia más alta del monitor: ves menos cuadros de los que la placa dibuja.",
        arreglo: { tipo: "hz", dispositivo: p.dispositivo, hz: p.hzMax, monitor: nombre },
      });
    } else {
      correctos.push({ id: "hz-" + p.dispositivo, titulo: `${nombre} a ${p.hz} Hz`, texto: "Usa la frecuencia más alta que tiene." });
    }
  }

  // 3. Screens plugged into the motherboard.
  if (escritorio && placas.some((p) => dedicada(p.nombre)) && !placas.some((p) => basica(p.nombre))) {
    const enMadre = pantallas.filter((p) => p.placa !== undefined && !dedicada(p.placa) && !basica(p.placa));
    if (enMadre.length > 0) {
      problemas.push({
        id: "monitor-madre",
        gravedad: "alta",
        titulo: enMadre.length === pantallas.length ? "El monitor está enchufado a la placa madre" : "Un monitor está enchufado a la placa madre",
        texto: "Así los juegos se dibujan con el video integrado del procesador, no con tu placa de video.",
        pasos: ["Enchufá el cable del monitor en las salidas de la placa de video (las de abajo, horizontales)."],
      });
    } else if (pantallas.length > 0) {
      correctos.push({ id: "monitor-madre", titulo: "Monitor en la placa de video", texto: "Los juegos se dibujan con tu placa de video." });
    }
  }

  // 4. Memory speed and channels.
  const configurados = memoria.filter((m) => (m.configurada ?? 0) > 0);
  if (configurados.length > 0) {
    const u = Math.min(...configurados.map((m) => m.configurada!));
    const nominal = memoria.map((m) => {
      const deParte = m.parte ? velocidadDeParte(m.parte) : null;
      return deParte !== null && deParte > (m.velocidad ?? 0) ? deParte : m.velocidad;
    });
    const m = nominal.every((v) => v !== undefined && v > 0) ? Math.min(...(nominal as number[])) : null;
    const ddr5 = memoria.some((x) => x.tipo === 34);
    const maxVelocidad = Math.max(0, ...memoria.map((x) => x.velocidad ?? 0));
    const overclock = u > 1.03 * maxVelocidad;
    if (m !== null) {
      const debajo = u < 0.97 * m;
      if (escritorio && debajo && !overclock) {
        problemas.push({
          id: "xmp",
          gravedad: "alta",
          titulo: `La RAM anda a ${u} MT/s, pero es de ${m} MT/s`,
          texto: ddr5 ? "Activá el perfil XMP o EXPO en la BIOS para que la memoria vaya a su velocidad." : "Activá el perfil XMP, DOCP o EXPO en la BIOS para que la memoria vaya a su velocidad.",
          pasos: ["Entrá a la BIOS al prender la PC (Supr o F2).", "Buscá XMP, DOCP o EXPO y activá el perfil 1.", "Guardá y reiniciá."],
        });
      } else if (debajo) {
        correctos.push({ id: "xmp", titulo: `RAM a ${u} MT/s`, texto: `El perfil está activo y configurado por debajo de ${m} MT/s.` });
      } else {
        correctos.push({ id: "xmp", titulo: `RAM a ${u} MT/s`, texto: "Funciona a la velocidad para la que está hecha (XMP/EXPO activo)." });
      }
    }
  }
  if (memoria.length === 1) {
    const x = memoria[0];
    problemas.push({
      id: "un-canal",
      gravedad: "media",
      titulo: "Tenés un solo módulo de RAM",
      texto: "Con un módulo la memoria trabaja en un solo canal: la mitad del ancho de banda.",
      pasos: [`Sumá otro módulo igual al que tenés (${x.gb ?? "?"} GB, ${x.velocidad ?? "?"} MT/s, ${x.parte ?? "sin número de parte"}).`],
    });
  } else if (memoria.length === 2) {
    const [a, b] = memoria.map((x) => (x.ranura ? canalDeRanura(x.ranura) : null));
    if (escritorio && a !== null && a === b) {
      problemas.push({
        id: "mismo-canal",
        gravedad: "alta",
        titulo: "Los dos módulos de RAM están en el mismo canal",
        texto: "Así trabajan en un solo canal. Movelos a las ranuras que indica el manual de la placa madre (casi siempre la 2 y la 4).",
      });
    } else if (a !== null && b !== null && a !== b) {
      correctos.push({ id: "mismo-canal", titulo: "RAM en doble canal", texto: "Los módulos están en canales distintos." });
    }
  }

  // 6. PCIe link width.
  if (escritorio) {
    for (const p of placas.filter((x) => dedicada(x.nombre) && x.ancho !== undefined && x.anchoMax !== undefined)) {
      if (p.ancho! < p.anchoMax!) {
        problemas.push({ id: "pcie-" + p.nombre, gravedad: "media", titulo: `La placa de video trabaja a x${p.ancho} y puede x${p.anchoMax}`, texto: "Revisá que esté en la ranura PCIe de arriba y bien encajada." });
      } else {
        correctos.push({ id: "pcie-" + p.nombre, titulo: `Placa de video a x${p.ancho}`, texto: "Usa todo el ancho de su ranura." });
      }
    }
  }

  // 7. Driver age.
  for (const p of placas.filter((x) => dedicada(x.nombre) && x.driverFecha)) {
    const t = Date.parse(p.driverFecha!);
    if (!Number.isFinite(t)) continue;
    const meses = (ahora - t) / 86_400_000 / 30.4;
    if (meses > 12) {
      const anios = Math.floor(meses / 12);
      problemas.push({
        id: "driver-" + p.nombre,
        gravedad: "media",
        titulo: "El driver de video tiene " + (anios > 1 ? `${anios} años` : "más de un año"),
        texto: "Los drivers nuevos traen mejoras de rendimiento para los juegos recientes.",
        pasos: [`Actualizalo desde ${appDelDriver(p.nombre)}.`],
      });
    } else {
      const r = Math.round(meses);
      correctos.push({ id: "driver-" + p.nombre, titulo: "Driver de video al día", texto: meses < 1 ? "Del último mes." : `De hace ${r} ${r === 1 ? "mes" : "meses"}.` });
    }
  }

  // 8. System drive.
  const disco = esObjeto(d.disco) ? d.disco : {};
  const medio = txt(disco.medio);
  if (medio === "HDD") {
    problemas.push({ id: "hdd", gravedad: "alta", titulo: "Windows está instalado en un disco rígido (HDD)", texto: "Un SSD hace que Windows y los juegos abran mucho más rápido y sin tirones." });
  } else if (medio === "SSD" || medio === "NVMe") {
    correctos.push({ id: "hdd", titulo: "Windows en " + (medio === "NVMe" ? "SSD NVMe" : "SSD"), texto: "El sistema está en un disco rápido." });
  }
  const total = num(disco.total);
  const libre = num(disco.libre);
  if (total !== undefined && libre !== undefined && total > 0) {
    const gb = Math.round(libre / 1024 ** 3);
    const letra = txt(disco.letra) ?? "C:";
    if (libre < 0.1 * total || gb < 15) {
      problemas.push({ id: "disco-lleno", gravedad: "media", titulo: `El disco ${letra} está casi lleno (${gb} GB libres)`, texto: "Con poco espacio Windows no puede usar bien el archivo de paginación ni actualizarse.", ir: { seccion: "herramientas", texto: "Liberar espacio" } });
    } else {
      correctos.push({ id: "disco-lleno", titulo: `Espacio libre en ${letra}`, texto: `${gb} GB libres.` });
    }
  }

  // 9. Power plan.
  const plan = txt(d.plan);
  if (escritorio && plan) {
    if (plan.toLowerCase() === ECONOMIZADOR) {
      problemas.push({ id: "plan", gravedad: "media", titulo: "La PC está en el plan Economizador de energía", texto: "El procesador baja la velocidad para ahorrar energía.", ir: { seccion: "energia", texto: "Cambiar plan" } });
    } else {
      correctos.push({ id: "plan", titulo: "Plan de energía", texto: "No está en el plan Economizador." });
    }
  }

  // 10. Game mode.
  if (d.modoJuego === 0) {
    problemas.push({ id: "modo-juego", gravedad: "baja", titulo: "El Modo de juego de Windows está apagado", texto: "Con el Modo de juego, Windows deja los recursos para el juego.", arreglo: { tipo: "modo_juego" } });
  } else if (d.modoJuego !== undefined) {
    correctos.push({ id: "modo-juego", titulo: "Modo de juego activado", texto: "Windows le da prioridad al juego." });
  }

  // 11. Paging file.
  if (d.paginacion === false) {
    const ram = num(d.ramGb) ?? 0;
    problemas.push({ id: "paginacion", gravedad: ram <= 16 ? "alta" : "media", titulo: "El archivo de paginación está apagado", texto: "Sin él, los juegos se pueden cerrar cuando se llena la RAM.", arreglo: { tipo: "paginacion" } });
  } else if (d.paginacion === true) {
    correctos.push({ id: "paginacion", titulo: "Archivo de paginación activado", texto: "Windows lo administra solo." });
  }

  // 12. Battery.
  if (d.enBateria === true) {
    problemas.push({ id: "bateria", gravedad: "media", titulo: "La notebook está desenchufada", texto: "Con batería, el procesador y la placa de video rinden menos. Enchufala para jugar." });
  } else if (!escritorio) {
    correctos.push({ id: "bateria", titulo: "Notebook enchufada", texto: "Rinde a pleno." });
  }

  // 13. Games on a hard disk.
  const discos = lista(d.discosJuegos).map((x) => ({ letra: txt(x.letra) ?? "", medio: txt(x.medio) }));
  const medioDe = (letra: string) => discos.find((x) => x.letra.toUpperCase() === letra.toUpperCase())?.medio;
  const juegos = lista(d.juegos).map((j) => ({ nombre: txt(j.nombre) ?? "", letra: txt(j.letra) ?? "" }));
  const enHdd = juegos.filter((j) => medioDe(j.letra) === "HDD");
  if (enHdd.length > 0) {
    const nombres = enHdd.slice(0, 4).map((j) => j.nombre).join(", ") + (enHdd.length > 4 ? ` y ${enHdd.length - 4} más` : "");
    problemas.push({
      id: "juegos-hdd",
      gravedad: "media",
      titulo: enHdd.length === 1 ? `${enHdd[0].nombre} está en un disco rígido` : `${enHdd.length} juegos están en un disco rígido`,
      texto: `En un disco rígido las partidas cargan lento y dan tirones: ${nombres}.`,
    });
  } else if (juegos.some((j) => medioDe(j.letra) !== undefined)) {
    correctos.push({ id: "juegos-hdd", titulo: "Juegos en SSD", texto: "Tus juegos están en discos rápidos." });
  }

  // 14. Programs known to cause stutter.
  const procesos = (Array.isArray(d.procesos) ? d.procesos : []).filter((p): p is string => typeof p === "string");
  const abiertos = TIRONEROS.filter(([re]) => procesos.some((p) => re.test(p))).map(([, n]) => n);
  if (abiertos.length > 0) {
    problemas.push({
      id: "tironeros",
      gravedad: abiertos.length >= 2 ? "media" : "baja",
      titulo: abiertos.length === 1 ? `Tenés abierto ${abiertos[0]}, que suele dar tirones` : `Tenés abiertos ${abiertos.length} programas que suelen dar tirones`,
      texto: "Estos programas consultan sensores o dibujan encima de todo y le sacan tiempo al juego.",
      pasos: abiertos.map((n) => `Cerrá ${n} antes de jugar, o sacalo del inicio de Windows.`),
      ir: { seccion: "inicioWindows", texto: "Ver qué arranca con Windows" },
    });
  }

  // 15. Windows events over two weeks.
  const ev = esObjeto(d.eventos) ? d.eventos : {};
  const hardware = num(ev.hardware) ?? 0;
  const video = num(ev.video) ?? 0;
  const apagones = num(ev.apagones) ?? 0;
  const limitado = num(ev.limitado) ?? 0;
  const FPS = { seccion: "fps", texto: "Medir FPS y temperaturas" };
  if (hardware > 0) problemas.push({ id: "whea", gravedad: "alta", titulo: `Windows registró errores de hardware (${veces(hardware)} en 2 semanas)`, texto: "Suelen venir de un overclock inestable, la RAM o la fuente." });
  if (video > 0) problemas.push({ id: "tdr", gravedad: video > 2 ? "alta" : "media", titulo: `El driver de video se colgó ${veces(video)} en 2 semanas`, texto: "Reinstalá el driver de video y revisá las temperaturas." });
  if (apagones > 1) problemas.push({ id: "apagones", gravedad: "media", titulo: `La PC se apagó de golpe ${veces(apagones)} en 2 semanas`, texto: "Puede ser la temperatura o la fuente.", ir: FPS });
  if (limitado >= 5)
    problemas.push({
      id: "limitado",
      gravedad: "media",
      titulo: `El procesador se frenó ${veces(limitado)} en 2 semanas`,
      texto: "El procesador bajó su velocidad por temperatura o energía.",
      pasos: escritorio ? ["Revisá el cooler del procesador y la pasta térmica."] : ["Jugá con la notebook enchufada y sobre una superficie dura."],
      ir: FPS,
    });
  if (hardware === 0 && video === 0 && apagones <= 1 && limitado < 5) correctos.push({ id: "eventos", titulo: "Sin errores en las últimas 2 semanas", texto: "Windows no registró fallas." });

  // Sorted by severity, stable within one.
  const ordenados = problemas.map((p, i) => [p, i] as const).sort((a, b) => ORDEN[a[0].gravedad] - ORDEN[b[0].gravedad] || a[1] - b[1]).map(([p]) => p);
  return { problemas: ordenados, correctos, nota: nota(ordenados) };
}
