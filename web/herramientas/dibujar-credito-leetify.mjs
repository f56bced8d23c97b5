// Draws the program's own "Data Provided by Leetify" badge (270 × 115, dark
// background, the words in the interface's fonts) with the Chromium the
// browser tests use, and writes it to public/leetify/. Run it again only to
// change the drawing; the PNG is kept in the tree.
// Usage: node herramientas/dibujar-credito-leetify.mjs [salida.png]
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { delimiter, dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const WEB = join(dirname(fileURLToPath(import.meta.url)), "..");
const SALIDA = process.argv[2] ?? join(WEB, "public", "leetify", "data-provided-by-leetify.png");
const ANCHO = 270;
const ALTO = 115;

// Debian's Chromium, from the PATH, as the browser tests find it.
const CHROMIUM = (process.env.PATH ?? "").split(delimiter).map((d) => join(d, "chromium")).find((p) => existsSync(p));
if (!CHROMIUM) throw new Error('No se encontró chromium en el PATH (paquete de Debian "chromium").');

const fuente = (paquete, archivo) => `data:font/woff2;base64,${readFileSync(join(WEB, "node_modules", "@fontsource", paquete, "files", archivo)).toString("base64")}`;

const HTML = `<!doctype html><html><head><style>
@font-face { font-family: "Chakra Petch"; font-weight: 600; src: url(${fuente("chakra-petch", "chakra-petch-latin-600-normal.woff2")}) format("woff2"); }
@font-face { font-family: "Barlow"; font-weight: 500; src: url(${fuente("barlow", "barlow-latin-500-normal.woff2")}) format("woff2"); }
html, body { margin: 0; background: #080808; }
#insignia { box-sizing: border-box; width: ${ANCHO}px; height: ${ALTO}px; padding: 18px 22px; border-radius: 14px;
  background: linear-gradient(135deg, #17181c 0%, #0e0f12 100%); border: 1px solid #2c2e35;
  display: flex; flex-direction: column; justify-content: center; gap: 4px; color: #f2f2f2; }
#arriba { font-family: "Barlow"; font-weight: 500; font-size: 17px; letter-spacing: 0.08em; text-transform: uppercase; color: #a9acb6; }
#nombre { font-family: "Chakra Petch"; font-weight: 600; font-size: 40px; line-height: 1; display: flex; align-items: center; gap: 10px; }
#marca { width: 12px; height: 34px; border-radius: 3px; background: #e10600; }
</style></head><body><div id="insignia"><span id="arriba">Data Provided by</span><span id="nombre"><span id="marca"></span>Leetify</span></div></body></html>`;

const navegador = await chromium.launch({ executablePath: CHROMIUM });
try {
  const pagina = await navegador.newPage({ viewport: { width: ANCHO + 40, height: ALTO + 40 }, deviceScaleFactor: 1 });
  await pagina.setContent(HTML);
  await pagina.evaluate(() => document.fonts.ready);
  const faltan = await pagina.evaluate(() => ["600 40px 'Chakra Petch'", "500 17px Barlow"].filter((f) => !document.fonts.check(f)));
  if (faltan.length) throw new Error(`No se cargaron las fuentes: ${faltan.join(", ")}`);
  mkdirSync(dirname(SALIDA), { recursive: true });
  await pagina.locator("#insignia").screenshot({ path: SALIDA, omitBackground: false });
  console.log(`Listo: ${SALIDA}`);
} finally {
  await navegador.close();
}
