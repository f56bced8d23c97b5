// The registration of the module restos (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& restos_modulo();

}  // namespace lumo
