// Builds the page's command object from the single command list, so the page
// and the C++ table can never disagree. Usage: generar-comandos.mjs <lista.json> <salida.ts>
import { readFileSync, writeFileSync, renameSync, mkdirSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

// Method names that the pages already use and that are not the plain
// camel-case form of the command.
const NOMBRES_PROPIOS = {
  juegos_listar: "juegos",
  competitivo_auto_leer: "competitivoPrefs",
  competitivo_auto_guardar: "competitivoGuardarPrefs",
};

const NOMBRE_COMANDO = /^[a-z][a-z0-9_]*$/;

// Keys that cannot be parameter names get a trailing underscore as parameter.
const RESERVADAS = new Set(
  ("break case catch class const continue debugger default delete do else enum export extends false finally for " +
    "function if import in instanceof new null return super switch this throw true try typeof var void while with " +
    "yield let static implements interface package private protected public await arguments eval").split(" "),
);
const parametro = (k) => (RESERVADAS.has(k) ? `${k}_` : k);
const NOMBRE_CLAVE = /^[a-z][A-Za-z0-9]*$/;

export function nombreMetodo(comando) {
  return NOMBRES_PROPIOS[comando] ?? comando.replace(/_([a-z0-9])/g, (_, c) => c.toUpperCase());
}

// Checks the list before any of it reaches generated source text.
export function validarLista(lista) {
  if (!Array.isArray(lista)) throw new Error("la lista de comandos no es un arreglo");
  const vistos = new Set();
  const metodos = new Set();
  for (const c of lista) {
    if (typeof c?.nombre !== "string" || !NOMBRE_COMANDO.test(c.nombre)) {
      throw new Error(`nombre de comando inválido: ${JSON.stringify(c?.nombre)}`);
    }
    if (vistos.has(c.nombre)) throw new Error(`comando repetido: ${c.nombre}`);
    vistos.add(c.nombre);
    const m = nombreMetodo(c.nombre);
    if (metodos.has(m)) throw new Error(`dos comandos dan el método ${m}`);
    metodos.add(m);
    if (!Array.isArray(c.claves)) throw new Error(`${c.nombre}: claves no es un arreglo`);
    const claves = new Set();
    for (const k of c.claves) {
      if (typeof k !== "string" || !NOMBRE_CLAVE.test(k)) throw new Error(`${c.nombre}: clave inválida ${JSON.stringify(k)}`);
      if (claves.has(k)) throw new Error(`${c.nombre}: clave repetida ${k}`);
      claves.add(k);
    }
    for (const k of c.opcionales ?? []) {
      if (!claves.has(k)) throw new Error(`${c.nombre}: la opcional ${k} no está entre las claves`);
    }
  }
  return lista;
}

export function generarComandos(lista) {
  validarLista(lista);
  const lineas = [
    "// Generado desde src/comandos/comandos.json por herramientas/generar-comandos.mjs: no editar a mano.",
    "/* eslint-disable */",
    "export type Pedir = <T>(comando: string, args: Record<string, unknown>) => Promise<T>;",
    "",
    "export function crearComandos(pedir: Pedir) {",
    "  return {",
  ];
  for (const c of lista) {
    const opcionales = new Set(c.opcionales ?? []);
    // A parameter may be left out only when every key after it may be too.
    const params = [];
    let cola = true;
    for (let i = c.claves.length - 1; i >= 0; i--) {
      const k = c.claves[i];
      cola = cola && opcionales.has(k);
      params.unshift(`${parametro(k)}${cola ? "?" : ""}: unknown`);
    }
    const cuerpo = c.claves
      .map((k) => (opcionales.has(k) ? `${k}: ${parametro(k)} ?? null` : parametro(k) === k ? k : `${k}: ${parametro(k)}`))
      .join(", ");
    lineas.push(`    /** \`${c.nombre}\`${c.claves.length ? ": " + c.claves.join(", ") : ""} */`);
    lineas.push(
      `    ${nombreMetodo(c.nombre)}: <T = unknown>(${params.join(", ")}) => pedir<T>(${JSON.stringify(c.nombre)}, ${cuerpo ? `{ ${cuerpo} }` : "{}"}),`,
    );
  }
  lineas.push("  };", "}", "");
  lineas.push("export type Comandos = ReturnType<typeof crearComandos>;", "");
  return lineas.join("\n");
}

function principal(entrada, salida) {
  const texto = generarComandos(JSON.parse(readFileSync(entrada, "utf8")));
  mkdirSync(dirname(salida), { recursive: true });
  // Temp file + rename: two builds may run this at once.
  const tmp = `${salida}.${process.pid}.tmp`;
  writeFileSync(tmp, texto);
  renameSync(tmp, salida);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [entrada, salida] = process.argv.slice(2);
  if (!entrada || !salida) {
    console.error("uso: generar-comandos.mjs <comandos.json> <salida.ts>");
    process.exit(2);
  }
  try {
    principal(entrada, salida);
  } catch (e) {
    console.error(`generar-comandos: ${e.message}`);
    process.exit(1);
  }
}
