// Checks the PowerShell texts that the runner sent during the tests (one file
// per text, written by the runner when LUMO_GUIONES_ENVIADOS names a folder).
// Each text must parse with the PowerShell grammar without an ERROR or MISSING
// node, and every command it calls must be a function defined in the same text
// or be on the list of Windows PowerShell 5.1 cmdlets and Windows programs
// (permitidos.txt). Names compare without case, as PowerShell does.
//
//   node revisar.mjs <carpeta> [--permitidos <archivo>]
//
// Prints every fault as "<archivo>:<línea>:<columna> [<script>:<línea>] <texto>"
// and exits with 1 when there is any, or when the folder holds no text.
import { readFileSync, readdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const Parser = require('tree-sitter');
const PowerShell = require('tree-sitter-powershell');

const AQUI = dirname(fileURLToPath(import.meta.url));

// The allow-list: one name a line, "#" starts a comment. Under "[programas]"
// a name also stands for itself with ".exe" ("powercfg" allows "powercfg.exe");
// a name listed with ".exe" (sc.exe: "sc" alone is Set-Content) stands only
// for itself.
export function leerPermitidos(ruta = join(AQUI, 'permitidos.txt')) {
  const cmdlets = new Set();
  const programas = new Set();
  let seccion = cmdlets;
  for (const crudo of readFileSync(ruta, 'utf8').split(/\r?\n/)) {
    const linea = crudo.replace(/#.*/, '').trim();
    if (!linea) continue;
    if (linea === '[cmdlets]') seccion = cmdlets;
    else if (linea === '[programas]') seccion = programas;
    else seccion.add(linea.toLowerCase());
  }
  return { cmdlets, programas };
}

function permitido(nombre, { cmdlets, programas }) {
  if (cmdlets.has(nombre) || programas.has(nombre)) return true;
  return nombre.endsWith('.exe') && programas.has(nombre.slice(0, -4));
}

let parser;
function analizador() {
  if (!parser) {
    parser = new Parser();
    parser.setLanguage(PowerShell);
  }
  return parser;
}

function* nodos(raiz) {
  const pila = [raiz];
  while (pila.length) {
    const n = pila.pop();
    yield n;
    for (let i = n.childCount - 1; i >= 0; --i) pila.push(n.child(i));
  }
}

// "Global:Nombre" -> "nombre".
const sinAmbito = (t) => t.replace(/^(global|script|local|private):/i, '').toLowerCase();

// The name a command calls, or null when it is not a fixed name: `& $x`,
// `. $f`, `& (expresión)`, or a string with variables in it.
function nombreLlamado(comando) {
  const n = comando.childForFieldName('command_name');
  if (!n) return null;
  let texto;
  if (n.type === 'command_name') texto = n.text;
  else if (n.type === 'command_name_expr') {
    const hijo = n.namedChild(0);
    if (!hijo) return null;
    if (hijo.type === 'command_name') texto = hijo.text;
    else if (hijo.type === 'string_literal') {
      const s = hijo.text;
      if (s.startsWith('"') && /[$`]/.test(s)) return null;
      texto = s.slice(1, -1);
    } else return null;
  } else return null;
  // A path to a program: its file name ("C:\Windows\System32\sfc.exe").
  return texto.split(/[\\/]/).pop().toLowerCase();
}

// Where a line of the text belongs: the nearest "# lumo-script: <nombre>" at or
// above it, and the line within that script (the comment is its line 1).
function ubicador(texto) {
  const marcas = [];
  texto.split('\n').forEach((l, i) => {
    const m = /^# lumo-script: (\S+)/.exec(l);
    if (m) marcas.push({ fila: i, nombre: m[1] });
  });
  return (fila) => {
    let marca = null;
    for (const m of marcas) if (m.fila <= fila) marca = m;
    return marca ? `${marca.nombre}:${fila - marca.fila + 1}` : `ps/prologo:${fila + 2}`;
  };
}

// The faults of one text: [{ fila, columna, donde, mensaje }] (0-based rows
// and columns; `donde` is "<script>:<línea>").
export function revisarTexto(texto, permitidos) {
  const arbol = analizador().parse(texto, null, { bufferSize: Math.max(texto.length * 2 + 1024, 32 * 1024) });
  const donde = ubicador(texto);
  const fallas = [];
  const agregar = (n, mensaje) =>
    fallas.push({ fila: n.startPosition.row, columna: n.startPosition.column, donde: donde(n.startPosition.row), mensaje });

  const definidas = new Set();
  const llamadas = [];
  for (const n of nodos(arbol.rootNode)) {
    if (n.type === 'ERROR') agregar(n, `no se entiende: ${JSON.stringify(n.text.slice(0, 60))}`);
    else if (n.isMissing) agregar(n, `falta ${JSON.stringify(n.type)}`);
    else if (n.type === 'function_statement') {
      const nombre = n.namedChildren.find((c) => c.type === 'function_name');
      if (nombre) definidas.add(sinAmbito(nombre.text));
    } else if (n.type === 'command') {
      const nombre = nombreLlamado(n);
      if (nombre) llamadas.push({ n, nombre: sinAmbito(nombre) });
    }
  }
  for (const { n, nombre } of llamadas)
    if (!definidas.has(nombre) && !permitido(nombre, permitidos))
      agregar(n, `"${nombre.length > 80 ? nombre.slice(0, 80) + '…' : nombre}" no es una función del script ni un cmdlet o programa de Windows permitido`);
  fallas.sort((a, b) => a.fila - b.fila || a.columna - b.columna);
  return fallas;
}

function principal(argv) {
  let carpeta = null;
  let lista;
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === '--permitidos') lista = argv[++i];
    else carpeta = argv[i];
  }
  if (!carpeta) {
    console.error('Uso: node revisar.mjs <carpeta> [--permitidos <archivo>]');
    return 2;
  }
  const permitidos = leerPermitidos(lista);
  let archivos;
  try {
    archivos = readdirSync(carpeta).filter((a) => a.endsWith('.ps1')).sort();
  } catch (e) {
    console.error(`No se pudo leer ${carpeta}: ${e.message}`);
    return 1;
  }
  if (archivos.length === 0) {
    console.error(`${carpeta} no tiene scripts grabados: no hay nada que revisar.`);
    return 1;
  }
  let total = 0;
  for (const a of archivos) {
    const ruta = join(carpeta, a);
    const texto = readFileSync(ruta, 'utf8');
    for (const f of revisarTexto(texto, permitidos)) {
      console.log(`${ruta}:${f.fila + 1}:${f.columna + 1} [${f.donde}] ${f.mensaje}`);
      ++total;
    }
  }
  console.log(`${archivos.length} scripts revisados, ${total} fallas.`);
  return total === 0 ? 0 : 1;
}

if (process.argv[1] && basename(process.argv[1]) === basename(fileURLToPath(import.meta.url)))
  process.exitCode = principal(process.argv.slice(2));
