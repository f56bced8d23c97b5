// The connection test: a running test ends when the program exits.
#include "conexion/modulo.hpp"

#include "conexion/conexion.hpp"

namespace lumo {
namespace {

const Modulo MODULO{.nombre = "conexion", .al_salir = conexion_parar};

}  // namespace

const Modulo& conexion_modulo() { return MODULO; }

}  // namespace lumo
