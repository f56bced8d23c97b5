// The history of changes. No copy lives in memory: every operation reads the
// file anew and writes it whole, all under one lock.
#include "historial/historial.hpp"

#include <algorithm>
#include <mutex>
#include <system_error>

#include "config/estado.hpp"
#include "plataforma/archivos.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/tiempo.hpp"

namespace lumo {
namespace {

constexpr std::string_view ARCHIVO = "historial.json";
constexpr std::string_view PREFIJO_GUARDAR = "No se pudo guardar el historial: ";

// std::mutex is released when its holder leaves by an exception, so one
// failed operation never locks the history for the rest of the process.
std::mutex candado;

// The file as read: its entries, or the mark that it is there but unusable.
struct Lectura {
  // Empty whenever `danado` is set, since a partly read list is never answered.
  std::vector<Cambio> lista;
  bool danado = false;
};

// One bad entry rejects the whole text. Skipping it instead would make the next save write the
// list back without it.
Resultado<std::vector<Cambio>> analizar_lista(const std::string& texto) {
  auto j = json_analizar(texto, Duplicadas::malformado);
  if (!j || !j->is_array()) return fallo("historial malformado");
  std::vector<Cambio> lista;
  lista.reserve(j->size());
  for (const auto& e : *j) {
    auto c = cambio_desde_json(e);
    if (!c) return fallo(c.error());
    lista.push_back(std::move(*c));
  }
  return lista;
}

// Takes no lock itself: callers hold `candado`, through the save if there is one. A missing file
// is an empty history, but one that exists and cannot be read or parsed is marked damaged, so that
// guardar does not write over it.
Lectura leer() {
  auto ruta = historial_ruta();
  if (!ruta) return {};
  std::error_code ec;
  if (!std::filesystem::exists(*ruta, ec)) return {};
  auto texto = plataforma::leer_archivo(*ruta);
  if (!texto) return {{}, true};
  auto lista = analizar_lista(*texto);
  if (!lista) return {{}, true};
  return {std::move(*lista), false};
}

// `danado` must come from a leer made under the same lock, for it decides whether the existing
// file is set aside before the new one is written. If setting it aside fails, nothing is written.
Resultado<void> guardar(const std::vector<Cambio>& lista, bool danado) {
  auto ruta = historial_ruta();
  if (!ruta) return fallo(std::string(PREFIJO_GUARDAR) + ruta.error());
  if (danado) {
    // The damaged file keeps every change recorded before the damage, with
    // its undo data: set it aside instead of writing over it.
    if (auto a = estado_apartar(ARCHIVO); !a) return fallo(std::string(PREFIJO_GUARDAR) + a.error());
  }
  auto texto = json_texto(historial_a_json(lista), Sangria::dos_espacios);
  if (auto r = plataforma::escribir_atomico(*ruta, texto); !r)
    return fallo(std::string(PREFIJO_GUARDAR) + r.error());
  return {};
}

// Accepts both ways the library holds a whole number: parsed text gives unsigned, a value built
// from a signed integer does not. -1 and 3.0 are refused, so reading the number as uint64
// afterwards cannot wrap.
bool es_entero_sin_signo(const Json& v) {
  return v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
}

}  // namespace

JsonOrdenado cambio_a_json(const Cambio& c) {
  JsonOrdenado j = JsonOrdenado::object();
  j["id"] = c.id;
  j["fecha"] = c.fecha;
  j["tipo"] = c.tipo;
  j["descripcion"] = c.descripcion;
  j["deshacer"] = JsonOrdenado(c.deshacer);
  j["deshecho"] = c.deshecho;
  return j;
}

// Members are checked in turn and the first bad one gives the error. Only `deshacer` may be
// missing, and its type is not checked.
Resultado<Cambio> cambio_desde_json(const Json& v) {
  if (!v.is_object()) return fallo("una entrada del historial no es un objeto");
  auto texto = [&](const char* clave, std::string& destino) {
    auto it = v.find(clave);
    if (it == v.end() || !it->is_string()) return false;
    destino = it->get<std::string>();
    return true;
  };
  Cambio c;
  if (!texto("id", c.id) || !texto("tipo", c.tipo) || !texto("descripcion", c.descripcion))
    return fallo("una entrada del historial no tiene id, tipo o descripcion");
  auto fecha = v.find("fecha");
  if (fecha == v.end() || !es_entero_sin_signo(*fecha)) return fallo("una entrada del historial no tiene fecha");
  c.fecha = fecha->get<std::uint64_t>();
  auto deshecho = v.find("deshecho");
  if (deshecho == v.end() || !deshecho->is_boolean()) return fallo("una entrada del historial no tiene deshecho");
  c.deshecho = deshecho->get<bool>();
  if (auto d = v.find("deshacer"); d != v.end()) c.deshacer = *d;
  return c;
}

JsonOrdenado historial_a_json(const std::vector<Cambio>& lista) {
  JsonOrdenado j = JsonOrdenado::array();
  for (const auto& c : lista) j.push_back(cambio_a_json(c));
  return j;
}

// Creates the data directory when needed, so even a read can create it; a directory that already
// exists is no error.
Resultado<std::filesystem::path> historial_ruta() {
  auto dir = plataforma::dir_datos();
  if (!dir) return fallo(dir.error());
  std::error_code ec;
  std::filesystem::create_directories(*dir, ec);
  if (ec) return fallo(plataforma::descripcion_error(ec));
  return *dir / std::string(ARCHIVO);
}

Resultado<std::filesystem::path> historial_ruta_respaldos() {
  auto dir = plataforma::dir_datos();
  if (!dir) return fallo(dir.error());
  auto respaldos = *dir / "respaldos";
  std::error_code ec;
  std::filesystem::create_directories(respaldos, ec);
  if (ec) return fallo(plataforma::descripcion_error(ec));
  return respaldos;
}

// A damaged file gives an empty list here, just as a missing one does.
std::vector<Cambio> historial_cargar() {
  std::lock_guard b(candado);
  return leer().lista;
}

// The file is read first only to learn whether it is damaged; its entries are replaced by `lista`.
Resultado<void> historial_guardar(const std::vector<Cambio>& lista) {
  std::lock_guard b(candado);
  return guardar(lista, leer().danado);
}

Resultado<void> historial_agregar(std::string_view tipo, std::string_view descripcion, std::optional<Json> deshacer) {
  std::lock_guard b(candado);
  auto [lista, danado] = leer();
  Cambio c;
  // Clock plus current length: with three entries at 1000 ms the id is "1000-3". The length tells
  // apart entries added within one millisecond, as each addition makes the list longer.
  c.id = std::to_string(plataforma::ahora_ms()) + "-" + std::to_string(lista.size());
  c.fecha = plataforma::ahora_ms();
  c.tipo = tipo;
  c.descripcion = descripcion;
  c.deshacer = deshacer ? std::move(*deshacer) : Json(nullptr);
  lista.push_back(std::move(c));
  return guardar(lista, danado);
}

Resultado<void> historial_marcar_deshecho(std::string_view id) {
  std::lock_guard b(candado);
  auto [lista, danado] = leer();
  auto it = std::find_if(lista.begin(), lista.end(), [&](const Cambio& c) { return c.id == id; });
  if (it != lista.end()) it->deshecho = true;
  // An unknown id changes no entry, yet the file is still written and the answer is that of the
  // save.
  return guardar(lista, danado);
}

// Answers a copy, so marking the entry as undone has to go through historial_marcar_deshecho.
std::optional<Cambio> historial_buscar(std::string_view id) {
  std::lock_guard b(candado);
  auto lista = leer().lista;
  auto it = std::find_if(lista.begin(), lista.end(), [&](const Cambio& c) { return c.id == id; });
  if (it == lista.end()) return std::nullopt;
  return *it;
}

std::vector<Cambio> historial_listar() {
  std::lock_guard b(candado);
  auto lista = leer().lista;
  // historial_agregar appends at the end, so reversing puts the newest entry first.
  std::reverse(lista.begin(), lista.end());
  return lista;
}

// Must not take `candado` itself: historial_listar locks it, and the mutex is not recursive.
JsonOrdenado historial_listar_json() { return historial_a_json(historial_listar()); }

}  // namespace lumo
