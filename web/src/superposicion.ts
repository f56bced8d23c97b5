// The overlay window's entry: the transparent page that draws the panels
// from the backend's and the main window's events.
import { createElement, StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./confianza/tema.css";
import { VentanaSuperposicion } from "./superposicion/ventana";

document.documentElement.style.background = "transparent";
document.body.style.background = "transparent";

const raiz = document.getElementById("root");
if (raiz) createRoot(raiz).render(createElement(StrictMode, null, createElement(VentanaSuperposicion)));
