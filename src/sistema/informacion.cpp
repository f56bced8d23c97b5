#include "sistema/informacion.hpp"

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
  co_return r;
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
