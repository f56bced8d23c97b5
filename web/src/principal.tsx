// Main window start: preferences first (the no-animation class), then the
// interface error log, then the interface in strict mode.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { instalarRegistroInterfaz } from "./confianza";
import { aplicarPreferencias, leerPreferencias } from "./preferencias";
import { anotar } from "./servicios/registro";
import { Marco } from "./marco";
import "./principal.css";

aplicarPreferencias(leerPreferencias());
instalarRegistroInterfaz(window, anotar);

const raiz = document.getElementById("root");
if (raiz) {
  createRoot(raiz).render(
    <StrictMode>
      <Marco />
    </StrictMode>,
  );
}
