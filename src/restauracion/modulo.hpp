// The registration of the module restauracion (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& restauracion_modulo();

}  // namespace lumo
