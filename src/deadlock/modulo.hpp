// The registration of the module deadlock (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& deadlock_modulo();

}  // namespace lumo
