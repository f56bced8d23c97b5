// The registration of the module apps (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& apps_modulo();

}  // namespace lumo
