// The registration of the module lanzamiento (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& lanzamiento_modulo();

}  // namespace lumo
