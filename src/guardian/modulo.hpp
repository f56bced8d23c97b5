// The registration of the module guardian (see plataforma/modulo.hpp).
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& guardian_modulo();

}  // namespace lumo
