// RAM release: at start, the settings are loaded and the automatic thread starts.
#include "ram/modulo.hpp"

#include "ram/ram.hpp"

namespace lumo {
namespace {

const Modulo MODULO{.nombre = "ram", .arrancar = [](plataforma::Host&) { ram_auto_arrancar(); }};

}  // namespace

const Modulo& ram_modulo() { return MODULO; }

}  // namespace lumo
