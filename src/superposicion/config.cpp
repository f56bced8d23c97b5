/*
 * Converts the overlay's settings record to JSON and back, stores it in its file and keeps the
 * process-wide copy. Loading and saving do their parsing and disk work first and take the mutex
 * only to swap the cache and move the generation counter. A save passes through shape check, size
 * limits, path, unreadable file and write in that order, and a failure at any step returns before
 * the cache is touched. Readers get copies of the cache, never references into it.
 */
#include "superposicion/config.hpp"

#include <atomic>
#include <mutex>

#include "config/estado.hpp"
#include "plataforma/archivos.hpp"
#include "plataforma/texto.hpp"

namespace lumo {
namespace {

constexpr std::string_view ARCHIVO = "superposicion.json";

std::mutex cerrojo;
// Empty until the first load or successful save, and again after superposicion_config_olvidar;
// readers then get a default record.
std::optional<ConfigSuperposicion> cache;
// Moved under the lock, after every change of the cache.
std::atomic<std::uint64_t> generacion{0};

// Nothing here makes config_de_json reject the whole record, so one bad entry is never dropped
// silently from the list.
std::optional<JuegoConfig> juego_de_json(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  JuegoConfig r;
  bool con_proceso = false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "proceso") {
      if (!it->is_string()) return std::nullopt;
      r.proceso = it->get<std::string>();
      con_proceso = true;
    } else if (it.key() == "activo") {
      if (!it->is_boolean()) return std::nullopt;
      r.activo = it->get<bool>();
    } else {
      // The two known names never land in `otros`, so juego_a_json cannot overwrite them when it
      // writes these members back.
      r.otros.emplace(it.key(), *it);
    }
  }
  if (!con_proceso) return std::nullopt;
  return r;
}

// Whether the file now there holds settings the overlay can read (a missing
// file counts as fine: there is nothing to lose).
bool archivo_legible() {
  auto ruta = estado_ruta(ARCHIVO);
  if (!ruta) return true;
  std::error_code ec;
  // The error_code overload does not throw; a check that fails answers false and so counts as a
  // missing file.
  if (!std::filesystem::exists(*ruta, ec)) return true;
  auto texto = plataforma::leer_archivo(*ruta);
  if (!texto) return true;  // unreadable: the write will say why
  auto j = json_analizar(*texto);
  return j && config_de_json(*j).has_value();
}

// Whether every text of the value (strings and member names, at any depth)
// is within SUPERPOSICION_DATO_MAXIMO bytes.
bool textos_razonables(const Json& v) {
  if (v.is_string()) return v.get_ref<const std::string&>().size() <= SUPERPOSICION_DATO_MAXIMO;
  if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it)
      if (it.key().size() > SUPERPOSICION_DATO_MAXIMO || !textos_razonables(*it)) return false;
  } else if (v.is_array()) {
    for (const auto& x : v)
      if (!textos_razonables(x)) return false;
  }
  // Numbers, booleans and null have no text to measure and pass.
  return true;
}

// Measures the text about to be written, not the one received, so dropped top-level members do not
// count. A text of exactly 2,097,152 bytes still passes.
Resultado<void> config_razonable(const ConfigSuperposicion& c, const std::string& texto) {
  if (texto.size() > SUPERPOSICION_TEXTO_MAXIMO)
    return fallo("La configuración de la superposición es demasiado grande.");
  if (c.tecla.size() > SUPERPOSICION_TECLA_MAXIMA)
    return fallo("El nombre de la tecla de la superposición es demasiado largo.");
  for (const auto& j : c.juegos) {
    if (plataforma::utf16_largo(j.proceso) > plataforma::NOMBRE_ARCHIVO_MAXIMO)
      return fallo("El proceso de un juego de la superposición es demasiado largo.");
    for (const auto& [k, v] : j.otros)
      if (k.size() > SUPERPOSICION_DATO_MAXIMO || !textos_razonables(v))
        return fallo("Un dato de un juego de la superposición es demasiado largo.");
  }
  return {};
}

}  // namespace

JsonOrdenado juego_a_json(const JuegoConfig& j) {
  JsonOrdenado r = JsonOrdenado::object();
  r["proceso"] = j.proceso;
  r["activo"] = j.activo;
  // Going through text turns the Json value into the ordered type at every depth.
  for (const auto& [k, v] : j.otros) r[k] = JsonOrdenado::parse(v.dump());
  return r;
}

JsonOrdenado config_a_json(const ConfigSuperposicion& c) {
  JsonOrdenado r = JsonOrdenado::object();
  r["activo"] = c.activo;
  r["tecla"] = c.tecla;
  // Set explicitly so that a record without games writes an empty array, which config_de_json
  // accepts.
  r["juegos"] = JsonOrdenado::array();
  for (const auto& j : c.juegos) r["juegos"].push_back(juego_a_json(j));
  return r;
}

// Starts from a default record and overwrites what is present: {"tecla":"F8"} gives activo true,
// tecla F8 and no games, while {"activo":1} gives nothing.
std::optional<ConfigSuperposicion> config_de_json(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  ConfigSuperposicion r;
  if (auto it = j.find("activo"); it != j.end()) {
    if (!it->is_boolean()) return std::nullopt;
    r.activo = it->get<bool>();
  }
  if (auto it = j.find("tecla"); it != j.end()) {
    if (!it->is_string()) return std::nullopt;
    r.tecla = it->get<std::string>();
  }
  if (auto it = j.find("juegos"); it != j.end()) {
    if (!it->is_array()) return std::nullopt;
    for (const auto& e : *it) {
      auto juego = juego_de_json(e);
      if (!juego) return std::nullopt;
      r.juegos.push_back(std::move(*juego));
    }
  }
  return r;
}

std::string config_texto(const ConfigSuperposicion& c) { return json_texto(config_a_json(c), Sangria::dos_espacios); }

Resultado<std::filesystem::path> superposicion_ruta() {
  auto ruta = estado_ruta(ARCHIVO);
  if (!ruta) return ruta;
  std::error_code ec;
  std::filesystem::create_directories(ruta->parent_path(), ec);
  if (ec) return fallo(plataforma::descripcion_error(ec));
  return ruta;
}

// `leida` stays at the defaults unless path, read, parse and conversion all succeed; the cache is
// replaced either way.
void superposicion_cargar() {
  ConfigSuperposicion leida;
  if (auto ruta = superposicion_ruta()) {
    if (auto texto = plataforma::leer_archivo(*ruta)) {
      if (auto j = json_analizar(*texto)) {
        if (auto c = config_de_json(*j)) leida = std::move(*c);
      }
    }
  }
  std::lock_guard l(cerrojo);
  cache = std::move(leida);
  // Moved after the cache and under the same lock. Moved earlier, a reader could pair the new
  // number with the old record and not look again.
  generacion.fetch_add(1, std::memory_order_release);
}

ConfigSuperposicion superposicion_config() {
  std::lock_guard l(cerrojo);
  return cache ? *cache : ConfigSuperposicion{};
}

JsonOrdenado superposicion_leer() { return config_a_json(superposicion_config()); }

Resultado<void> superposicion_guardar(const Json& config) {
  auto c = config_de_json(config);
  if (!c) return fallo("La configuración de la superposición no es válida: revisá que cada juego tenga su proceso.");
  // Serialised once, so the text checked against the limits is the very text written.
  const std::string texto = config_texto(*c);
  if (auto r = config_razonable(*c, texto); !r) return r;
  auto ruta = superposicion_ruta();
  if (!ruta) return fallo(ruta.error());
  // If the unreadable file cannot be moved aside the save stops here, because the write below
  // would replace it.
  if (!archivo_legible()) {
    if (auto r = estado_apartar(ARCHIVO); !r)
      return fallo("No se pudo guardar la superposición: " + r.error());
  }
  if (auto r = estado_guardar_texto(ARCHIVO, texto, "No se pudo guardar la superposición: "); !r) return r;
  std::lock_guard l(cerrojo);
  cache = std::move(*c);
  generacion.fetch_add(1, std::memory_order_release);
  return {};
}

std::uint64_t superposicion_config_generacion() { return generacion.load(std::memory_order_acquire); }

void superposicion_config_olvidar() {
  std::lock_guard l(cerrojo);
  cache.reset();
  generacion.fetch_add(1, std::memory_order_release);
}

}  // namespace lumo
