// Bindings of the tweaks, the guardian and the undo of history entries.
#include "ajustes/abrir.hpp"
#include "ajustes/aplicar.hpp"
#include "ajustes/capas.hpp"
#include "ajustes/estado.hpp"
#include "ajustes/timer.hpp"
#include "ajustes_extra/audio.hpp"
#include "comandos/enlaces.hpp"
#include "deshacer/deshacer.hpp"
#include "guardian/guardian.hpp"

namespace lumo::comandos {

// The arguments are taken by value so that they live in the coroutine's own frame while it is
// suspended. A failed read ends the coroutine with that failure before ajustes_abrir is called.
tareas::Tarea<Resultado<Json>> e_ajustes_abrir(plataforma::Host&, Argumentos a) {
  LUMO_LEER_CO(id, a.leer<std::string>("id"));
  auto r = co_await ajustes_abrir(std::move(id));
  co_return r;
}

tareas::Tarea<Resultado<Json>> e_ajustes_aplicar(plataforma::Host&, Argumentos a) {
  // The keys are read in this order and the first failure is the answer: if both id and valor are
  // bad, the page hears about id.
  LUMO_LEER_CO(id, a.leer<std::string>("id"));
  LUMO_LEER_CO(valor, a.leer<std::string>("valor"));
  // Reading an optional key can fail too, and then nothing is applied.
  LUMO_LEER_CO(ejecutable, a.opcional<std::string>("ejecutable"));
  LUMO_LEER_CO(dispositivo, a.opcional<std::string>("dispositivo"));
  auto r = co_await ajustes_aplicar(std::move(id), std::move(valor), std::move(ejecutable), std::move(dispositivo));
  co_return r;
}

tareas::Tarea<Resultado<Json>> e_ajustes_audio_listar(plataforma::Host&, Argumentos) {
  auto r = co_await ajustes_audio_listar();
  co_return r;
}

tareas::Tarea<Resultado<Json>> e_ajustes_estado(plataforma::Host&, Argumentos) {
  auto r = co_await ajustes_estado();
  co_return r;
}

tareas::Tarea<Resultado<Json>> e_ajustes_juego_estado(plataforma::Host&, Argumentos a) {
  LUMO_LEER_CO(ejecutable, a.leer<std::string>("ejecutable"));
  auto r = co_await ajustes_juego_estado(std::move(ejecutable));
  co_return r;
}

Resultado<Json> e_ajustes_timer(plataforma::Host&, const Argumentos& a) {
  // valor reaches ajustes_timer still optional, so that function handles its absence.
  LUMO_LEER(valor, a.opcional<std::uint32_t>("valor"));
  return ajustes_timer(valor);
}

tareas::Tarea<Resultado<Json>> e_guardian_estado(plataforma::Host&, Argumentos) {
  auto r = co_await guardian_estado();
  co_return r;
}

Resultado<Json> e_guardian_olvidar(plataforma::Host&, const Argumentos& a) {
  LUMO_LEER(clave, a.leer<std::string>("clave"));
  // Answers null once the call returns; the only failure reported from here is that of reading
  // clave.
  guardian_olvidar(clave);
  return Json(nullptr);
}

tareas::Tarea<Resultado<Json>> e_historial_deshacer(plataforma::Host&, Argumentos a) {
  LUMO_LEER_CO(id, a.leer<std::string>("id"));
  // id is moved into the task, so it must not be used after this line.
  auto r = co_await historial_deshacer(std::move(id));
  co_return r;
}

}  // namespace lumo::comandos
