// The small system commands: at start, the check of the start-with-Windows
// entry; at exit, the release of the overlay's resources.
#include "sistema/modulo.hpp"

#include "fps/superposicion_cuadros.hpp"
#include "sistema/inicio_windows.hpp"

namespace lumo {
namespace {

void lanzar(plataforma::Host& app) {
  tareas::lanzar(inicio_windows_verificar(app));
}

void al_salir() { superposicion_soltar(); }

const Modulo MODULO{.nombre = "sistema", .lanzar = lanzar, .al_salir = al_salir};

}  // namespace

const Modulo& sistema_modulo() { return MODULO; }

}  // namespace lumo
