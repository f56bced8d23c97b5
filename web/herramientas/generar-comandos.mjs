// The one generator of the command table (src/comandos/comandos.json). It
// validates the table once and writes both sides from it:
//   cpp     <comandos.json> <carpeta>   tabla.hpp (the constexpr table) and
//                                       enlaces.cpp (one binding per row)
//   ts      <comandos.json> <salida.ts> the page's typed command module
//   modulos <comandos.json>             the modules that answer rows, as a
//                                       CMake list (what src/comandos links)
//
// The table: {"formas": {Nombre: {"campos": {clave: tipo}, "cpp"?: tipo C++}},
//             "comandos": [{nombre, clase, modulo, claves: {clave: tipo},
//                           respuesta, funcion?, host?, metodo?,
//                           topes?: {clave: bytes}}]}
// `topes` raises or lowers what a key takes (the reader's default: 128 KiB
// for a text, 1 MiB for any other value).
// Types: texto, bool, u8..u64, i8..i64, f32, f64, json (any value), null
// (answers only), a forma's name, a list "T[]"; a trailing "?" marks a key or
// field that may be missing or null, or an answer that may be null.
import { existsSync, mkdirSync, readFileSync, renameSync, statSync, writeFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const CLASES = ["sync", "tarea", "tarea_claves", "tabla"];

// C++ type read by the argument reader, TypeScript type, and the checker's tag.
const BASICOS = {
  texto: { cpp: "std::string", ts: "string" },
  bool: { cpp: "bool", ts: "boolean" },
  u8: { cpp: "std::uint8_t", ts: "number" },
  u16: { cpp: "std::uint16_t", ts: "number" },
  u32: { cpp: "std::uint32_t", ts: "number" },
  u64: { cpp: "std::uint64_t", ts: "number" },
  i8: { cpp: "std::int8_t", ts: "number" },
  i16: { cpp: "std::int16_t", ts: "number" },
  i32: { cpp: "std::int32_t", ts: "number" },
  i64: { cpp: "std::int64_t", ts: "number" },
  f32: { cpp: "float", ts: "number" },
  f64: { cpp: "double", ts: "number" },
  json: { cpp: "Json", ts: "unknown" },
  null: { cpp: null, ts: "null" },
};

const MIEMBROS_TABLA = new Set(["formas", "comandos"]);
const MIEMBROS_FORMA = new Set(["campos", "cpp"]);
const MIEMBROS_COMANDO = new Set(["nombre", "clase", "modulo", "claves", "respuesta", "funcion", "host", "metodo", "topes"]);
const TOPE_MAXIMO = 64 * 1024 * 1024;

const NOMBRE_COMANDO = /^[a-z][a-z0-9_]*$/;
const NOMBRE_CLAVE = /^[a-z][A-Za-z0-9]*$/;
const NOMBRE_FORMA = /^[A-Z][A-Za-z0-9]*$/;
const NOMBRE_MODULO = /^[a-z][a-z0-9_]*$/;
const IDENTIFICADOR = /^[A-Za-z_][A-Za-z0-9_]*$/;
const TIPO_CPP = /^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*$/;
// Names the generated TypeScript module uses for itself.
const FORMAS_RESERVADAS = new Set(["Comandos", "Pedir", "Tipo", "Formas", "Promise", "Record", "Array"]);

// Keys that cannot be parameter names get a trailing underscore as parameter.
const RESERVADAS = new Set(
  ("break case catch class const continue debugger default delete do else enum export extends false finally for " +
    "function if import in instanceof new null return super switch this throw true try typeof var void while with " +
    "yield let static implements interface package private protected public await arguments eval").split(" "),
);
const parametro = (k) => (RESERVADAS.has(k) ? `${k}_` : k);

export function nombreMetodo(c) {
  return c.metodo ?? c.nombre.replace(/_([a-z0-9])/g, (_, x) => x.toUpperCase());
}

// "texto[]?" -> {opcional: true, tipo: {lista: "texto"}}; names are checked later.
function partirTipo(texto) {
  if (typeof texto !== "string") return null;
  let t = texto;
  const opcional = t.endsWith("?");
  if (opcional) t = t.slice(0, -1);
  let listas = 0;
  while (t.endsWith("[]")) {
    t = t.slice(0, -2);
    listas++;
  }
  if (!(t in BASICOS) && !NOMBRE_FORMA.test(t)) return null;
  let tipo = t in BASICOS ? t : { forma: t };
  for (let i = 0; i < listas; i++) tipo = { lista: tipo };
  return { opcional, tipo, base: t, listas };
}

const esObjeto = (v) => typeof v === "object" && v !== null && !Array.isArray(v);

// Validates the whole table and answers it in a form the writers use. Every
// refusal names the command (or forma) it is about. `existeModulo(m)` says
// whether src/<m>/ is a folder.
export function validarTabla(tabla, { existeModulo }) {
  if (!esObjeto(tabla)) throw new Error("la tabla de comandos no es un objeto {formas, comandos}");
  for (const m of Object.keys(tabla)) {
    if (!MIEMBROS_TABLA.has(m)) throw new Error(`la tabla de comandos tiene un miembro desconocido "${m}"`);
  }
  const formasCrudas = tabla.formas ?? {};
  if (!esObjeto(formasCrudas)) throw new Error("\"formas\" no es un objeto");
  if (!Array.isArray(tabla.comandos)) throw new Error("\"comandos\" no es un arreglo");

  const formas = new Map();
  for (const [nombre, f] of Object.entries(formasCrudas)) {
    const donde = `forma ${nombre}`;
    if (!NOMBRE_FORMA.test(nombre) || FORMAS_RESERVADAS.has(nombre)) throw new Error(`${donde}: nombre inválido (va con mayúscula inicial y no puede ser ${[...FORMAS_RESERVADAS].join(", ")})`);
    if (!esObjeto(f)) throw new Error(`${donde}: no es un objeto {campos, cpp}`);
    for (const m of Object.keys(f)) if (!MIEMBROS_FORMA.has(m)) throw new Error(`${donde}: miembro desconocido "${m}"`);
    if (!esObjeto(f.campos)) throw new Error(`${donde}: "campos" no es un objeto`);
    if (f.cpp !== undefined && (typeof f.cpp !== "string" || !TIPO_CPP.test(f.cpp))) throw new Error(`${donde}: "cpp" no es un nombre de tipo de C++`);
    formas.set(nombre, { nombre, cpp: f.cpp ?? null, campos: [] });
  }
  // A type text as a checked type; `donde` names what it belongs to.
  const tipoDe = (texto, donde, { opcionalPermitido, nullPermitido }) => {
    const p = partirTipo(texto);
    if (!p) throw new Error(`${donde}: tipo desconocido ${JSON.stringify(texto)}`);
    if (p.base !== "null" && !(p.base in BASICOS) && !formas.has(p.base)) throw new Error(`${donde}: tipo desconocido ${JSON.stringify(texto)} (no hay forma ${p.base})`);
    if (p.base === "null" && (!nullPermitido || p.listas || p.opcional)) throw new Error(`${donde}: null solo puede ser la respuesta entera`);
    if (p.opcional && !opcionalPermitido) throw new Error(`${donde}: "?" no va acá`);
    return p;
  };
  for (const [nombre, f] of Object.entries(formasCrudas)) {
    for (const [campo, t] of Object.entries(f.campos)) {
      const donde = `forma ${nombre}, campo ${campo}`;
      if (!NOMBRE_CLAVE.test(campo)) throw new Error(`${donde}: nombre de campo inválido`);
      formas.get(nombre).campos.push({ nombre: campo, ...tipoDe(t, donde, { opcionalPermitido: true, nullPermitido: false }) });
    }
  }

  const vistos = new Set();
  const metodos = new Map();
  const comandos = [];
  for (const c of tabla.comandos) {
    if (!esObjeto(c) || typeof c.nombre !== "string" || !NOMBRE_COMANDO.test(c.nombre)) {
      throw new Error(`nombre de comando inválido: ${JSON.stringify(esObjeto(c) ? c.nombre : c)}`);
    }
    const donde = `comando ${c.nombre}`;
    for (const m of Object.keys(c)) if (!MIEMBROS_COMANDO.has(m)) throw new Error(`${donde}: miembro desconocido "${m}"`);
    if (vistos.has(c.nombre)) throw new Error(`${donde}: nombre repetido`);
    vistos.add(c.nombre);
    if (!CLASES.includes(c.clase)) throw new Error(`${donde}: clase desconocida ${JSON.stringify(c.clase)} (es una de ${CLASES.join(", ")})`);

    if (c.metodo !== undefined && (typeof c.metodo !== "string" || !/^[a-z][A-Za-z0-9]*$/.test(c.metodo))) throw new Error(`${donde}: "metodo" no es un nombre de método`);
    const metodo = nombreMetodo(c);
    if (metodos.has(metodo)) throw new Error(`${donde}: da el método ${metodo}, igual que ${metodos.get(metodo)}`);
    metodos.set(metodo, c.nombre);

    if (!("modulo" in c)) throw new Error(`${donde}: falta "modulo" (la carpeta de src/ que lo responde, o null si todavía no está)`);
    if (c.modulo !== null) {
      if (typeof c.modulo !== "string" || !NOMBRE_MODULO.test(c.modulo)) throw new Error(`${donde}: módulo inválido ${JSON.stringify(c.modulo)}`);
      if (!existeModulo(c.modulo)) throw new Error(`${donde}: el módulo "${c.modulo}" no tiene carpeta src/${c.modulo}/`);
      if (c.modulo === "comandos") throw new Error(`${donde}: la tabla no puede responderse a sí misma (módulo "comandos")`);
    } else if (c.funcion !== undefined || c.host !== undefined) {
      throw new Error(`${donde}: "funcion" y "host" son de comandos con módulo`);
    }
    if (c.funcion !== undefined && (typeof c.funcion !== "string" || !IDENTIFICADOR.test(c.funcion))) throw new Error(`${donde}: "funcion" no es un nombre de función`);
    if (c.host !== undefined && typeof c.host !== "boolean") throw new Error(`${donde}: "host" no es true o false`);

    if (!esObjeto(c.claves)) throw new Error(`${donde}: "claves" no es un objeto {clave: tipo}`);
    const claves = [];
    for (const [k, t] of Object.entries(c.claves)) {
      const dondeClave = `${donde}, clave ${k}`;
      if (!NOMBRE_CLAVE.test(k)) throw new Error(`${dondeClave}: nombre de clave inválido`);
      const p = tipoDe(t, dondeClave, { opcionalPermitido: true, nullPermitido: false });
      if (c.clase === "tarea") {
        throw new Error(`${dondeClave}: la clase tarea no lee claves${p.opcional ? ", tampoco opcionales" : ""} (usá tarea_claves)`);
      }
      const cpp = cppDe(p.tipo, formas);
      if (!cpp) throw new Error(`${dondeClave}: la forma ${p.base} no dice su tipo de C++ ("cpp"), así que no se puede leer como clave`);
      claves.push({ nombre: k, texto: t, ...p, cpp });
    }
    if (c.topes !== undefined) {
      if (!esObjeto(c.topes)) throw new Error(`${donde}: "topes" no es un objeto {clave: bytes}`);
      for (const [k, n] of Object.entries(c.topes)) {
        const clave = claves.find((x) => x.nombre === k);
        if (!clave) throw new Error(`${donde}: "topes" nombra ${k}, que no es una de sus claves`);
        if (!Number.isSafeInteger(n) || n < 1 || n > TOPE_MAXIMO) throw new Error(`${donde}, clave ${k}: el tope es un número entero de bytes entre 1 y ${TOPE_MAXIMO}`);
        clave.tope = n;
      }
    }
    if (c.respuesta === undefined) throw new Error(`${donde}: falta "respuesta" (json si todavía no se sabe)`);
    const respuesta = { texto: c.respuesta, ...tipoDe(c.respuesta, `${donde}, respuesta`, { opcionalPermitido: true, nullPermitido: true }) };
    comandos.push({ ...c, metodo, claves, respuesta, modulo: c.modulo, host: c.host === true, funcion: c.funcion ?? c.nombre });
  }
  return { formas: [...formas.values()], comandos };
}

function cppDe(tipo, formas) {
  if (typeof tipo === "string") return BASICOS[tipo].cpp;
  if (tipo.lista) {
    const de = cppDe(tipo.lista, formas);
    return de && `std::vector<${de}>`;
  }
  return formas.get(tipo.forma).cpp;
}

export function modulosDe(validada) {
  return [...new Set(validada.comandos.map((c) => c.modulo).filter((m) => m !== null))].sort();
}

// ---------------------------------------------------------------- C++

const CLASE_EN_HILO = new Set(["sync", "tabla"]);

export function generarCpp(v) {
  const claves = [];
  const filas = [];
  for (const c of v.comandos) {
    let span = "{}";
    if (c.claves.length) {
      const lista = c.claves.map((k) => `{"${k.nombre}", "${k.texto.replace(/\?$/, "")}", ${k.opcional}}`).join(", ");
      claves.push(`inline constexpr Clave ${c.nombre}[] = {${lista}};`);
      span = `claves_de::${c.nombre}`;
    }
    filas.push(`    {"${c.nombre}", Clase::${c.clase}, "${c.modulo ?? ""}", ${span}},`);
  }
  const tabla = [
    "// Generado desde src/comandos/comandos.json por web/herramientas/generar-comandos.mjs: no editar.",
    "#pragma once",
    "#include <span>",
    "#include <string_view>",
    "",
    "namespace lumo::comandos {",
    "",
    "enum class Clase { sync, tarea, tarea_claves, tabla };",
    "",
    "struct Clave {",
    "  std::string_view nombre;",
    "  std::string_view tipo;  // as the table writes it, without the \"?\"",
    "  bool opcional;",
    "};",
    "",
    "struct Entrada {",
    "  std::string_view nombre;",
    "  Clase clase;",
    "  std::string_view modulo;  // \"\": answers NO_DISPONIBLE",
    "  std::span<const Clave> claves;",
    "};",
    "",
    "namespace claves_de {",
    ...claves,
    "}  // namespace claves_de",
    "",
    "inline constexpr Entrada TABLA[] = {",
    ...filas,
    "};",
    "",
    "}  // namespace lumo::comandos",
    "",
  ].join("\n");

  const cuerpos = [];
  const enlaces = [];
  for (const c of v.comandos) {
    const enHilo = CLASE_EN_HILO.has(c.clase);
    const firma = c.claves.length ? (enHilo ? "const Argumentos& a" : "Argumentos a") : enHilo ? "const Argumentos&" : "Argumentos";
    cuerpos.push(`// ${c.nombre} ${c.claves.length ? "{" + c.claves.map((k) => `${k.nombre}: ${k.texto}`).join(", ") + "}" : "{}"} -> ${c.respuesta.texto} (${c.clase})`);
    if (c.modulo === null) {
      enlaces.push(enHilo ? `    {"${c.nombre}", no_disponible, nullptr},` : `    {"${c.nombre}", nullptr, no_disponible_tarea},`);
      cuerpos.pop();
      continue;
    }
    const volver = enHilo ? "return" : "co_return";
    const lineas = [];
    for (const k of c.claves) {
      const tope = k.tope ? `, ${k.tope}` : "";
      const leer = k.opcional ? `a.opcional<${k.cpp}>("${k.nombre}"${tope})` : `a.leer<${k.cpp}>("${k.nombre}"${tope})`;
      lineas.push(`  auto k_${k.nombre} = ${leer};`);
      lineas.push(`  if (!k_${k.nombre}) ${volver} fallo(std::move(k_${k.nombre}.error()));`);
    }
    const args = [...(c.host ? ["app"] : []), ...c.claves.map((k) => `std::move(*k_${k.nombre})`)].join(", ");
    const llamada = `::lumo::${c.funcion}(${args})`;
    if (enHilo) {
      lineas.push(`  return responder([&] { return ${llamada}; });`);
      cuerpos.push(`Resultado<Json> e_${c.nombre}(plataforma::Host&${c.host ? " app" : ""}, ${firma}) {`);
    } else {
      lineas.push(`  co_return co_await responder_tarea(${llamada});`);
      cuerpos.push(`tareas::Tarea<Resultado<Json>> e_${c.nombre}(plataforma::Host&${c.host ? " app" : ""}, ${firma}) {`);
    }
    cuerpos.push(...lineas, "}", "");
    enlaces.push(enHilo ? `    {"${c.nombre}", e_${c.nombre}, nullptr},` : `    {"${c.nombre}", nullptr, e_${c.nombre}},`);
  }
  const enlacesCpp = [
    "// Generado desde src/comandos/comandos.json por web/herramientas/generar-comandos.mjs: no editar.",
    "// One binding per row: reads the keys in the table's order with the argument",
    "// reader, calls the module's function and turns its result into the answer.",
    '#include "comandos/enlace.hpp"',
    '#include "comandos/tabla.hpp"',
    "",
    ...modulosDe(v).map((m) => `#include "${m}/comandos.hpp"`),
    "",
    "namespace lumo::comandos {",
    "namespace {",
    "",
    ...cuerpos,
    "constexpr Enlace ENLACES[] = {",
    ...enlaces,
    "};",
    "static_assert(cubre_la_tabla(ENLACES, TABLA), \"la tabla de comandos y sus enlaces no coinciden\");",
    "",
    "}  // namespace",
    "",
    "std::span<const Enlace> enlaces() { return ENLACES; }",
    "",
    "}  // namespace lumo::comandos",
    "",
  ].join("\n");
  return { "tabla.hpp": tabla, "enlaces.cpp": enlacesCpp };
}

// ---------------------------------------------------------------- TypeScript

function tsDe(tipo) {
  if (typeof tipo === "string") return BASICOS[tipo].ts;
  if (tipo.lista) {
    const de = tsDe(tipo.lista);
    return /^[A-Za-z]+$/.test(de) ? `${de}[]` : `(${de})[]`;
  }
  return tipo.forma;
}
const tsConNulo = (p) => (p.opcional ? `${tsDe(p.tipo)} | null` : tsDe(p.tipo));

// `forma`: where the generated module imports the checker from.
export function generarTs(v, { forma = "../src/servicios/forma" } = {}) {
  const lineas = [
    "// Generado desde src/comandos/comandos.json por herramientas/generar-comandos.mjs: no editar a mano.",
    "/* eslint-disable */",
    `import { comprobarRespuesta, type Formas, type Tipo } from ${JSON.stringify(forma)};`,
    "",
    "export type Pedir = (comando: string, args: Record<string, unknown>) => Promise<unknown>;",
    "",
  ];
  for (const f of v.formas) {
    lineas.push(`export interface ${f.nombre} {`);
    for (const c of f.campos) lineas.push(`  ${c.nombre}${c.opcional ? "?" : ""}: ${tsConNulo(c)};`);
    lineas.push("}", "");
  }
  const formas = Object.fromEntries(v.formas.map((f) => [f.nombre, Object.fromEntries(f.campos.map((c) => [c.nombre, c.opcional ? { opcional: c.tipo } : c.tipo]))]));
  lineas.push(`export const FORMAS: Formas = ${JSON.stringify(formas)};`, "");
  lineas.push(
    "export function crearComandos(pedir: Pedir) {",
    "  const llamar = <T>(comando: string, args: Record<string, unknown>, tipo: Tipo): Promise<T> =>",
    "    pedir(comando, args).then((v) => comprobarRespuesta<T>(comando, v, tipo, FORMAS));",
    "  return {",
  );
  for (const c of v.comandos) {
    // A parameter may be left out only when every key after it may be too.
    const params = [];
    let cola = true;
    for (let i = c.claves.length - 1; i >= 0; i--) {
      const k = c.claves[i];
      cola = cola && k.opcional;
      const t = tsDe(k.tipo);
      params.unshift(k.opcional ? (cola ? `${parametro(k.nombre)}?: ${t} | null` : `${parametro(k.nombre)}: ${t} | null | undefined`) : `${parametro(k.nombre)}: ${t}`);
    }
    const cuerpo = c.claves
      .map((k) => (k.opcional ? `${k.nombre}: ${parametro(k.nombre)} ?? null` : parametro(k.nombre) === k.nombre ? k.nombre : `${k.nombre}: ${parametro(k.nombre)}`))
      .join(", ");
    const tipoRespuesta = c.respuesta.opcional ? { opcional: c.respuesta.tipo } : c.respuesta.tipo;
    lineas.push(`    /** \`${c.nombre}\` ${c.claves.length ? "{" + c.claves.map((k) => `${k.nombre}: ${k.texto}`).join(", ") + "}" : "{}"} → ${c.respuesta.texto} */`);
    lineas.push(
      `    ${c.metodo}: (${params.join(", ")}) => llamar<${tsConNulo(c.respuesta)}>(${JSON.stringify(c.nombre)}, ${cuerpo ? `{ ${cuerpo} }` : "{}"}, ${JSON.stringify(tipoRespuesta)}),`,
    );
  }
  lineas.push("  };", "}", "", "export type Comandos = ReturnType<typeof crearComandos>;", "");
  return lineas.join("\n");
}

// ---------------------------------------------------------------- files

export function leerTabla(entrada) {
  const raizSrc = resolve(dirname(resolve(entrada)), "..");
  const existeModulo = (m) => {
    const d = resolve(raizSrc, m);
    return existsSync(d) && statSync(d).isDirectory();
  };
  return validarTabla(JSON.parse(readFileSync(entrada, "utf8")), { existeModulo });
}

// Temp file + rename (two builds may run this at once); an unchanged file is
// left alone so that nothing rebuilds for nothing.
function escribir(salida, texto) {
  if (existsSync(salida) && readFileSync(salida, "utf8") === texto) return;
  mkdirSync(dirname(salida), { recursive: true });
  const tmp = `${salida}.${process.pid}.tmp`;
  writeFileSync(tmp, texto);
  renameSync(tmp, salida);
}

function principal([orden, entrada, salida]) {
  if (!entrada || (orden !== "modulos" && !salida) || !["cpp", "ts", "modulos"].includes(orden)) {
    console.error("uso: generar-comandos.mjs cpp <comandos.json> <carpeta> | ts <comandos.json> <salida.ts> | modulos <comandos.json>");
    process.exit(2);
  }
  const v = leerTabla(entrada);
  if (orden === "modulos") process.stdout.write(modulosDe(v).join(";"));
  else if (orden === "ts") escribir(salida, generarTs(v));
  else for (const [nombre, texto] of Object.entries(generarCpp(v))) escribir(resolve(salida, nombre), texto);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  try {
    principal(process.argv.slice(2));
  } catch (e) {
    console.error(`generar-comandos: ${e.message}`);
    process.exit(1);
  }
}
