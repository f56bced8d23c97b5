// The main window's reaction to a new session report, for the shell's whole
// life: it opens the viewer on the report and asks the backend for a desktop
// notice or for the window to come to the front.
import { useEffect, useState } from "react";
import { escuchar } from "../../confianza/puente";
import { leerPreferencias } from "../../preferencias";
import { comandos } from "../../servicios/comandos";
import { obj } from "../leer";
import { aviso, leerReporte, leerReportes, previoDe, type Reporte } from "./analisis";
import { VisorReportes } from "./visor";

interface Abierto {
  reportes: Reporte[];
  id: string;
}

// The list the viewer opens on: the stored reports, or the new one alone
// when they cannot be read; the new one first when the list lacks it.
export async function listaConNuevo(nuevo: Reporte, leer: () => Promise<unknown>): Promise<Reporte[]> {
  let reportes: Reporte[];
  try {
    reportes = leerReportes(await leer());
  } catch {
    reportes = [nuevo];
  }
  return reportes.some((r) => r.id === nuevo.id) ? reportes : [nuevo, ...reportes];
}

export async function alLlegarReporte(nuevo: Reporte, abrir: (a: Abierto) => void): Promise<void> {
  const reportes = await listaConNuevo(nuevo, () => comandos.competitivoReportes());
  abrir({ reportes, id: nuevo.id });
  const { titulo, texto } = aviso(nuevo, previoDe(reportes, nuevo));
  try {
    await comandos.competitivoAvisarReporte(leerPreferencias().abrirReporte, titulo, texto);
  } catch {
    /* the notice is a courtesy: the viewer is already open */
  }
}

export function AvisoReportes() {
  const [abierto, setAbierto] = useState<Abierto | null>(null);

  useEffect(() => {
    let vigente = true;
    const abrir = (a: Abierto) => vigente && setAbierto(a);
    const llegado = (v: unknown) => {
      const r = leerReporte(v);
      if (r) void alLlegarReporte(r, abrir);
    };
    const bajas = [
      escuchar("competitivo", (p) => {
        const reporte = obj(p).reporte;
        if (reporte !== undefined && reporte !== null) llegado(reporte);
      }),
      escuchar("competitivo-reporte", llegado),
    ];
    return () => {
      vigente = false;
      for (const b of bajas) void b.then((f) => f());
    };
  }, []);

  return <VisorReportes abierto={abierto !== null} reportes={abierto?.reportes ?? []} seleccion={abierto?.id} nuevo onCerrar={() => setAbierto(null)} />;
}
