// Simulations of the runner's own scripts. The prologue and the registry
// library are only prepended to other scripts; registro.cpp simulates the
// library for the handlers of those.
#include "plataforma/linux/simulado/simulado.hpp"
#include "ps/scripts.hpp"

namespace lumo::sim {

void registrar_ps(Tabla& t) {
  t.agregar(scripts::ps::es_admin.nombre, [](Entorno& e) -> Json {
    const Json& admin = simulado::area(e.estado, "admin", true);
    return {{"admin", admin.is_boolean() ? admin.get<bool>() : false}};
  });
}

}  // namespace lumo::sim
