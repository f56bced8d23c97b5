// Both targets: the clean-up of temporary files that cut saves left behind.
#include "plataforma/archivos.hpp"

#include <charconv>
#include <system_error>

#include "plataforma/interno.hpp"
#include "plataforma/rutas.hpp"

namespace lumo::plataforma {

// Parses from the right, so a destination that itself contains ".tmp-" keeps it:
// "a.json.tmp-4242-7" gives 4242. A marker at position 0 is refused, since no destination name
// precedes it.
std::optional<unsigned long> pid_de_temporal(std::string_view nombre) {
  constexpr std::string_view MARCA = ".tmp-";
  auto marca = nombre.rfind(MARCA);
  if (marca == std::string_view::npos || marca == 0) return std::nullopt;
  std::string_view resto = nombre.substr(marca + MARCA.size());
  auto guion = resto.find('-');
  if (guion == std::string_view::npos || guion == 0 || guion + 1 == resto.size()) return std::nullopt;
  for (char c : resto.substr(guion + 1))
    if (c < '0' || c > '9') return std::nullopt;
  unsigned long pid = 0;
  auto pid_texto = resto.substr(0, guion);
  // Conversion must consume the whole text before the dash: "12x" stops at the x and a number too
  // large for unsigned long sets ec, so both are refused.
  auto [fin, ec] = std::from_chars(pid_texto.data(), pid_texto.data() + pid_texto.size(), pid);
  if (ec != std::errc() || fin != pid_texto.data() + pid_texto.size()) return std::nullopt;
  return pid;
}

std::size_t limpiar_temporales_huerfanos(const std::filesystem::path& carpeta) {
  std::size_t borrados = 0;
  try {
    std::error_code ec;
    std::filesystem::directory_iterator it(carpeta, ec);
    if (ec) return 0;
    for (const auto& entrada : it) {
      // A file that cannot be examined or removed sets only e2, so the loop goes on with the next
      // entry.
      std::error_code e2;
      if (!entrada.is_regular_file(e2)) continue;
      auto pid = pid_de_temporal(ruta_a_texto(entrada.path().filename()));
      // A running save may still be writing its temporary, so a live process's file stays.
      if (!pid || interno::proceso_propio_vivo(*pid)) continue;
      if (std::filesystem::remove(entrada.path(), e2)) ++borrados;
    }
  } catch (...) {
    // The listing broke off: what was not reached waits for the next start.
  }
  return borrados;
}

}  // namespace lumo::plataforma
