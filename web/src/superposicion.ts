// The overlay window's page: for now a transparent page that draws nothing.
import "./confianza/tema.css";

document.documentElement.style.background = "transparent";
document.body.style.background = "transparent";
