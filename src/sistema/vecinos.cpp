#include "sistema/vecinos.hpp"

namespace lumo {

Resultado<Json> ram_limpiar() {
  return fallo("La liberación de memoria todavía no está disponible en esta versión.");
}

void superposicion_soltar() {}
void servidor_detener() {}

}  // namespace lumo
