// The registration of the module limpieza (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& limpieza_modulo();

}  // namespace lumo
