// The registration of the module horas (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& horas_modulo();

}  // namespace lumo
