// The list of every module's simulations (generated into
// generated/simulado/registros.cpp from LUMO_MODULOS).
#pragma once
#include "plataforma/linux/simulado/simulado.hpp"

namespace lumo::sim {

// Adds every module's handlers to the table, lowest module first.
void registrar_modulos(Tabla& t);

}  // namespace lumo::sim
