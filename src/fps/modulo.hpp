// The registration of the module fps (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& fps_modulo();

}  // namespace lumo
