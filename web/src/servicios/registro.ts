// The page's one interface error log, sending through registro_anotar, and the
// fetch that the hosted backend's client is given so its failures are logged.
import { crearRegistro, envolverPeticiones } from "../confianza";
import { comandos } from "./comandos";

export const registroInterfaz = crearRegistro({
  enviar: (nivel, origen, mensaje) => comandos.registroAnotar(nivel, origen, mensaje),
});

export const anotar = registroInterfaz.anotar;

export const fetchConRegistro = envolverPeticiones((entrada, init) => globalThis.fetch(entrada, init), anotar);
