// The temperature driver's installer: no undo kinds (the driver is removed
// from Windows' own list of applications), no background work.
#include "temperatura/modulo.hpp"

namespace lumo {
namespace {

const Modulo MODULO{.nombre = "temperatura"};

}  // namespace

const Modulo& temperatura_modulo() { return MODULO; }

}  // namespace lumo
