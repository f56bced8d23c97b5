// The competitive preferences: the automatic mode's switches and the saved
// session settings per game, one record in competitivo-auto.json (compact),
// read once per run and kept in memory.
#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plataforma/resultado.hpp"

namespace lumo {

struct Prefs {
  bool automatico = true;
  std::vector<std::string> apagados;          // game ids with the automatic mode off
  std::map<std::string, Json> configs;        // game id -> saved ConfigSesion (any JSON value)
  std::map<std::string, std::string> procesos;  // game id -> process name that replaces the detected one
  std::vector<std::string> manuales;          // executables added by hand
  std::string planJuegoGuid;                  // "" lets the apply script choose
  bool migrado = false;
};

// A process name that may reach a registry path (the image-file options of
// the game's executable): a plain file-name stem, with none of \ / : * ? [ ] "
// nor control characters, not "." or "..", at most 255 bytes.
bool competitivo_nombre_proceso_valido(std::string_view nombre);
// A power plan's GUID as powercfg writes it (8-4-4-4-12 hexadecimal digits).
bool competitivo_guid_valido(std::string_view guid);

// Strict reading: an object (unknown keys ignored, missing keys defaulted, a
// repeated key or a value of another type is an error) or an array of at
// most seven values in the record's order. Also refused, since the values
// reach the session's scripts, which run elevated: a `procesos` value that
// is neither empty nor a plain process name, and a `planJuegoGuid` that is
// neither empty nor a GUID.
[[nodiscard]] Resultado<Prefs> prefs_desde_json(const Json& valor);
// The same from text, repeated keys detected; surrounding white space only.
[[nodiscard]] Resultado<Prefs> prefs_desde_texto(std::string_view texto);
// The record in the file's key order.
JsonOrdenado prefs_a_json(const Prefs& prefs);
// For the command table (the `prefs` argument and the answer): from_json
// throws std::invalid_argument with the reading's text.
void to_json(Json& j, const Prefs& prefs);
void from_json(const Json& j, Prefs& prefs);

[[nodiscard]] Resultado<std::filesystem::path> competitivo_config_ruta();

// Never fails: the file once per run, else the defaults.
Prefs competitivo_auto_leer();
[[nodiscard]] Resultado<void> competitivo_config_guardar(const Prefs& prefs);

// Commands: the save of a whole record, and of the plan for playing alone.
// A save that cannot persist (no data directory, a folder or file that
// cannot be written) fails with a Spanish text and keeps the previous copy.
[[nodiscard]] Resultado<void> competitivo_auto_guardar(const Prefs& prefs);
[[nodiscard]] Resultado<void> competitivo_plan_juego(const std::string& guid);

// The running-process names: executable names lower-cased without ".exe".
std::set<std::string> competitivo_procesos_abiertos();

// Runs the discovery when none ran yet or the last is an hour old.
void competitivo_config_refrescar();

std::vector<std::pair<std::string, std::string>> competitivo_manuales_leer();

struct JuegoSuperposicion {
  std::string id;
  std::string nombre;
  std::string proceso;  // lower case
};
std::vector<JuegoSuperposicion> competitivo_juegos_superposicion();

// Forgets the in-memory copy (tests; the program reads the file once).
void competitivo_prefs_descartar_cache();

}  // namespace lumo
