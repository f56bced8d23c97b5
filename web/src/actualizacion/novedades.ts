// The changelog built into the interface and how it is shown: pending
// changes go first, as the next version or as this build's version.
export type TipoCambio = "nuevo" | "mejorado" | "arreglado";

export interface CambioVersion {
  texto: string;
  fecha: string;  // year-month-day
  seccion: string;  // a page id, or "app"
  tipo?: string;
}

export interface Version {
  version: string;
  fecha: string;
  cambios: CambioVersion[];
}

export interface Pendiente {
  texto: string;
  fecha: string;
}

export interface Entrada {
  version: string;
  fecha: string;
  proxima: boolean;
  cambios: CambioVersion[];
}

export const VERSION_INTERFAZ: string = __LUMO_VERSION__;
export const CLAVE_VISTAS = "novedades-vistas";

export const HISTORIAL: Version[] = [
  {
    version: "0.1.0",
    fecha: "2026-12-19",
    cambios: [
      { texto: "Menú, pestañas y buscador: toda la app en un menú a la izquierda y Ctrl+K para encontrar cualquier sección.", fecha: "2026-12-19", seccion: "app", tipo: "nuevo" },
      { texto: "Actualizaciones: la app busca sola las versiones nuevas y las instala encima, sin perder nada.", fecha: "2026-12-19", seccion: "app", tipo: "nuevo" },
      { texto: "Guía y novedades: dónde está cada cosa y qué cambió en cada versión.", fecha: "2026-12-19", seccion: "app", tipo: "nuevo" },
      { texto: "Configuración: abrir con Windows, qué hace la X, la sección de inicio y reducir animaciones.", fecha: "2026-12-19", seccion: "configuracion", tipo: "nuevo" },
    ],
  },
];

export const PENDIENTES: Pendiente[] = [];

export function tipoCambio(t: string | undefined): TipoCambio {
  return t === "nuevo" || t === "arreglado" ? t : "mejorado";
}

export const ETIQUETA_TIPO: Record<TipoCambio, string> = { nuevo: "Nuevo", mejorado: "Mejorado", arreglado: "Arreglado" };

export function entradas(historial: readonly Version[], pendientes: readonly Pendiente[], version: string): Entrada[] {
  const lista: Entrada[] = historial.map((v) => ({ version: v.version, fecha: v.fecha, proxima: false, cambios: v.cambios }));
  const conTexto = pendientes.filter((p) => p.texto.trim() !== "");
  if (conTexto.length > 0) {
    const proxima = historial[0]?.version === version;
    lista.unshift({
      version: proxima ? "Próxima" : version,
      fecha: conTexto[0]!.fecha,
      proxima,
      cambios: conTexto.map((p) => ({ texto: p.texto, fecha: p.fecha, seccion: "app" })),
    });
  }
  return lista;
}

export function versionMostrada(lista: readonly Entrada[]): string {
  return lista.find((e) => !e.proxima)?.version ?? "";
}

export function conPunto(mostrada: string, vistas: string | null): boolean {
  return mostrada !== "" && mostrada !== vistas;
}

export function cambiosDeSeccion(lista: readonly Entrada[], seccion: string): { etiqueta: string; cambio: CambioVersion }[] {
  return lista.flatMap((e) => e.cambios.filter((c) => c.seccion === seccion).map((cambio) => ({ etiqueta: e.proxima ? "Próxima" : `v${e.version}`, cambio })));
}
