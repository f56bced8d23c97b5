// Restore points: no undo kinds (a restore point is not reverted from the
// history), no background work.
#include "restauracion/modulo.hpp"

namespace lumo {
namespace {

const Modulo MODULO{.nombre = "restauracion"};

}  // namespace

const Modulo& restauracion_modulo() { return MODULO; }

}  // namespace lumo
