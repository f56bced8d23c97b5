// The backups library of the undo scripts (scripts/respaldos.ps1,
// ArchivoDeRespaldo) on the simulated Windows, for the handlers of the
// scripts it is prepended to. It answers no script of its own.
#pragma once
#include <filesystem>
#include <string>

#include "plataforma/linux/simulado/simulado.hpp"

namespace lumo::sim {

// The file `ruta` names, which must lie inside $arg.respaldos, named without
// "..", with no link leading out; otherwise the library's refusal
// (TEXTO_FUERA_DE_RESPALDOS).
std::filesystem::path archivo_de_respaldo(const Json& arg, const std::string& ruta);

}  // namespace lumo::sim
