// What the program needs of features that this version does not carry yet
// (the overlay's frame-rate reader, the game-server tracker): each answers
// its failure text or does nothing, and none reports work it did not do.
// They start no background thread.
#pragma once
#include <cstdint>

#include "plataforma/host.hpp"
#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

// The overlay's PresentMon and the game-server tracker never start in this
// version: there is nothing to end or clear.
void superposicion_soltar();
void servidor_detener();

}  // namespace lumo
