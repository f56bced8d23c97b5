/*
 * Gives the rest of the program the alerts' shared, read-only registration.
 */
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& alertas_modulo();

}  // namespace lumo
