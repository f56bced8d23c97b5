// The registration of the module ajustes (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& ajustes_modulo();

}  // namespace lumo
