// The registration of the module inicio (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& inicio_modulo();

}  // namespace lumo
