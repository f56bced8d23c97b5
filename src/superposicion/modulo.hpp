/*
 * Gives access to the overlay's module record, for its registration.
 */
#pragma once
#include "plataforma/modulo.hpp"

namespace lumo {

const Modulo& superposicion_modulo();

}  // namespace lumo
