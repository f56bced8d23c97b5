import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// Code shared by both windows goes into one chunk named "confianza": the
// bridge, the error log, the theme with the font faces, and React.
const COMPARTIDO = [/\/src\/confianza\//, /\/node_modules\/(react|react-dom|scheduler)\//, /\/node_modules\/@fontsource\//];

export default defineConfig({
  base: "/",
  plugins: [react()],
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
