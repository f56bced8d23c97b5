#include "servicios/servicios.hpp"

#include <set>

#include "guardian/guardian.hpp"
#include "historial/historial.hpp"
#include "plataforma/json.hpp"
#include "ps/ps.hpp"
#include "servicios/scripts.hpp"

namespace lumo {
namespace {

// Plain functions: braced JSON inside the coroutines below trips g++ 12.
Json con_clave(const char* clave, Json valor) {
  Json o = Json::object();
  o[clave] = std::move(valor);
  return o;
}

// After the change: the history entry (its undo: the previous states) and
// one watch per service the script changed; skipped and failed services are
// not in `previos`.
Resultado<void> anotar(const std::vector<Json>& cambios, const std::string& descripcion, const Json& previos) {
  if (auto h = historial_agregar("servicios", descripcion, Json{{"tipo", "servicios"}, {"cambios", previos}}); !h)
    return h;
  std::set<std::string> cambiados;
  for (const auto& p : previos)
    if (const Json& n = json_miembro(p, "nombre"); n.is_string()) cambiados.insert(n.get<std::string>());
  for (const auto& c : cambios) {
    const std::string n = json_leer_texto(c, "nombre");
    if (cambiados.contains(n)) guardian_vigilar("servicio:" + n, n, c);
  }
  return {};
}

}  // namespace

tareas::Tarea<Resultado<Json>> servicios_estado(std::vector<std::string> nombres) {
  auto r = co_await ps_ejecutar_async(scripts::servicios::leer, con_clave("nombres", Json(std::move(nombres))));
  co_return r;
}

tareas::Tarea<Resultado<Json>> servicios_aplicar(std::vector<Json> cambios, std::string descripcion) {
  auto r = co_await ps_ejecutar_async(scripts::servicios::deshacer, con_clave("cambios", Json(cambios)));
  if (!r) co_return r;
  const Json& previos = json_miembro(*r, "previos");
  if (!previos.is_array() || previos.empty()) co_return r;
  if (auto h = anotar(cambios, descripcion, previos); !h) co_return fallo(h.error());
  co_return r;
}

}  // namespace lumo
