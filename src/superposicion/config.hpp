// The overlay's settings (superposicion.json): whether it is on, its
// show/hide key and one entry per game. The page stores its own layout inside
// the game entries; every member the backend does not read survives a save.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "plataforma/resultado.hpp"

namespace lumo {

struct JuegoConfig {
  std::string proceso;  // executable stem; matched without regard to case
  bool activo = false;  // carried to the page; the backend does not test it
  std::map<std::string, Json> otros;  // every other member, ascending byte order of names
};

struct ConfigSuperposicion {
  bool activo = true;
  std::string tecla = "Home";
  std::vector<JuegoConfig> juegos;
};

// The entry as the page sees it: proceso, activo, then the other members.
JsonOrdenado juego_a_json(const JuegoConfig& j);
JsonOrdenado config_a_json(const ConfigSuperposicion& c);

// Reads the record with the file's rules: missing members take their
// defaults, `proceso` is required in every game entry, other top-level
// members are dropped and other game members kept. Nothing when the value
// cannot be read (not an object, a member of the wrong type, an entry
// without `proceso`).
std::optional<ConfigSuperposicion> config_de_json(const Json& j);

// The file's text: two-space indentation, members in their fixed order.
std::string config_texto(const ConfigSuperposicion& c);

// <roaming data>/superposicion.json, creating the directory when missing.
[[nodiscard]] Resultado<std::filesystem::path> superposicion_ruta();

// Start-up: reads the file into the process-wide cache; any problem gives
// the defaults, silently.
void superposicion_cargar();

// The cached record (the defaults before anything was loaded).
ConfigSuperposicion superposicion_config();

// Moves whenever the cached record changes (loaded, saved, forgotten): a
// reader that keeps its own copy clones the record again only when this
// moved since its copy, and sees every change at its next look. A copy taken
// after reading this is at least as new as the value read.
std::uint64_t superposicion_config_generacion();

// The command: the record as JSON.
JsonOrdenado superposicion_leer();

// What the command takes: the saved text (the page's layout of a few hundred
// games fits many times over), the key name (the longest key name is a
// dozen letters), each process name (a file name: 260 UTF-16 units) and
// every other text of a game entry, at any depth, member names included.
inline constexpr std::size_t SUPERPOSICION_TEXTO_MAXIMO = 2u << 20;
inline constexpr std::size_t SUPERPOSICION_TECLA_MAXIMA = 64;
inline constexpr std::size_t SUPERPOSICION_DATO_MAXIMO = 4096;

// The command: writes the whole record and then replaces the cache; the
// previous settings stay in force when the write fails. A file there that
// the overlay could not read is moved aside first, never overwritten. A
// record over the limits above is refused with nothing written or cached.
[[nodiscard]] Resultado<void> superposicion_guardar(const Json& config);

// Tests: empties the cache, as before start-up.
void superposicion_config_olvidar();

}  // namespace lumo
