// The overlay over the real Linux host: the loop of the program follows the
// simulated Windows' foreground game (LUMO_WINDOWS_SIMULADO), creating,
// placing and hiding the real transparent window. Runs until its standard
// input closes. Driven by ventana.py under Xvfb.
#include <iostream>
#include <string>

#include "plataforma/hilos.hpp"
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
    hilo_lanzar("entrada", [&app] {
      std::string linea;
      while (std::getline(std::cin, linea)) {
      }
      app.salir(0);
    });
    return {};
  };
  auto aplicacion = host_construir(std::move(c), {argv, argv + argc});
  if (!aplicacion) {
    std::cerr << aplicacion.error() << "\n";
    return 101;
  }
  // As the program's exit handling does: the loop stops before the host goes.
  auto codigo = (*aplicacion)->ejecutar([](Host&, EventoEjecucion e) {
    if (e == EventoEjecucion::salida) superposicion_detener();
  });
  return codigo ? *codigo : 101;
}
