// The overlay settings page's view of the CS2 match: the one the tracker
// follows, read in the overlay's shape, and the test match the page sets.
import { conectarVecinosSuperposicion } from "../paginas/superposicion/vecinos";
import { FUENTE_PRUEBA, FUENTES, leerPartida, type Fuente } from "../superposicion/eventos";
import type { crearRastreo } from "./rastreo";

type Rastreo = ReturnType<typeof crearRastreo>;

export function conectarPartidaConSuperposicion(rastreo: Rastreo): void {
  conectarVecinosSuperposicion({
    partida: {
      leer: () => leerPartida(rastreo.actual()),
      escuchar: (f) => rastreo.alCambiar((p) => f(leerPartida(p))),
      poner: (fuente, titulo, equipos) =>
        void rastreo.establecer(
          FUENTES.includes(fuente as Fuente) ? (fuente as Fuente) : FUENTE_PRUEBA,
          titulo,
          equipos.map((e) => ({ nombre: e.nombre, jugadores: e.jugadores.map((j) => ({ steam64: j.steam64, ficha: null, error: null })) })),
        ),
      quitar: () => rastreo.limpiar(),
    },
  });
}
