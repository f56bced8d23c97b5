// The program's data directories and its own path.
//
// Windows: the known folders RoamingAppData / LocalAppData + com.ombrevale.lumo.
// Linux: $XDG_CONFIG_HOME / $XDG_DATA_HOME (or ~/.config, ~/.local/share) + the same id.
// Both: LUMO_DIR_DATOS and LUMO_DIR_LOCAL override them (tests run in a temporary folder).
#pragma once
#include <filesystem>
#include <string_view>

#include "plataforma/resultado.hpp"

namespace lumo::plataforma {

inline constexpr std::string_view ID_APP = "com.ombrevale.lumo";

// Failure text when no directory can be found (no known folder; on Linux no
// absolute XDG variable and no $HOME): "No se encontró la carpeta de datos de
// la aplicación." (Windows: the system's description).
// Roaming data directory (state files, respaldos). Not created here.
[[nodiscard]] Resultado<std::filesystem::path> dir_datos();
// Local data directory (logs, web view data). Not created here.
[[nodiscard]] Resultado<std::filesystem::path> dir_datos_locales();
// Full path of the running executable.
[[nodiscard]] Resultado<std::filesystem::path> programa_propio();

// Path <-> UTF-8 text; invalid characters are replaced.
std::string ruta_a_texto(const std::filesystem::path& p);
std::filesystem::path texto_a_ruta(std::string_view utf8);

}  // namespace lumo::plataforma
