// The two entries the program adds to the desktop background's context menu
// (advanced start-up and the classic power plans): four String values.
#pragma once
#include "plataforma/resultado.hpp"

namespace lumo {

// The four specs {ruta, nombre, tipo: "String", valor} in write order; the
// entry key comes before its command subkey. Reads nothing, cannot fail.
Json ajustes_menu_escritorio();

// Whether `spec` names one of those four values (same ruta and nombre).
bool ajustes_menu_es_spec(const Json& spec);

}  // namespace lumo
