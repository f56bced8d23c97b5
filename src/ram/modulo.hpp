// The registration of the module ram (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& ram_modulo();

}  // namespace lumo
