// The registration of the module servidor (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& servidor_modulo();

}  // namespace lumo
