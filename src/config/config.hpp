// The program's own configuration, config.json (compact), read once per
// process and cached.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "plataforma/json.hpp"
#include "plataforma/resultado.hpp"

namespace lumo {

struct ConfigApp {
  bool cerrarABandeja = true;  // closing the main window hides it to the tray
};

// {"cerrarABandeja":true}
Json config_a_json(const ConfigApp& config);
// Missing key -> default; other keys ignored; not an object or a key of
// another type -> failure.
[[nodiscard]] Resultado<ConfigApp> config_desde_json(const Json& valor);
// For Json::get<ConfigApp>() (from_json throws nlohmann's type_error on a bad shape).
void to_json(Json& j, const ConfigApp& config);
void from_json(const Json& j, ConfigApp& config);

[[nodiscard]] Resultado<std::filesystem::path> config_ruta();

// Never fails: any problem reading gives the defaults, which are cached too.
ConfigApp config_leer();

// Writes config.json and then updates the cache. On failure the cache keeps
// its value.
[[nodiscard]] Resultado<void> config_guardar(const ConfigApp& config);

// Start-up: creates the roaming data folder (the settings page offers to open
// it) and the local one, and removes from them the temporary files of saves
// that a crash cut short. Answers how many files it removed, or what failed.
[[nodiscard]] Resultado<std::size_t> config_preparar_carpetas();

// Forgets the cached configuration (tests; the program reads it once).
void config_descartar_cache();


}  // namespace lumo
