// The guardian's watch list: the changes the user made through the program
// (tweaks, network tweaks, service start types, the active power plan) kept
// under watch keys in guardian.json, so a later pass can put them back when
// Windows or another program reverts them.
//
// Watch keys are a kind, a colon and an identifier ("ajuste:<tweak id>",
// "red:<network tweak id>", "servicio:<service name>") or the bare kind
// "energia". The kind of a key is its text up to the first colon, or the
// whole key when it has none.
//
// Lock order: the guardian lock may be taken while the tweaks' lock is held,
// never the reverse; it is never held while a script runs.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plataforma/resultado.hpp"

namespace lumo::guardian {

// One watched change.
struct Vigilado {
  std::string nombre;   // shown to the user
  Json datos;           // what the pass needs to re-read and re-apply it
  std::uint64_t desde = 0;  // ms since the epoch of the last (re)watch
  std::string estado;   // "ok", "revertido", "error"; empty when never set
};

// One guardian event (written by the pass).
struct Evento {
  std::uint64_t fecha = 0;
  std::string clave;
  std::string nombre;
  std::string accion;  // "reparado", "revertido", "error"
};

// The whole guardian state, as stored in guardian.json.
struct Datos {
  bool activo = true;
  std::map<std::string, Vigilado> vigilados;  // ascending byte order of the key
  std::vector<Evento> eventos;                // newest first
  std::optional<std::uint64_t> ultima;
  std::uint64_t reparados = 0;
  bool adoptado = false;
};

// Parses the file's text. Anything that is not the whole record (bad JSON, a
// wrong type anywhere, a required member missing) gives nothing.
std::optional<Datos> datos_desde_texto(std::string_view texto);
// Two-space indented text, members in their declared order.
std::string datos_a_texto(const Datos& datos);

// The guardian lock: every load-modify-save of guardian.json holds it.
std::unique_lock<std::mutex> bloquear();

// The kind of a watch key.
std::string_view tipo_de_clave(std::string_view clave);

// The watch keys that undoing a history change touches, derived from its
// `deshacer` value (empty for kinds the guardian does not watch).
std::vector<std::string> claves_de_cambio(const Json& deshacer);

// Whether the passes re-apply what they find reverted (rather than only
// report it): they always do.
inline constexpr bool REPARA = true;

inline constexpr std::chrono::seconds PRIMERA_PASADA{120};
inline constexpr std::chrono::seconds ENTRE_PASADAS{1800};

}  // namespace lumo::guardian

namespace lumo {

// Path of guardian.json, or nothing when the data directory is unknown.
std::optional<std::filesystem::path> guardian_ruta();
// Loads the state (missing, unreadable or malformed file: the defaults). No lock.
guardian::Datos guardian_cargar();
// Saves the state; failures are not reported. A damaged file there is moved
// aside first; when that move fails the file stays as it is, nothing is
// written and the log says why. No lock: the caller holds it.
void guardian_guardar(const guardian::Datos& datos);

// Puts a change under watch (replacing an entry with the same key).
void guardian_vigilar(std::string clave, std::string nombre, Json datos);
// Takes a key out of the watch list (an absent key is ignored; the file is
// rewritten anyway). Also the body of the command `guardian_olvidar`.
void guardian_olvidar(std::string_view clave);
// Forgets the keys that a history change touched, before it is undone.
void guardian_olvidar_cambio(const Json& deshacer);

// The watch entries whose key is of the given kind, in ascending key order.
std::vector<std::pair<std::string, guardian::Vigilado>> guardian_claves_de_tipo(
    const guardian::Datos& datos, std::string_view tipo);

}  // namespace lumo
