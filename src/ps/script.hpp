#pragma once
#include <string_view>

namespace lumo::ps {

// A stored PowerShell script, embedded at build time from a .ps1 file.
// `texto` begins with the comment line "# lumo-script: <nombre>".
struct Script {
  std::string_view nombre;  // "<modulo>/<archivo>", e.g. "ajustes/leer"
  std::string_view texto;
};

}  // namespace lumo::ps
