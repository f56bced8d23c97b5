// Cleanup: at start, the automatic cleanup's settings are loaded and its thread starts.
#include "limpieza/modulo.hpp"

#include "limpieza/limpieza.hpp"

namespace lumo {
namespace {

const Modulo MODULO{.nombre = "limpieza", .arrancar = [](plataforma::Host&) { limpieza_auto_arrancar(); }};

}  // namespace

const Modulo& limpieza_modulo() { return MODULO; }

}  // namespace lumo
