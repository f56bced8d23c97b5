// The registration of the module servicios (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& servicios_modulo();

}  // namespace lumo
