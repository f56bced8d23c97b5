// The simulated Windows: the machine state that stands in on Linux for what
// only Windows has (registry hives, power plans, services ...). One JSON file;
// each top-level key is an area owned by the module that simulates it, which
// also defaults it when it is missing:
//   "admin": bool
//   "registro": { "HKCU\\Software\\...": { "<valor>": {"tipo": "DWord", "valor": 1} } }
//   "planes": [ {"guid", "nombre", "activo"} ]
//   "lanzados": [ {"programa", "argumentos", "ms"} ]   (programs we would have started)
// Only linked on Linux.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/resultado.hpp"

namespace lumo::simulado {

// $LUMO_WINDOWS_SIMULADO, else <local data>/windows-simulado.json.
[[nodiscard]] Resultado<std::filesystem::path> ruta_estado();

// The machine a missing file stands for: administrator, Windows 11 23H2,
// the three usual power plans.
Json estado_por_defecto();

// Reads the state; a missing file is the default machine, and missing areas
// of the default machine are filled in. A file that does not parse is a
// failure (nothing is overwritten).
[[nodiscard]] Resultado<Json> cargar();
// Writes the state whole through a temporary file and a rename.
[[nodiscard]] Resultado<void> guardar(const Json& estado);

// Exclusive lock (flock on "<state>.lock") held across load-change-save so
// that parallel runs do not lose each other's writes.
class Cerrojo {
 public:
  Cerrojo(Cerrojo&& otro) noexcept;
  Cerrojo& operator=(Cerrojo&&) = delete;
  Cerrojo(const Cerrojo&) = delete;
  ~Cerrojo();

 private:
  friend Resultado<Cerrojo> bloquear();
  explicit Cerrojo(int fd) : fd_(fd) {}
  int fd_;
};
[[nodiscard]] Resultado<Cerrojo> bloquear();

// The area `clave` of the state, created with `defecto` when missing.
Json& area(Json& estado, std::string_view clave, Json defecto);

// ---- Registry -------------------------------------------------------------
// Keys are written "HKCU\\Software\\..." / "HKLM\\..."; any of the forms
// "HKCU:\\...", "HKEY_CURRENT_USER\\...", "Registry::HKEY_CURRENT_USER\\..."
// is accepted and normalised. Paths match case-insensitively. The default
// value has the name "". Values are {"tipo": "DWord"|"String"|"QWord"|
// "Binary"|"MultiString"|"ExpandString", "valor": ...}.

// Canonical form ("HKCU\\A\\B"), or nothing for an unknown hive.
std::optional<std::string> reg_normalizar(std::string_view ruta);
// The stored value object, or nullptr.
const Json* reg_valor(const Json& estado, std::string_view clave, std::string_view nombre);
// The key exists (stored itself, or as the parent of a stored key).
bool reg_existe(const Json& estado, std::string_view clave);
// Creates the key when missing (like New-Item -Force).
void reg_crear_clave(Json& estado, std::string_view clave);
// Sets a value, creating the key when missing.
void reg_poner(Json& estado, std::string_view clave, std::string_view nombre,
               std::string_view tipo, Json valor);
// Answer whether something was removed.
bool reg_borrar_valor(Json& estado, std::string_view clave, std::string_view nombre);
bool reg_borrar_clave(Json& estado, std::string_view clave);  // with its subkeys
// Names of the direct subkeys / of the values of a key (stored spelling).
std::vector<std::string> reg_subclaves(const Json& estado, std::string_view clave);
std::vector<std::string> reg_valores(const Json& estado, std::string_view clave);

}  // namespace lumo::simulado
