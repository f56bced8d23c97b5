// Competitive mode: what the rest of the program must know of it.
#include "competitivo/modulo.hpp"

namespace lumo {
namespace {

const Modulo MODULO{.nombre = "competitivo"};

}  // namespace

const Modulo& competitivo_modulo() { return MODULO; }

}  // namespace lumo
