// Environment variables and the command line as UTF-8 (the Win32 side
// converts at its edge).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumo::plataforma {

// The variable's value; nothing when it is not set.
std::optional<std::string> entorno_leer(std::string_view nombre);
void entorno_poner(std::string_view nombre, std::string_view valor);
void entorno_quitar(std::string_view nombre);

// This process's arguments, the program first. On Windows they come from
// the wide command line (GetCommandLineW, CommandLineToArgvW), since the
// narrow argv of main has lost what the code page cannot hold; `argv` is
// the fallback when that fails. On Linux, argv as it is.
std::vector<std::string> argumentos_del_proceso(int argc, char** argv);

}  // namespace lumo::plataforma
