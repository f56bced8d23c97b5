import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { readFileSync } from "node:fs";
import { revisarAjustesBackend } from "./src/servicios/backend-ajustes";

// The hosted backend the build talks to: LUMO_BACKEND_URL and
// LUMO_BACKEND_CLAVE (a release), else the local backend of backend/local.json.
const local = JSON.parse(readFileSync(new URL("../backend/local.json", import.meta.url), "utf8")) as { url: string; clave: string };
const ajustesBackend = {
  url: process.env.LUMO_BACKEND_URL || local.url,
  clave: process.env.LUMO_BACKEND_CLAVE || local.clave,
};
const problemaBackend = revisarAjustesBackend(ajustesBackend);
if (problemaBackend) throw new Error(problemaBackend);
// The community invitation of the account page (LUMO_COMUNIDAD_URL), HTTPS only.
const comunidad = process.env.LUMO_COMUNIDAD_URL ?? "";
if (comunidad && !/^https:\/\/[^\s]+$/.test(comunidad)) throw new Error("LUMO_COMUNIDAD_URL tiene que ser una dirección HTTPS.");

// The program's version, from the project line of the root CMakeLists.txt.
const VERSION = /project\(\w+\s+VERSION\s+([\d.]+)/.exec(readFileSync(new URL("../CMakeLists.txt", import.meta.url), "utf8"))?.[1] ?? "0.0.0";

// Code shared by both windows goes into one chunk named "confianza": the
// bridge, the error log, the theme with the font faces, React and the
// component library.
const COMPARTIDO = [
  /\/src\/confianza\//,
  // The overlay's panels, drawn by the overlay window and by the settings page's preview.
  /\/src\/superposicion\/(eventos|marcas|widgets|paneles|equipos)\.tsx?$/,
  /\/src\/superposicion\/superposicion\.css$/,
  /\/node_modules\/(react|react-dom|scheduler)\//,
  /\/node_modules\/@fontsource\//,
  /\/node_modules\/(radix-ui|@radix-ui|@floating-ui|aria-hidden|react-remove-scroll[^/]*|use-callback-ref|use-sidecar|tslib|get-nonce|detect-node-es)\//,
];

export default defineConfig({
  base: "/",
  plugins: [react()],
  define: {
    __LUMO_VERSION__: JSON.stringify(VERSION),
    __LUMO_BACKEND__: JSON.stringify(ajustesBackend),
    __LUMO_COMUNIDAD__: JSON.stringify(comunidad),
    // Public services the pages call from the browser (settings, empty: none).
    __LUMO_VELOCIDAD__: JSON.stringify(process.env.LUMO_VELOCIDAD_URL ?? ""),
    __LUMO_ICONOS__: JSON.stringify(process.env.LUMO_ICONOS_URL ?? ""),
    __LUMO_DEADLOCK__: JSON.stringify(process.env.LUMO_DEADLOCK_URL ?? ""),
  },
  build: {
    target: "es2022",
    outDir: "dist",
    emptyOutDir: true,
    modulePreload: { polyfill: true },
    rolldownOptions: {
      output: {
        codeSplitting: {
          groups: [{ name: "confianza", test: (id: string) => COMPARTIDO.some((r) => r.test(id)) }],
        },
      },
    },
  },
  test: {
    include: ["src/**/*.test.{ts,tsx}", "herramientas/**/*.test.{ts,tsx}"],
    environment: "node",
  },
});
