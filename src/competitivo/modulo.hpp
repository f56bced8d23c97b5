// The registration of the module competitivo (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& competitivo_modulo();

}  // namespace lumo
