// The registration of the module conexion (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& conexion_modulo();

}  // namespace lumo
