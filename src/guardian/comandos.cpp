// The guardian's commands and thread.
#include "guardian/comandos.hpp"

#include "plataforma/hilos.hpp"

namespace lumo::guardian {

void hilo(plataforma::Host& app, const plataforma::Dormir& dormir) {
  // Guarded separately from the loop, so that a failed adoption doesn't keep the periodic passes
  // from starting.
  plataforma::proteger([&] { guardian_adoptar_y_revisar(app); });
  plataforma::periodico_correr({PRIMERA_PASADA, ENTRE_PASADAS}, dormir, [&] {
    // Each wake-up reads the file again: switching the guardian on or off
    // and the watch list's changes count from the next one.
    if (!guardian_cargar().activo) return;
    if (guardian_cargar().vigilados.empty()) return;
    (void)guardian_revisar(app, true);
  });
}

}  // namespace lumo::guardian

namespace lumo {

// Adopting first lets the answer include entries that come from the history. This can run a whole
// repair pass, so the call may block for long; guardian_estado hands it to tareas::bloqueante for
// that reason.
Json guardian_resumen(plataforma::Host& app) {
  guardian_adoptar_y_revisar(app);
  const guardian::Datos d = guardian_cargar();
  Json vigilados = Json::object();
  for (const auto& [clave, v] : d.vigilados)
    vigilados[clave] = {{"nombre", v.nombre}, {"datos", v.datos}, {"desde", v.desde}, {"estado", v.estado}};
  Json eventos = Json::array();
  for (const auto& e : d.eventos)
    eventos.push_back({{"fecha", e.fecha}, {"clave", e.clave}, {"nombre", e.nombre}, {"accion", e.accion}});
  return {{"activo", d.activo},
          {"repara", guardian::REPARA},
          {"vigilados", std::move(vigilados)},
          {"eventos", std::move(eventos)},
          {"ultima", d.ultima ? Json(*d.ultima) : Json(nullptr)},
          {"reparados", d.reparados}};
}

tareas::Tarea<Resultado<Json>> guardian_estado(plataforma::Host& app) {
  co_return co_await tareas::bloqueante([&app] { return Resultado<Json>(guardian_resumen(app)); });
}

// `app` is captured by reference and must outlive the task.
tareas::Tarea<Resultado<Json>> guardian_revisar_tarea(plataforma::Host& app, bool reparar) {
  co_return co_await tareas::bloqueante([&app, reparar] { return Resultado<Json>(guardian_revisar(app, reparar)); });
}

void guardian_configurar(bool activo) {
  // The lock spans both the load and the save; a change written between them by another holder
  // would otherwise be overwritten with old data.
  auto candado = guardian::bloquear();
  auto d = guardian_cargar();
  d.activo = activo;
  guardian_guardar(d);
}

// The thread keeps a reference to `app` for as long as its loop runs, so `app` must live at least
// that long.
void guardian_arrancar(plataforma::Host& app) {
  plataforma::hilo_lanzar("guardian", [&app] { guardian::hilo(app, plataforma::dormir_real()); });
}

}  // namespace lumo
