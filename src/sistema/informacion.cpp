#include "sistema/informacion.hpp"

#include "plataforma/equipo.hpp"
#include "ps/ps.hpp"
#include "sistema/scripts.hpp"

namespace lumo {

namespace sc = scripts::sistema;

tareas::Tarea<Resultado<Json>> usuario() {
  auto r = co_await ps_ejecutar_async(sc::usuario);
  co_return r;
}

tareas::Tarea<Resultado<Json>> pc_id() {
  auto r = co_await ps_ejecutar_async(sc::pc_id);
  if (!r) co_return r;
  // The name is what the user sees; the hardware id is what tells their PCs
  // apart. Without one (null) the page falls back to the name.
  auto trabajo = []() -> Resultado<std::string> { return plataforma::id_equipo(); };
  auto id = co_await tareas::bloqueante(trabajo);
  Json respuesta = r->is_object() ? std::move(*r) : Json::object();
  respuesta["id"] = id ? Json(*id) : Json(nullptr);
  co_return respuesta;
}

tareas::Tarea<Resultado<Json>> ombrevaleos_estado() {
  auto r = co_await ps_ejecutar_async(sc::ombrevaleos_estado);
  co_return r;
}

tareas::Tarea<Resultado<Json>> datos_pc() {
  auto r = co_await ps_ejecutar_async(sc::datos_pc);
  co_return r;
}

Json bateria_json(const plataforma::DatosBateria& d) {
  return {{"hay", true},          {"fabricante", d.fabricante}, {"modelo", d.modelo}, {"quimica", d.quimica},
          {"diseno", d.diseno},   {"actual", d.actual},         {"ciclos", d.ciclos}, {"relativa", d.relativa}};
}

tareas::Tarea<Resultado<Json>> bateria() {
  // The driver never fails for the user: whatever it cannot give (no
  // battery interface, no answer, no capacity, a failed job) falls back to
  // the script.
  auto trabajo = []() -> Resultado<std::optional<plataforma::DatosBateria>> { return plataforma::bateria_listar(); };
  auto driver = co_await tareas::bloqueante(trabajo);
  if (driver && *driver) co_return bateria_json(**driver);
  auto r = co_await ps_ejecutar_async(sc::bateria);
  co_return r;
}

}  // namespace lumo
