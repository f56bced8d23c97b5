#include "sistema/vecinos.hpp"

namespace lumo {

void superposicion_soltar() {}

}  // namespace lumo
