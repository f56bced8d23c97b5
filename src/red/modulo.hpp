// The registration of the module red (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& red_modulo();

}  // namespace lumo
