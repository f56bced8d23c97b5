// Frame-rate measurement: at exit, a measurement still running is stopped,
// the overlay's PresentMon is let go, and both of the program's PresentMon
// sessions are ended by name (a PresentMon killed before its end leaves its
// trace session running in Windows).
#include "fps/modulo.hpp"

#include "fps/medidor.hpp"
#include "fps/presentmon.hpp"
#include "fps/superposicion_cuadros.hpp"

namespace lumo {
namespace {

void al_salir() {
  (void)fps_detener_y_esperar(std::chrono::seconds(5));
  superposicion_soltar();
  fps_presentmon_terminar_todas();
}

const Modulo MODULO{.nombre = "fps", .al_salir = al_salir};

}  // namespace

const Modulo& fps_modulo() { return MODULO; }

}  // namespace lumo
