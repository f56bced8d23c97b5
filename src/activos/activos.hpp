// The interface's files, built into the program compressed and served to both
// windows: brotli (quality 11, 22-bit window) on Linux, zlib (level 9) on
// Windows, whose tool chain has that decoder. The table never changes at run time.
#pragma once
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "plataforma/resultado.hpp"

namespace lumo {

struct Activo {
  std::string_view ruta;        // request path, begins with "/"
  std::string_view comprimido;  // one whole brotli (Linux) or zlib (Windows) stream
  std::string_view tipo;        // content type from the extension
};

// Exact path, case-sensitive; nullptr when it is not in the table.
const Activo* activo_buscar(std::string_view ruta);

// The path, then path + ".html", path + "/index.html", and last "/index.html",
// so a window never gets a not-found page. `al_faltar` is told every path that
// missed (the host notes them in its log). nullptr only when the table is
// empty (the interface was not built).
const Activo* activo_resolver(std::string_view ruta,
                              const std::function<void(std::string_view)>& al_faltar = {});

// The stored file as it was built.
[[nodiscard]] Resultado<std::string> activo_descomprimir(const Activo& activo);

// Every file, sorted by path.
std::span<const Activo> activos_todos();

// "'sha256-<base64>'" of each inline script of the pages, for a content
// security policy's script-src (empty when the pages have none).
std::span<const std::string_view> activos_hashes_scripts();

}  // namespace lumo
