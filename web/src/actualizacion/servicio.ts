// The main window's one update checker, on the update commands: a check
// answers the update the release manifest offers (or null); the download
// reports its progress as events; the install runs the checked installer.
import { escuchar, reiniciar, ventanaActual } from "../confianza";
import { comandos } from "../servicios/comandos";
import { crearVerificador, type Actualizacion, type EventoDescarga } from "./estado";

export const verificador = crearVerificador(async () => (await comandos.actualizacionBuscar()) as Actualizacion | null);

// Window focus: the bridge answers its stop asynchronously.
export function alEnfocar(f: () => void): () => void {
  let parar: (() => void) | null = null;
  let parado = false;
  void ventanaActual
    .alCambiarFoco((enfocada) => enfocada && f())
    .then((p) => (parado ? p() : (parar = p)))
    .catch(() => {});
  return () => {
    parado = true;
    parar?.();
  };
}

export interface Instalador {
  descargar(alEvento: (e: EventoDescarga) => void): Promise<void>;
  soltarMedidores(): Promise<unknown>;
  instalar(): Promise<unknown>;
  reiniciar(): Promise<void>;
}

export const INSTALADOR: Instalador = {
  async descargar(alEvento) {
    const parar = await escuchar("actualizacion-progreso", (p) => alEvento(p as EventoDescarga));
    try {
      await comandos.actualizacionDescargar();
    } finally {
      parar();
    }
  },
  soltarMedidores: () => comandos.soltarMedidores(),
  instalar: () => comandos.actualizacionInstalar(),
  reiniciar: () => reiniciar(),
};
