// The registrations of the competitive mode's simulations, which
// registrar_competitivo calls in turn.
#pragma once
#include "plataforma/linux/simulado/simulado.hpp"

namespace lumo::sim {

void registrar_competitivo(Tabla& t);
void registrar_competitivo_juegos(Tabla& t);  // game discovery

}  // namespace lumo::sim
