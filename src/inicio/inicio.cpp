/*
 * Runs the start-up scripts as coroutines and, after a change, stores the previous values they
 * answer under the key the apply script reads, cambios.
 */
#include "inicio/inicio.hpp"

#include "historial/historial.hpp"
#include "inicio/scripts.hpp"
#include "plataforma/json.hpp"
#include "ps/ps.hpp"

namespace lumo {
namespace {

// Plain functions: braced JSON inside the coroutines below trips g++ 12.
Json argumento(std::vector<Json> cambios) { return {{"cambios", Json(std::move(cambios))}}; }

Resultado<void> anotar(const std::string& descripcion, const Json& previos) {
  return historial_agregar("inicio", descripcion, Json{{"tipo", "inicio"}, {"cambios", previos}});
}

}  // namespace

tareas::Tarea<Resultado<Json>> inicio_listar() {
  auto r = co_await ps_ejecutar_async(scripts::inicio::listar);
  co_return r;
}

// The parameters are taken by value so that they live in the coroutine while it is suspended.
tareas::Tarea<Resultado<Json>> inicio_aplicar(std::vector<Json> cambios, std::string descripcion) {
  auto r = co_await ps_ejecutar_async(scripts::inicio::deshacer, argumento(std::move(cambios)));
  if (!r) co_return r;
  const Json& previos = json_miembro(*r, "previos");
  // With no previous values there is nothing to undo, so the answer goes back without a history
  // entry.
  if (!previos.is_array() || previos.empty()) co_return r;
  if (auto h = anotar(descripcion, previos); !h) co_return fallo(h.error());
  co_return r;
}

}  // namespace lumo
