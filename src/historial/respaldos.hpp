// The backups folder's checks: undo data that imports or registers files
// (registry exports, task XML files, exported power plans) may only name
// files inside it. The same check runs again in the scripts, through the
// library scripts::historial::respaldos.
#pragma once
#include <filesystem>
#include <string_view>

#include "plataforma/resultado.hpp"

namespace lumo {

inline constexpr std::string_view TEXTO_FUERA_DE_RESPALDOS =
    "Ese cambio apunta a un archivo fuera de la carpeta de respaldos; no se deshizo.";

// Whether `ruta` names a file inside the backups folder: an absolute path
// without "..", which after resolving links still lies below `respaldos`.
// Answers the resolved path.
[[nodiscard]] Resultado<std::filesystem::path> historial_archivo_de_respaldo(std::string_view ruta,
                                                                           const std::filesystem::path& respaldos);

}  // namespace lumo
