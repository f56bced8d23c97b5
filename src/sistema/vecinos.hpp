// What the program needs of features that this version does not carry yet
// (the game-server tracker): each answers
// its failure text or does nothing, and none reports work it did not do.
// They start no background thread.
#pragma once
#include <cstdint>

#include "plataforma/host.hpp"
#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

// The game-server tracker never starts in this version: there is nothing
// to end or clear.
void servidor_detener();

}  // namespace lumo
