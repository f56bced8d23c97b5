/*
 * Each command awaits one PowerShell script and hands its result back unchanged, errors included.
 * Creation goes one step further: once the script reports a new point, it adds a history entry.
 */
#include "restauracion/restauracion.hpp"

#include <string>

#include "historial/historial.hpp"
#include "plataforma/json.hpp"
#include "ps/ps.hpp"
#include "restauracion/scripts.hpp"

namespace lumo {
namespace {

// Plain function: braced JSON inside the coroutines below trips g++ 12.
Json argumento_crear() {
  Json o = Json::object();
  o["descripcion"] = std::string(DESCRIPCION_PUNTO);
  return o;
}

}  // namespace

tareas::Tarea<Resultado<Json>> restauracion_estado() {
  auto r = co_await ps_ejecutar_async(scripts::restauracion::estado);
  co_return r;
}

tareas::Tarea<Resultado<Json>> restauracion_activar() {
  auto r = co_await ps_ejecutar_async(scripts::restauracion::activar);
  co_return r;
}

tareas::Tarea<Resultado<Json>> restauracion_crear() {
  auto r = co_await ps_ejecutar_async(scripts::restauracion::crear, argumento_crear());
  if (!r) co_return r;
  // An answer whose `creado` is not exactly true is returned without a history entry. If the entry
  // cannot be saved, the caller gets that error even though the point exists.
  if (json_miembro(*r, "creado") == Json(true))
    if (auto h = historial_agregar("punto", "Creaste un punto de restauración"); !h) co_return fallo(h.error());
  co_return r;
}

}  // namespace lumo
