// Launch options: no undo kinds, no guardian keys, nothing to start.
#include "lanzamiento/modulo.hpp"

namespace lumo {
namespace {

const Modulo MODULO{.nombre = "lanzamiento"};

}  // namespace

const Modulo& lanzamiento_modulo() { return MODULO; }

}  // namespace lumo
