#include "red/red.hpp"

#include "guardian/guardian.hpp"
#include "historial/historial.hpp"
#include "ps/ps.hpp"
#include "red/guiones.hpp"
#include "red/scripts.hpp"

namespace lumo {
namespace {

// Plain functions: braced JSON inside the coroutines below trips g++ 12.
Json argumento(const std::string& id, bool optimizado) { return {{"id", id}, {"optimizado", optimizado}}; }

// After the change: the history entry, whose undo data is the apply
// script's argument that puts it back, then the watch.
Resultado<void> anotar(const std::string& id, const std::string& nombre, bool optimizado) {
  const Json deshacer = {{"tipo", "red"}, {"id", id}, {"optimizado", !optimizado}, {"nombre", nombre}};
  const std::string descripcion = optimizado ? "Optimizaste " + nombre : "Volviste " + nombre + " a como viene Windows";
  if (auto h = historial_agregar("red", descripcion, deshacer); !h) return h;
  if (optimizado)
    guardian_vigilar("red:" + id, nombre, {{"id", id}});
  else
    guardian_olvidar("red:" + id);
  return {};
}

}  // namespace

tareas::Tarea<Resultado<Json>> red_estado() {
  auto r = co_await ps_ejecutar_async(red::LEER);
  co_return r;
}

tareas::Tarea<Resultado<Json>> red_aplicar(std::string id, std::string nombre, bool optimizado) {
  auto r = co_await ps_ejecutar_async(red::APLICAR, argumento(id, optimizado));
  if (!r) co_return r;
  if (auto h = anotar(id, nombre, optimizado); !h) co_return fallo(h.error());
  co_return r;
}

}  // namespace lumo
