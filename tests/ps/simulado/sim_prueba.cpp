// A simulator with test handlers only: one more on a counter in the state,
// answered back; and the prologue's PlanesEnergia as the handlers see it.
#include "plataforma/linux/simulado/simulado.hpp"

namespace {

void registrar_prueba(lumo::sim::Tabla& t) {
  t.agregar("prueba/contar", [](lumo::sim::Entorno& e) -> lumo::Json {
    lumo::Json& n = lumo::simulado::area(e.estado, "contador", 0);
    n = n.get<int>() + 1;
    e.cambiado = true;
    return {{"contador", n}};
  });
  t.agregar("prueba/planes", [](lumo::sim::Entorno& e) -> lumo::Json { return lumo::sim::planes_energia(e.estado); });
}

}  // namespace

int main() { return lumo::sim::principal(registrar_prueba); }
