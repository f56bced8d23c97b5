// The registration of the module energia (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& energia_modulo();

}  // namespace lumo
