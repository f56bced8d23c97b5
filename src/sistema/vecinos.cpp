#include "sistema/vecinos.hpp"

namespace lumo {

void superposicion_soltar() {}
void servidor_detener() {}

}  // namespace lumo
