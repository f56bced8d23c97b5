// What the program needs of features that this version does not carry yet
// (the overlay's frame-rate reader): each answers
// its failure text or does nothing, and none reports work it did not do.
// They start no background thread.
#pragma once
#include <cstdint>

#include "plataforma/host.hpp"
#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

// The overlay's PresentMon never starts in this version: there is nothing
// to end. (The game-server tracking ends with its own module at exit.)
void superposicion_soltar();

}  // namespace lumo
