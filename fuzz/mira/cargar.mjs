// Loads web/src/mira/codigo.ts (a module without imports) in Node: the
// TypeScript compiler of the web tree strips its types into a temporary .mjs.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const RAIZ = fileURLToPath(new URL("../..", import.meta.url));

export async function cargarCodigoMira() {
  const ts = createRequire(join(RAIZ, "web", "package.json"))("typescript");
  const fuente = readFileSync(join(RAIZ, "web", "src", "mira", "codigo.ts"), "utf8");
  const js = ts.transpileModule(fuente, { compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 } }).outputText;
  const carpeta = mkdtempSync(join(tmpdir(), "lumo-mira-"));
  try {
    const ruta = join(carpeta, "codigo.mjs");
    writeFileSync(ruta, js);
    return await import(pathToFileURL(ruta).href);
  } finally {
    rmSync(carpeta, { recursive: true, force: true });
  }
}
