/*
 * Connects the page's update commands to one shared updater, so a download sees what the check
 * found. Each command first obtains the updater, answers the settings error if there is none, and
 * otherwise hands the slow call to tareas::bloqueante and awaits it.
 */
#include "actualizacion/comandos.hpp"

#include <memory>

namespace lumo {
namespace {

// The program's one updater, built from the build's settings on first use;
// a build without them answers why on every command.
Resultado<actualizacion::Actualizador*> actualizador() {
  // A static local is initialised once, even under simultaneous first calls. A failure is kept as
  // well, so it lasts until the program restarts.
  static const auto unico = []() -> Resultado<std::shared_ptr<actualizacion::Actualizador>> {
    auto a = actualizacion::ajustes_de_la_app();
    if (!a) return fallo(std::move(a.error()));
    return std::make_shared<actualizacion::Actualizador>(std::move(*a));
  }();
  if (!unico) return fallo(std::string(unico.error()));
  return unico->get();
}

}  // namespace

tareas::Tarea<Resultado<Json>> actualizacion_buscar() {
  auto a = actualizador();
  if (!a) co_return fallo(std::move(a.error()));
  actualizacion::Actualizador* u = *a;
  co_return co_await tareas::bloqueante([u]() -> Resultado<Json> {
    auto r = u->buscar();
    if (!r) return fallo(std::move(r.error()));
    // The inner optional is empty when nothing newer exists, which becomes null.
    return *r ? Json(**r) : Json(nullptr);
  });
}

tareas::Tarea<Resultado<void>> actualizacion_descargar(plataforma::Host& app) {
  auto a = actualizador();
  if (!a) co_return fallo(std::move(a.error()));
  actualizacion::Actualizador* u = *a;
  // The job holds a bare pointer, so the host must outlive the download.
  plataforma::Host* h = &app;
  co_return co_await tareas::bloqueante([u, h] {
    return u->descargar([h](const Json& e) { h->emitir("main", "actualizacion-progreso", e); });
  });
}

tareas::Tarea<Resultado<void>> actualizacion_instalar() {
  auto a = actualizador();
  if (!a) co_return fallo(std::move(a.error()));
  actualizacion::Actualizador* u = *a;
  co_return co_await tareas::bloqueante([u] { return u->instalar(); });
}

}  // namespace lumo
