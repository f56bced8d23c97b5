import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { readFileSync } from "node:fs";

// The program's version, from the project line of the root CMakeLists.txt.
const VERSION = /project\(\w+\s+VERSION\s+([\d.]+)/.exec(readFileSync(new URL("../CMakeLists.txt", import.meta.url), "utf8"))?.[1] ?? "0.0.0";

// Code shared by both windows goes into one chunk named "confianza": the
// bridge, the error log, the theme with the font faces, React and the
// component library.
const COMPARTIDO = [
  /\/src\/confianza\//,
  /\/node_modules\/(react|react-dom|scheduler)\//,
  /\/node_modules\/@fontsource\//,
  /\/node_modules\/(radix-ui|@radix-ui|@floating-ui|aria-hidden|react-remove-scroll[^/]*|use-callback-ref|use-sidecar|tslib|get-nonce|detect-node-es)\//,
];

export default defineConfig({
  base: "/",
  plugins: [react()],
  define: { __LUMO_VERSION__: JSON.stringify(VERSION) },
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
