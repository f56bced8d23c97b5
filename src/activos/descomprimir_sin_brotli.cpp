// The MinGW build has no brotli decoder library, so this build cannot serve
// the interface; it says so instead of answering an empty file.
#include "activos/activos.hpp"

namespace lumo {

Resultado<std::string> activo_descomprimir(const Activo& activo) {
  return fallo("Esta compilación no puede descomprimir " + std::string(activo.ruta) +
               ": le falta el descompresor brotli.");
}

}  // namespace lumo
