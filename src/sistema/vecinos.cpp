#include "sistema/vecinos.hpp"

#include "config/estado.hpp"
#include "registro/registro.hpp"

namespace lumo {

void superposicion_soltar() {}
void servidor_detener() {}

bool competitivo_restaurar(plataforma::Host&, bool comprobar, std::uint64_t) {
  // No session is ever recorded in memory; with `comprobar` only that one
  // would count.
  if (comprobar) return false;
  auto previo = estado_leer("competitivo.json");
  if (!previo) return false;  // missing or damaged: nothing to restore
  registro_escribir("AVISO", "competitivo",
                    "Quedó una sesión competitiva sin restaurar en competitivo.json y esta versión todavía no "
                    "puede restaurarla.");
  return false;
}

tareas::Tarea<void> competitivo_restaurar_tarea_arranque(plataforma::Host& app) {
  co_await tareas::bloqueante([&app]() -> Resultado<bool> { return competitivo_restaurar(app, false, 0); });
}

tareas::Tarea<void> competitivo_restaurar_tarea_ventana(plataforma::Host& app) {
  co_await tareas::bloqueante([&app]() -> Resultado<bool> { return competitivo_restaurar(app, false, 0); });
  app.salir(0);
}

tareas::Tarea<void> competitivo_restaurar_tarea_bandeja(plataforma::Host& app) {
  co_await tareas::bloqueante([&app]() -> Resultado<bool> { return competitivo_restaurar(app, false, 0); });
  app.salir(0);
}

}  // namespace lumo
