// The 14 network tweaks of the Internet page. The backend gets only the id,
// the name and whether to optimise.
export interface AjusteRed {
  id: string;
  grupo: string;
  nombre: string;
  corto: string;
  ayuda: string;
  recomendado: boolean;
  placa: boolean; // changes the adapter, which restarts it
}

export const GRUPOS_RED = ["Latencia de TCP y UDP", "Windows", "Placa de red"] as const;

const L = "Latencia de TCP y UDP";
const W = "Windows";
const P = "Placa de red";

export const AJUSTES_RED: readonly AjusteRed[] = [
  { id: "nagle", grupo: L, nombre: "Algoritmo de Nagle", recomendado: true, placa: false, corto: "Los paquetes chicos salen sin esperar", ayuda: "Windows junta paquetes chicos antes de mandarlos; apagarlo baja la latencia de los juegos que usan TCP." },
  { id: "ack", grupo: L, nombre: "Frecuencia de ACK de TCP", recomendado: true, placa: false, corto: "Confirma cada paquete al toque", ayuda: "Confirma cada paquete recibido sin esperar a tener dos." },
  { id: "udp", grupo: L, nombre: "Envío rápido de UDP", recomendado: true, placa: false, corto: "Más paquetes UDP sin demora", ayuda: "Sube el tamaño hasta el que los paquetes UDP salen por la vía rápida." },
  { id: "throttling", grupo: L, nombre: "Límite de red con multimedia", recomendado: true, placa: false, corto: "Sin freno de red al reproducir audio o video", ayuda: "Windows limita la red mientras reproduce multimedia; esto lo quita." },
  { id: "p2p", grupo: W, nombre: "Actualizaciones compartidas (P2P)", recomendado: true, placa: false, corto: "Tu conexión no sube actualizaciones a otros", ayuda: "Windows Update deja de usar tu subida para mandar actualizaciones a otras PCs." },
  { id: "qos", grupo: W, nombre: "Ancho de banda reservado (QoS)", recomendado: true, placa: false, corto: "Sin reserva de ancho de banda", ayuda: "Quita la reserva de ancho de banda del programador de paquetes." },
  { id: "llmnr", grupo: W, nombre: "LLMNR", recomendado: true, placa: false, corto: "Sin consultas de nombres a la red local", ayuda: "Apaga la resolución de nombres por multidifusión, que casi no se usa y expone la PC." },
  { id: "netbios", grupo: W, nombre: "NetBIOS sobre TCP/IP", recomendado: false, placa: false, corto: "Sin el sistema de nombres viejo", ayuda: "Apaga NetBIOS; hace falta en redes con equipos o impresoras viejas." },
  { id: "ndu", grupo: W, nombre: "Uso de datos de red", recomendado: false, placa: false, corto: "Windows deja de contar los datos", ayuda: "Apaga el servicio que mide el uso de datos por app; a veces usa procesador de más." },
  { id: "interrupcion", grupo: P, nombre: "Moderación de interrupciones", recomendado: true, placa: true, corto: "La placa avisa cada paquete al instante", ayuda: "La placa deja de agrupar interrupciones: menos latencia, un poco más de procesador." },
  { id: "eee", grupo: P, nombre: "Ethernet de bajo consumo (EEE)", recomendado: true, placa: true, corto: "La placa no se duerme entre paquetes", ayuda: "Apaga el ahorro de energía de Ethernet, que agrega demora al despertar." },
  { id: "lso", grupo: P, nombre: "Descarga de envíos grandes (LSO)", recomendado: true, placa: true, corto: "Windows arma los paquetes, no la placa", ayuda: "Apaga la segmentación en la placa, que junta datos y demora envíos chicos." },
  { id: "rsc", grupo: P, nombre: "Unión de segmentos recibidos (RSC)", recomendado: true, placa: true, corto: "Cada paquete llega apenas entra", ayuda: "Apaga la unión de paquetes recibidos en la placa." },
  { id: "offload", grupo: P, nombre: "Descarga de tareas TCP/IP", recomendado: false, placa: true, corto: "Las cuentas de TCP las hace el procesador", ayuda: "Apaga las descargas de suma de verificación a la placa; solo si tenés problemas de red." },
];

export const TEXTO_ESTADO_RED: Readonly<Record<string, string>> = {
  si: "Optimizado",
  no: "Como Windows",
  parcial: "En parte",
  na: "Tu PC no lo tiene",
};

export function ajusteRedPorId(id: string): AjusteRed | undefined {
  return AJUSTES_RED.find((a) => a.id === id);
}
