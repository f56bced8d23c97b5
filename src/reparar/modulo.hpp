// The registration of the module reparar (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& reparar_modulo();

}  // namespace lumo
