// Boot: the window's label picks the interface. Vite's module-preload
// polyfill runs first (it is part of this entry), and each dynamic import
// preloads the shared script and styles it needs before the page script runs.
const ventana = window.__LUMO__?.ventana;

if (ventana === "superposicion") {
  void import("./superposicion");
} else {
  void import("./principal");
}

export {};
