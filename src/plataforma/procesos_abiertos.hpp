// The names of the running processes, lower case and without ".exe"
// (a Toolhelp32 snapshot on Windows, /proc on Linux). Empty when the
// processes cannot be listed.
#pragma once
#include <set>
#include <string>

namespace lumo::plataforma {

std::set<std::string> procesos_abiertos();

// "Steam.EXE" -> "steam": lower case (ASCII) and without a trailing ".exe".
std::string nombre_proceso_normalizado(std::string nombre);

}  // namespace lumo::plataforma
