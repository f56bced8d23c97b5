#include "sistema/vecinos.hpp"

namespace lumo {

void servidor_detener() {}

}  // namespace lumo
