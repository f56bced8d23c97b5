#include "historial/respaldos.hpp"

#include "plataforma/rutas.hpp"
#include "plataforma/texto.hpp"

namespace lumo {
namespace fs = std::filesystem;
namespace {

// Windows compares paths without regard to case; Linux does not.
constexpr bool RUTAS_SIN_MAYUSCULAS = fs::path::preferred_separator == '\\';

std::string comparable(const fs::path& parte) {
  std::string t = plataforma::ruta_a_texto(parte);
  return RUTAS_SIN_MAYUSCULAS ? plataforma::ascii_minusculas(t) : t;
}

// `ruta` lies strictly below `carpeta` (both already resolved).
bool debajo_de(const fs::path& ruta, const fs::path& carpeta) {
  auto r = ruta.begin();
  for (auto c = carpeta.begin(); c != carpeta.end(); ++c, ++r) {
    if (c->empty()) continue;  // the trailing separator of "a/b/"
    if (r == ruta.end() || comparable(*r) != comparable(*c)) return false;
  }
  for (; r != ruta.end(); ++r)
    if (!r->empty()) return true;
  return false;
}

}  // namespace

Resultado<fs::path> historial_archivo_de_respaldo(std::string_view ruta, const fs::path& respaldos) {
  const auto fuera = [] { return fallo(std::string(TEXTO_FUERA_DE_RESPALDOS)); };
  if (ruta.empty()) return fuera();
  const fs::path p = plataforma::texto_a_ruta(ruta);
  if (!p.is_absolute()) return fuera();
  for (const auto& parte : p)
    if (parte == "..") return fuera();
  // Links are resolved before comparing, so a link inside the folder that
  // points elsewhere is judged by where it leads.
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(respaldos, ec);
  if (ec) return fuera();
  const fs::path real = fs::weakly_canonical(p, ec);
  if (ec) return fuera();
  if (!debajo_de(real, base)) return fuera();
  return real;
}

}  // namespace lumo
