// Files that another program keeps writing (a game's console log): opened
// for reading only, sharing reading, writing and deletion with the writer,
// so that the game is never kept from writing, truncating or deleting it.
//
// Windows: CreateFileW with FILE_SHARE_READ | FILE_SHARE_WRITE |
// FILE_SHARE_DELETE, GetFileInformationByHandle, ReadFile.
// Linux: open, fstat, pread (Linux never locks a file against its writer).
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "plataforma/resultado.hpp"

namespace lumo::plataforma {

struct DatosArchivo {
  std::uint64_t tamano = 0;
  std::uint64_t modificado_ms = 0;  // last write, ms since the Unix epoch (0 before it)
};

// Failure: the system's description.
[[nodiscard]] Resultado<DatosArchivo> archivo_compartido_datos(const std::filesystem::path& ruta);
// At most `maximo` bytes from offset `desde` (fewer at the end of the file,
// none beyond it).
[[nodiscard]] Resultado<std::string> archivo_compartido_leer(const std::filesystem::path& ruta, std::uint64_t desde,
                                                             std::size_t maximo);

}  // namespace lumo::plataforma
