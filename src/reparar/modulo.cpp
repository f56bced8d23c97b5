// The repair tools: no undo kinds (a repair cannot be reverted), no
// background work.
#include "reparar/modulo.hpp"

namespace lumo {
namespace {

const Modulo MODULO{.nombre = "reparar"};

}  // namespace

const Modulo& reparar_modulo() { return MODULO; }

}  // namespace lumo
