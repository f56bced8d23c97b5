// Folders and volumes for the disk tool: the direct entries of a folder with
// each entry's own metadata (links are not followed), and the space of a
// volume. Windows: FindFirstFileExW, GetDiskFreeSpaceExW, GetDriveTypeW.
// Linux: the drives are folders under one root ($LUMO_DISCOS, else
// <local data>/discos): "C:\Juegos" is <root>/C/Juegos; readdir, fstatat
// without following links and statvfs do the same job there.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/resultado.hpp"

namespace lumo::plataforma {

struct EntradaCarpeta {
  std::string nombre;
  bool carpeta = false;
  // A reparse point (symbolic link, junction, mount point): never followed.
  bool enlace = false;
  std::uint64_t bytes = 0;  // a file's length as the metadata reports it
};

// The entries of `ruta` (a Windows path such as "C:\Juegos") in the order the
// file system gives them, without "." and "..". An entry whose metadata
// cannot be read is left out. Failure: the system's text for the opening.
[[nodiscard]] Resultado<std::vector<EntradaCarpeta>> carpeta_listar(std::string_view ruta);

struct Volumen {
  std::string letra;  // "C:"
  std::uint64_t total = 0;
  std::uint64_t libre = 0;
};

// The local fixed drives, by letter.
std::vector<Volumen> volumenes_fijos();

}  // namespace lumo::plataforma
