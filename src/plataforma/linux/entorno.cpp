#include "plataforma/entorno.hpp"

#include <cstdlib>
#include <string>

namespace lumo::plataforma {

std::optional<std::string> entorno_leer(std::string_view nombre) {
  const char* v = std::getenv(std::string(nombre).c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

void entorno_poner(std::string_view nombre, std::string_view valor) {
  ::setenv(std::string(nombre).c_str(), std::string(valor).c_str(), 1);
}

void entorno_quitar(std::string_view nombre) { ::unsetenv(std::string(nombre).c_str()); }

std::vector<std::string> argumentos_del_proceso(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace lumo::plataforma
