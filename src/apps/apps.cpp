#include "apps/apps.hpp"


#include "apps/scripts.hpp"
#include "historial/historial.hpp"
#include "plataforma/json.hpp"
#include "ps/ps.hpp"
#include "restos/restos.hpp"

namespace lumo {
namespace {


// Plain functions: braced JSON inside the coroutines below trips g++ 12.
Json argumento_detalles(std::vector<Json> items, std::string que) {
  return {{"items", Json(std::move(items))}, {"que", std::move(que)}};
}
Json argumento_id(const std::string& id) { return {{"id", id}}; }

}  // namespace

tareas::Tarea<Resultado<Json>> apps_listar() {
  auto r = co_await ps_ejecutar_async(scripts::apps::listar);
  co_return r;
}

tareas::Tarea<Resultado<Json>> apps_detalles(std::vector<Json> items, std::string que) {
  auto r = co_await ps_ejecutar_async(scripts::apps::detalles, argumento_detalles(std::move(items), std::move(que)));
  co_return r;
}

tareas::Tarea<Resultado<Json>> app_desinstalar(std::string id, std::string nombre) {
  // The leftover search's head first (ValidarClave, PistaPrograma); the
  // script's own marker line comes last and names the run.
  std::string texto = restos_con_cabeza(scripts::apps::desinstalar);
  auto corrida = ps_ejecutar_async_con_plazo(std::move(texto), scripts::apps::desinstalar.plazo, argumento_id(id));
  auto r = co_await std::move(corrida);
  if (!r) co_return r;
  if (json_miembro(*r, "sigue") != true)
    if (auto h = historial_agregar("desinstalar", "Desinstalaste " + nombre, Json(nullptr)); !h) co_return fallo(h.error());
  co_return r;
}

}  // namespace lumo
