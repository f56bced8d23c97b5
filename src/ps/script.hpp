#pragma once
#include <chrono>
#include <string_view>

namespace lumo::ps {

// How long a script may run before the runner ends it: most answer in a
// second or two; the long tools (Windows repairs, program installs and
// removals) declare the long deadline in their .ps1 with a line
// "# lumo-plazo: <segundos>".
inline constexpr std::chrono::seconds PLAZO_PREDETERMINADO{60};
inline constexpr std::chrono::seconds PLAZO_LARGO{30 * 60};

// A stored PowerShell script, embedded at build time from a .ps1 file.
// `texto` begins with the comment line "# lumo-script: <nombre>".
struct Script {
  std::string_view nombre;  // "<modulo>/<archivo>", e.g. "ajustes/leer"
  std::string_view texto;
  std::chrono::seconds plazo = PLAZO_PREDETERMINADO;
};

}  // namespace lumo::ps
