// File operations that must not leave a cut file behind.
#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "plataforma/resultado.hpp"

namespace lumo::plataforma {

// Writes `contenido` to a temporary file in the same folder, flushes it to
// disk and renames it over `destino`, so a crash or a full disk leaves either
// the old file or the new one, never a cut one. Creates missing parent
// folders. The failure text is the system's description of the error.
[[nodiscard]] Resultado<void> escribir_atomico(const std::filesystem::path& destino,
                                               std::string_view contenido);

// The temporary files of escribir_atomico are named "<destino>.tmp-<pid>-<n>",
// the id of the saving process first, so that a file a crash left behind can
// be told from one a running save still writes. The pid of such a name, or
// nothing when `nombre` is not one.
std::optional<unsigned long> pid_de_temporal(std::string_view nombre);
// The id of this process, as those names carry it.
unsigned long pid_propio();

// Removes from `carpeta` (not its subfolders) the temporary files of saves
// whose process is gone: files named as above whose pid is not a running
// process of this program (our executable or one beside it, such as the
// simulated Windows). Answers how many it removed; a folder that cannot be
// listed removes nothing.
std::size_t limpiar_temporales_huerfanos(const std::filesystem::path& carpeta);

// Reads the whole file as bytes. Failure: the system's description.
[[nodiscard]] Resultado<std::string> leer_archivo(const std::filesystem::path& ruta);

// Appends one buffer with a single write, creating the file when missing;
// the file is opened shared for reading, writing and deleting.
[[nodiscard]] Resultado<void> anexar_archivo(const std::filesystem::path& ruta,
                                             std::string_view contenido);

// The system's description of the last error / of an error code.
std::string descripcion_error(int codigo);
// The same for the error codes of std::filesystem, as UTF-8 (the C++
// library's own text on Windows is in the ANSI code page).
std::string descripcion_error(const std::error_code& ec);

}  // namespace lumo::plataforma
