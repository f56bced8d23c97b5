// Main window start: preferences first (the no-animation class), then the
// interface error log, then the interface in strict mode.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { crearRegistro, instalarRegistroInterfaz } from "./confianza";
import { aplicarPreferencias, leerPreferencias } from "./preferencias";
import { comandos } from "./servicios/comandos";
import { Marco } from "./marco";
import "./principal.css";

aplicarPreferencias(leerPreferencias());

export const registroInterfaz = crearRegistro({
  enviar: (nivel, origen, mensaje) => comandos.registroAnotar(nivel, origen, mensaje),
});
instalarRegistroInterfaz(window, registroInterfaz.anotar);

const raiz = document.getElementById("root");
if (raiz) {
  createRoot(raiz).render(
    <StrictMode>
      <Marco />
    </StrictMode>,
  );
}
