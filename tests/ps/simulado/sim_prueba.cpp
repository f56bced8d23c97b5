// A test handler: one more on a counter in the state, answered back.
#include "plataforma/linux/simulador/simulador.hpp"

namespace {
lumo::sim::Registro contar{"prueba/contar", [](lumo::sim::Entorno& e) -> lumo::Json {
                             lumo::Json& n = lumo::simulado::area(e.estado, "contador", 0);
                             n = n.get<int>() + 1;
                             e.cambiado = true;
                             return {{"contador", n}};
                           }};
}  // namespace

// The prologue's PlanesEnergia as the handlers see it.
namespace {
lumo::sim::Registro planes{"prueba/planes", [](lumo::sim::Entorno& e) -> lumo::Json {
                             return lumo::sim::planes_energia(e.estado);
                           }};
}  // namespace
