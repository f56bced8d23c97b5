// config.json: the program's own settings, read once and cached.
#include "config/config.hpp"

#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "config/estado.hpp"
#include "plataforma/archivos.hpp"
#include "plataforma/rutas.hpp"

namespace lumo {
namespace {

// File name under the roaming data folder, shared by the path, the read and the save so that they
// cannot drift apart.
constexpr std::string_view ARCHIVO = "config.json";
constexpr const char* SIN_CARPETA =
    "No se pudo guardar la configuración: no se encontró la carpeta de datos de la aplicación.";

// Guards cache and nothing else; code that touches cache has to hold it.
std::mutex candado;
std::optional<ConfigApp> cache;  // nothing = not loaded yet

}  // namespace

Json config_a_json(const ConfigApp& config) { return Json{{"cerrarABandeja", config.cerrarABandeja}}; }

Resultado<ConfigApp> config_desde_json(const Json& valor) {
  if (!valor.is_object()) return fallo("La configuración no es un objeto JSON.");
  ConfigApp c;
  if (auto it = valor.find("cerrarABandeja"); it != valor.end()) {
    if (!it->is_boolean()) return fallo("El valor de cerrarABandeja tiene que ser verdadero o falso.");
    c.cerrarABandeja = it->get<bool>();
  }
  return c;
}

void to_json(Json& j, const ConfigApp& config) { j = config_a_json(config); }

void from_json(const Json& j, ConfigApp& config) {
  auto c = config_desde_json(j);
  // 302 is the library's own id for a value of the wrong type. The target is assigned after this
  // check, so a throw leaves the caller's object as it was.
  if (!c) throw Json::type_error::create(302, c.error(), &j);
  config = *c;
}

Resultado<std::size_t> config_preparar_carpetas() {
  std::size_t borrados = 0;
  std::string fallos;
  // Both folders are tried even if the first fails, and the messages are joined with a space. A
  // single failure makes the whole answer a failure, although the other folder was still created
  // and swept.
  for (auto dir : {plataforma::dir_datos(), plataforma::dir_datos_locales()}) {
    if (!dir) {
      fallos += (fallos.empty() ? "" : " ") + dir.error();
      continue;
    }
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    if (ec) {
      fallos += (fallos.empty() ? "" : " ") + ("No se pudo crear la carpeta " + plataforma::ruta_a_texto(*dir) +
                                               ": " + plataforma::descripcion_error(ec));
      continue;
    }
    borrados += plataforma::limpiar_temporales_huerfanos(*dir);
  }
  // A folder that cannot be resolved is not reported here, because the loop above has already
  // recorded that failure.
  if (auto local = plataforma::dir_datos_locales())
    borrados += plataforma::limpiar_temporales_huerfanos(*local / "icono");
  if (!fallos.empty()) return fallo(fallos);
  return borrados;
}

Resultado<std::filesystem::path> config_ruta() { return estado_ruta(ARCHIVO); }

ConfigApp config_leer() {
  // Held across the file read, so callers racing for the first read wait and then share one cached
  // value.
  std::lock_guard b(candado);
  if (cache) return *cache;
  ConfigApp c;
  if (auto j = estado_leer(ARCHIVO)) {
    // A rejected shape leaves c at its defaults, the same as a missing file.
    if (auto leida = config_desde_json(*j)) c = *leida;
  }
  cache = c;
  return c;
}

Resultado<void> config_guardar(const ConfigApp& config) {
  // Reporting success without a file would lose the setting at the next start.
  if (!config_ruta()) return fallo(SIN_CARPETA);
  // The file is written before the lock is taken, so readers are not held up by the disk and a
  // failed write returns with the cache untouched.
  if (auto r = estado_guardar(ARCHIVO, config_a_json(config), Sangria::compacta); !r) return r;
  std::lock_guard b(candado);
  cache = config;
  return {};
}

void config_descartar_cache() {
  std::lock_guard b(candado);
  cache.reset();
}

}  // namespace lumo
