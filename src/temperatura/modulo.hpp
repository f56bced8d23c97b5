// The registration of the module temperatura (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& temperatura_modulo();

}  // namespace lumo
