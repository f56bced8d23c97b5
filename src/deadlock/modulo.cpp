// Deadlock's graphics: no undo kinds, no guardian keys, nothing to start.
#include "deadlock/modulo.hpp"

namespace lumo {
namespace {

const Modulo MODULO{.nombre = "deadlock"};

}  // namespace

const Modulo& deadlock_modulo() { return MODULO; }

}  // namespace lumo
