// Play hours: the tracker's thread starts with the program.
#include "horas/modulo.hpp"

#include "horas/rastreador.hpp"

namespace lumo {
namespace {

const Modulo MODULO{.nombre = "horas", .arrancar = horas_arrancar};

}  // namespace

const Modulo& horas_modulo() { return MODULO; }

}  // namespace lumo
