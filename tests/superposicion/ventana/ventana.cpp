// The overlay over the real Linux host: the loop of the program follows the
// simulated Windows' foreground game (LUMO_WINDOWS_SIMULADO), creating,
// placing and hiding the real transparent window. Runs until its standard
// input closes. Driven by ventana.py under Xvfb.
#include "comun/programa_host.hpp"
#include "plataforma/host.hpp"
#include "superposicion/bucle.hpp"

using namespace lumo;
using namespace lumo::plataforma;

int main(int argc, char** argv) {
  ConfiguracionHost c;
  c.nombre = "Prueba de superposición";
  c.id = "com.ombrevale.lumo.prueba-superposicion";
  c.recurso = [](std::string_view) {
    return Recurso{"<!doctype html><title>superposicion</title><body style='background:transparent'></body>",
                   "text/html"};
  };
  c.preparar = [](Host& app) -> Resultado<void> {
    superposicion_arrancar(app);
    prueba::salir_al_cerrar_entrada(app);
    return {};
  };
  // As the program's exit handling does: the loop stops before the host goes.
  return prueba::correr_host(std::move(c), argc, argv, [](Host&, EventoEjecucion e) {
    if (e == EventoEjecucion::salida) superposicion_detener();
  });
}
