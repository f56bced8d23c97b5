// The play-hours upload and loader of the program: the PC's hours commands
// and the shared client of the hosted backend.
import { backend } from "../../servicios/backend";
import { comandos } from "../../servicios/comandos";
import { uuidAzar } from "../juegos/logica";
import { cargarHoras, crearSubida, type DependenciasHoras, type FilaHorasDia, type FilaHorasJuego, type MapaHoras } from "./horas";

const error = (e: { message: string; code?: string } | null) => (e ? { message: e.message, code: e.code } : null);

export const HORAS: DependenciasHoras = {
  horasLeer: () => comandos.horasLeer(),
  horasConfirmar: (subido: MapaHoras) => comandos.horasConfirmar(subido),
  usuarioId: async () => (await backend.auth.getSession()).data.session?.user.id ?? null,
  sumarHoras: async (datos, lote) => {
    const r = await backend.rpc("sumar_horas", { datos, p_lote: lote });
    return { data: r.data as boolean | null, error: error(r.error) };
  },
  leerJuegos: async () => {
    const r = await backend.from("horas_juego").select("juego_id,nombre,segundos,sesiones,ultima");
    return { data: r.data as FilaHorasJuego[] | null, error: error(r.error) };
  },
  leerDias: async (desde) => {
    const r = await backend.from("horas_dia").select("juego_id,fecha,segundos").gte("fecha", desde);
    return { data: r.data as FilaHorasDia[] | null, error: error(r.error) };
  },
  loteSumado: async (lote) => {
    const r = await backend.from("horas_lotes").select("lote").eq("lote", lote).maybeSingle();
    return r.error ? null : r.data !== null;
  },
  almacen: localStorage,
  nuevoLote: () => uuidAzar(),
  ahora: () => new Date(),
};

export const horasSubir = crearSubida(HORAS);
export const horasCargar = () => cargarHoras(HORAS);
