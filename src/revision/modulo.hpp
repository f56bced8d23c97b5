// The registration of the module revision (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& revision_modulo();

}  // namespace lumo
