// Simulated Windows for the power plan scripts: list, activate, delete,
// copy Ultimate Performance, install, export and import. A plan export
// (.pow) is the JSON {"nombre", "descripcion", "ajustes"}. A plan keeps its
// settings as "ajustes": {"<SUB>|<AJUSTE>": {"ac", "dc"}}. Areas:
//   "energia_sin_maximo":       true: Windows lacks the hidden Ultimate
//                               Performance plan
//   "energia_ajustes_ausentes": ["<SUB>|<AJUSTE>"], settings this machine
//                               does not have (powercfg refuses them)
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "energia/scripts.hpp"
#include "historial/simulado/respaldos.hpp"
#include "plataforma/linux/simulado/simulado.hpp"
#include "plataforma/texto.hpp"

namespace lumo::sim {
namespace {
namespace fs = std::filesystem;

// ---- Power plans ------------------------------------------------------------

// The plan Windows falls back to when the active one is deleted.
constexpr const char* BALANCEADO = "381b4222-f694-41f0-9685-ff5bb260df2e";

// Common ending of the errors raised when a plan is not found; each caller puts its own sentence
// in front.
constexpr const char* SIN_ESE_PLAN =
    "No existe ningún plan de energía con ese GUID en el sistema. Escriba \"powercfg /?\" para obtener ayuda.";

// Deletes a plan, moving the active mark to Balanced first when the plan is the active one. The
// plan is then looked up again, and refused if it is missing or still active, as happens when the
// active plan is Balanced itself.
Json plan_borrar(Entorno& e) {
  const std::string guid = ps_texto(miembro(e.arg, "guid"));
  if (!guid_valido(guid)) throw Error("Plan de energía inválido.");
  Json& lista = planes(e.estado);
  auto it = buscar_plan(lista, guid);
  if (it != lista.end() && it->value("activo", false)) activar_plan(e.estado, BALANCEADO);
  it = buscar_plan(lista, guid);
  if (it == lista.end() || it->value("activo", false))
    throw Error(std::string("Windows no permitió borrar el plan. ") + SIN_ESE_PLAN);
  lista.erase(it);
  e.cambiado = true;
  return {{"ok", true}};
}

// Activates a plan and answers which one was active before. That has to be read before the switch,
// which moves the mark; both fields stay null when no plan was active.
Json plan_energia(Entorno& e) {
  const std::string guid = ps_texto(miembro(e.arg, "guid"));
  if (!guid_valido(guid)) throw Error("Plan de energía inválido.");
  Json anterior = nullptr, nombre = nullptr;
  for (const auto& p : planes_energia(e.estado))
    if (p["activo"] == true) {
      anterior = p["guid"];
      nombre = p["nombre"];
      break;
    }
  if (!activar_plan(e.estado, guid)) throw Error(std::string("Windows no permitió activar el plan. ") + SIN_ESE_PLAN);
  e.cambiado = true;
  return {{"anterior", anterior}, {"anteriorNombre", nombre}};
}

constexpr const char* ULTIMATE = "e9a42b02-d5df-448d-aa00-03f14749eb61";
constexpr const char* ALTO = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";

bool existe_plan(Json& estado, std::string_view guid) {
  Json& lista = planes(estado);
  return buscar_plan(lista, guid) != lista.end();
}

// powercfg -duplicatescheme: the source must be a listed plan or the hidden
// Ultimate Performance plan; the copy takes its name and settings.
bool duplicar(Json& estado, std::string_view origen, const std::string& guid) {
  // The name set here is for the hidden Ultimate Performance plan, which is not in the list to be
  // copied from. A listed source replaces it with its own name and settings. On false the list is
  // untouched, so the caller can try another source.
  Json& lista = planes(estado);
  Json copia = {{"guid", guid}, {"nombre", "Máximo rendimiento"}, {"activo", false}};
  if (auto it = buscar_plan(lista, origen); it != lista.end()) {
    copia["nombre"] = miembro(*it, "nombre");
    if (it->contains("ajustes")) copia["ajustes"] = (*it)["ajustes"];
  } else if (!igual_sin_mayus(origen, ULTIMATE) || ps_verdadero(miembro(estado, "energia_sin_maximo"))) {
    return false;
  }
  lista.push_back(std::move(copia));
  return true;
}

Json copiar_maximo(Entorno& e) {
  const std::string guid = ps_texto(miembro(e.arg, "guid"));
  // Accepts 36 characters of lower case hexadecimal digits and dashes; upper case is refused here,
  // though exporting takes both.
  static const std::regex forma("^[0-9a-f-]{36}$");
  if (!std::regex_match(guid, forma)) throw Error("Plan de energía inválido.");
  if (existe_plan(e.estado, guid)) throw Error("El plan Máximo rendimiento ya está agregado.");
  if (!duplicar(e.estado, ULTIMATE, guid))
    throw Error(std::string("Windows no permitió agregar el plan. ") + SIN_ESE_PLAN);
  e.cambiado = true;
  return {{"guid", guid}};
}

// Judges the value's text, so a sign, a decimal point or an empty text fails.
bool es_entero_sin_signo(const Json& v) {
  static const std::regex forma("^[0-9]+$");
  return std::regex_match(ps_texto(v), forma);
}

// Creates the plan if it is not there, then names it, writes its settings one by one and activates
// it on request. An existing plan takes the same path without the copy, so installing again
// refreshes it.
Json instalar(Entorno& e) {
  static const std::regex forma_guid("^[0-9a-f-]{36}$");
  static const std::regex forma_ajuste("^[A-Za-z0-9_-]+\\|[A-Za-z0-9_-]+$");
  const Json& p = miembro(e.arg, "plan");
  const std::string guid = ps_texto(miembro(p, "guid")), base = ps_texto(miembro(p, "base"));
  if (!std::regex_match(guid, forma_guid) || !std::regex_match(base, forma_guid)) throw Error("Plan inválido.");
  const std::string nombre = ps_texto(miembro(p, "nombre")), descripcion = ps_texto(miembro(p, "descripcion"));
  if (nombre.find('"') != std::string::npos || descripcion.find('"') != std::string::npos)
    throw Error("Plan inválido.");
  // A copy by value taken before any change, from which the previously active plan is read at the
  // end.
  const Json antes = planes_energia(e.estado);
  const bool existia = existe_plan(e.estado, guid);
  if (!existia) {
    // The plan's own base is tried first, and the high performance plan only when that base cannot
    // be copied.
    if (!duplicar(e.estado, base, guid) && !duplicar(e.estado, ALTO, guid))
      throw Error(std::string("Windows no permitió crear el plan. ") + SIN_ESE_PLAN);
    e.cambiado = true;
  }
  // Both references are taken after duplicar, whose push_back can move the list's elements and
  // leave earlier references dangling. The lookup cannot miss: the plan existed or was just added.
  Json& lista = planes(e.estado);
  Json& plan = *buscar_plan(lista, guid);
  plan["nombre"] = nombre;
  plan["descripcion"] = descripcion;
  e.cambiado = true;
  const Json& ausentes = miembro(e.estado, "energia_ajustes_ausentes");
  long long fallidos = 0;
  for (const auto& a : ps_lista(miembro(p, "ajustes"))) {
    // Subgroup and setting form one key, such as "A|B", the form that the plan's "ajustes" and the
    // area of absent settings use. The pattern refuses an empty part.
    const std::string clave = ps_texto(miembro(a, "sub")) + "|" + ps_texto(miembro(a, "ajuste"));
    if (!std::regex_match(clave, forma_ajuste)) throw Error("Ajuste inválido.");
    // Both sources are checked before either is written, so a bad "dc" does not leave this setting
    // with only its "ac" changed.
    for (const char* fuente : {"ac", "dc"})
      if (!miembro(a, fuente).is_null() && !es_entero_sin_signo(miembro(a, fuente))) throw Error("Ajuste inválido.");
    bool falta = false;
    for (const auto& x : ps_lista(ausentes))
      if (igual_sin_mayus(ps_texto(x), clave)) falta = true;
    // Failures are counted per source, not per setting: an absent setting that gives both ac and
    // dc adds 2 to `fallidos`, and one that gives only ac adds 1. Absent settings do not stop the
    // install.
    for (const char* fuente : {"ac", "dc"}) {
      if (miembro(a, fuente).is_null()) continue;
      if (falta) {
        ++fallidos;
        continue;
      }
      // Only the given source is replaced. If the copied plan holds {"ac": 1, "dc": 2} under this
      // key and the install gives only ac 5, the result is {"ac": 5, "dc": 2}. Settings that the
      // install does not mention keep the values copied from the base.
      plan["ajustes"][clave][fuente] = ps_entero(miembro(a, fuente));
    }
  }
  Json anterior = nullptr, anterior_nombre = nullptr;
  for (const auto& x : antes)
    if (x["activo"] == true) {
      anterior = x["guid"];
      anterior_nombre = x["nombre"];
      break;
    }
  // Activation comes last, once the settings are written, and only for a JSON true; a missing
  // "activar" leaves the active plan as it was.
  if (miembro(e.arg, "activar") == true) activar_plan(e.estado, guid);
  return {{"existia", existia}, {"anterior", anterior}, {"anteriorNombre", anterior_nombre}, {"fallidos", fallidos}};
}

Json exportar(Entorno& e) {
  static const std::regex forma_guid("^[0-9a-fA-F-]{36}$");
  const std::string guid = ps_texto(miembro(e.arg, "guid"));
  const std::string texto = ps_texto(miembro(e.arg, "ruta"));
  if (!std::regex_match(guid, forma_guid)) throw Error("Plan de energía inválido.");
  // The ending is compared in lower case, so "Plan.POW" is accepted too.
  if (!plataforma::ascii_minusculas(texto).ends_with(".pow")) throw Error("El archivo tiene que terminar en .pow");
  const fs::path ruta(texto);
  if (texto.find('"') != std::string::npos || !ruta.is_absolute()) throw Error("Elegí dónde guardar el plan (.pow).");
  std::error_code ec;
  if (fs::is_regular_file(ruta, ec)) fs::remove(ruta, ec);
  Json& lista = planes(e.estado);
  auto it = buscar_plan(lista, guid);
  if (it == lista.end()) throw Error(std::string("No se pudo exportar el plan. ") + SIN_ESE_PLAN);
  // The GUID is left out of the file, so importing it later creates a plan under a new one.
  // "ajustes" is written only if the plan has it.
  Json pow = {{"nombre", miembro(*it, "nombre")}, {"descripcion", ps_texto(miembro(*it, "descripcion"))}};
  if (it->contains("ajustes")) pow["ajustes"] = (*it)["ajustes"];
  std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
  f << pow.dump();
  f.close();
  // Closing flushes the stream, so its state now covers a failed open, write or flush; without the
  // close, a late write error would go unseen.
  if (!f || !fs::is_regular_file(ruta, ec))
    throw Error("No se pudo exportar el plan. No se puede crear el archivo: " + texto);
  return {{"ok", true}};
}

// ImportarPlan of comun.ps1, which both import scripts call.
Json importar_plan(Entorno& e, const std::string& texto) {
  // Checks the path, reads the file and adds its plan to the list, inactive. The answer carries
  // the new GUID, which the import command stores as what its undo deletes.
  const fs::path ruta(texto);
  std::error_code ec;
  if (!plataforma::ascii_minusculas(texto).ends_with(".pow") || texto.find('"') != std::string::npos ||
      !fs::is_regular_file(ruta, ec))
    throw Error("Elegí un archivo de plan de energía (.pow).");
  const auto t = leer_archivo(ruta);
  // Parsing without exceptions turns malformed text into a discarded value, and an unreadable file
  // becomes null, so both end in the same error below.
  const Json pow = t ? Json::parse(*t, nullptr, false) : Json();
  if (!t || pow.is_discarded() || !miembro(pow, "nombre").is_string())
    throw Error("Windows no pudo importar el plan. El archivo no es un plan de energía válido.");
  // powercfg accepts a file whose plan is already there (same GUID) and adds nothing.
  if (const Json& g = miembro(pow, "guid"); g.is_string() && existe_plan(e.estado, g.get<std::string>()))
    throw Error("Se importó el archivo pero no apareció ningún plan nuevo.");
  // Each import gets a fresh GUID, so undoing a deletion brings the plan back under a different
  // GUID from the one it had.
  const std::string guid = guid_nuevo();
  Json plan = {{"guid", guid}, {"nombre", pow["nombre"]}, {"activo", false}};
  if (pow.contains("ajustes")) plan["ajustes"] = pow["ajustes"];
  planes(e.estado).push_back(std::move(plan));
  e.cambiado = true;
  // Built from `guid` and `pow` because `plan` has been moved into the list.
  return {{"guid", guid}, {"nombre", pow["nombre"]}};
}

// A backup in the backups folder (the backups library in front).
Json plan_importar(Entorno& e) {
  return importar_plan(e, archivo_de_respaldo(e.arg, ps_texto(miembro(e.arg, "ruta"))).string());
}

// The user's own .pow file, anywhere (no backups library in front).
Json importar(Entorno& e) { return importar_plan(e, ps_texto(miembro(e.arg, "ruta"))); }

// Area "baterias": the Win32_Battery instances (any: a notebook).
Json listar(Entorno& e) {
  return {{"planes", planes_energia(e.estado)}, {"bateria", !ps_lista(miembro(e.estado, "baterias")).empty()}};
}

}  // namespace

// Ties each function to the name of the stored script it stands for, the same constants that the
// commands and the module's undo table use. One function can therefore serve several callers:
// plan_energia answers the activation command, its undo and the guardian's repair.
void registrar_energia(Tabla& t) {
  t.agregar(scripts::energia::listar.nombre, listar);
  t.agregar(scripts::energia::deshacer_plan_borrar.nombre, plan_borrar);
  t.agregar(scripts::energia::deshacer_plan_energia.nombre, plan_energia);
  t.agregar(scripts::energia::deshacer_plan_importar.nombre, plan_importar);
  t.agregar(scripts::energia::copiar_maximo.nombre, copiar_maximo);
  t.agregar(scripts::energia::instalar.nombre, instalar);
  t.agregar(scripts::energia::exportar.nombre, exportar);
  t.agregar(scripts::energia::importar.nombre, importar);
}

}  // namespace lumo::sim
