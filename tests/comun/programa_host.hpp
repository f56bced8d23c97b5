// What the small test programs over the real host share: they run until
// their standard input closes, and end the way the program does.
#pragma once
#include <functional>
#include <iostream>
#include <string>
#include <utility>

#include "plataforma/hilos.hpp"
#include "plataforma/host.hpp"

namespace lumo::prueba {

// Ends `app`'s loop with 0 once standard input closes (the test's way to stop
// the program).
inline void salir_al_cerrar_entrada(plataforma::Host& app) {
  plataforma::hilo_lanzar("entrada", [&app] {
    std::string linea;
    while (std::getline(std::cin, linea)) {
    }
    app.salir(0);
  });
}

// Builds the host from `c` and runs its loop: the loop's exit code, or 101
// when the loop failed or the host could not be built (said on stderr).
inline int correr_host(plataforma::ConfiguracionHost c, int argc, char** argv,
                       std::function<void(plataforma::Host&, plataforma::EventoEjecucion)> al_evento = {}) {
  auto aplicacion = plataforma::host_construir(std::move(c), {argv, argv + argc});
  if (!aplicacion) {
    std::cerr << aplicacion.error() << "\n";
    return 101;
  }
  auto codigo = (*aplicacion)->ejecutar(std::move(al_evento));
  return codigo ? *codigo : 101;
}

}  // namespace lumo::prueba
