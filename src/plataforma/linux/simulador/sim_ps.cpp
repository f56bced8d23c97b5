// Simulations of the runner's own scripts.
#include "plataforma/linux/simulador/simulador.hpp"

namespace lumo::sim {
namespace {

Registro es_admin{"ps/es_admin", [](Entorno& e) -> Json {
                    const Json& admin = simulado::area(e.estado, "admin", true);
                    return {{"admin", admin.is_boolean() ? admin.get<bool>() : false}};
                  }};

}  // namespace
}  // namespace lumo::sim
