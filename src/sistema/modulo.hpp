// The registration of the module sistema (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& sistema_modulo();

}  // namespace lumo
