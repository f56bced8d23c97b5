// The competitive mode's simulations, one registration per part of the module.
#include "competitivo/simulado/registros.hpp"

namespace lumo::sim {

void registrar_competitivo(Tabla& t) { registrar_competitivo_juegos(t); }

}  // namespace lumo::sim
