/*
 * The three commands run PowerShell scripts: each puts the shared head before its script, packs
 * its arguments into a JSON object and awaits the run under that script's own time limit. Removal
 * also chooses a backup folder beforehand and writes the history from the answer afterwards, so a
 * run that fails as a whole records nothing.
 */
#include "restos/restos.hpp"

#include <chrono>

#include "historial/historial.hpp"
#include "plataforma/json.hpp"
#include "plataforma/rutas.hpp"
#include "ps/ps.hpp"
#include "restos/scripts.hpp"

namespace lumo {
namespace {

std::chrono::milliseconds plazo_de(const ps::Script& s) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(s.plazo);
}

// Plain functions: braced JSON inside the coroutines below trips g++ 12.
Json con_id(const std::string& id) {
  Json o = Json::object();
  o["id"] = id;
  return o;
}

Json argumento_buscar(Json pista, bool forzado) {
  Json o = Json::object();
  o["pista"] = std::move(pista);
  o["forzado"] = forzado;
  return o;
}

// Only `tipo` and `ruta` of each chosen find reach the script.
Json argumento_borrar(const std::vector<Json>& items, const std::string& respaldo) {
  Json lista = Json::array();
  for (const auto& i : items) {
    Json o = Json::object();
    o["tipo"] = json_miembro(i, "tipo");
    o["ruta"] = json_miembro(i, "ruta");
    lista.push_back(std::move(o));
  }
  Json a = Json::object();
  a["items"] = std::move(lista);
  a["respaldo"] = respaldo;
  return a;
}

long long ahora_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Records a removal by counting the results marked ok. With three results of which two succeeded,
// the text says 2 restos; with none, or with no result array, nothing is recorded and the call
// still succeeds.
Resultado<void> anotar(const std::string& nombre, bool forzado, const Json& respuesta) {
  const Json& resultados = json_miembro(respuesta, "resultados");
  if (!resultados.is_array()) return {};
  std::size_t hechos = 0;
  for (const auto& r : resultados)
    if (json_miembro(r, "ok") == Json(true)) ++hechos;
  if (hechos == 0) return {};
  const std::string descripcion = forzado ? "Forzaste la desinstalación de " + nombre
                                          : "Limpiaste " + std::to_string(hechos) + " restos de " + nombre;
  const Json& entradas = json_miembro(respuesta, "deshacer");
  // The undo stays null when the script returned no entries, for example when the items were
  // already gone. The type "restos" is the undo kind that the module registers.
  Json deshacer = nullptr;
  if (entradas.is_array() && !entradas.empty()) {
    deshacer = Json::object();
    deshacer["tipo"] = "restos";
    deshacer["entradas"] = entradas;
  }
  return historial_agregar("restos", descripcion, deshacer);
}

}  // namespace

std::string restos_con_cabeza(const ps::Script& script) {
  return std::string(scripts::restos::cabeza.texto) + "\n" + std::string(script.texto);
}

tareas::Tarea<Resultado<Json>> app_pista(std::string id) {
  std::optional<Json> arg(con_id(id));
  auto corrida = ps_ejecutar_async_con_plazo(restos_con_cabeza(scripts::restos::pista), plazo_de(scripts::restos::pista),
                                             std::move(arg));
  auto r = co_await std::move(corrida);
  co_return r;
}

tareas::Tarea<Resultado<Json>> restos_buscar(Json pista, bool forzado) {
  std::optional<Json> arg(argumento_buscar(std::move(pista), forzado));
  auto corrida = ps_ejecutar_async_con_plazo(restos_con_cabeza(scripts::restos::buscar),
                                             plazo_de(scripts::restos::buscar), std::move(arg));
  auto r = co_await std::move(corrida);
  co_return r;
}

tareas::Tarea<Resultado<Json>> restos_borrar(std::string nombre, std::vector<Json> items, bool forzado) {
  // The backup root is resolved first, so a failure here ends the command before anything is
  // removed.
  auto respaldos = historial_ruta_respaldos();
  if (!respaldos) co_return fallo(respaldos.error());
  // Naming the folder by the current millisecond keeps the backups of separate runs apart. Only
  // the path is built here; the script receives it as `respaldo`.
  const std::string respaldo = plataforma::ruta_a_texto(*respaldos / std::to_string(ahora_ms()));
  std::optional<Json> arg(argumento_borrar(items, respaldo));
  auto corrida = ps_ejecutar_async_con_plazo(restos_con_cabeza(scripts::restos::borrar),
                                             plazo_de(scripts::restos::borrar), std::move(arg));
  auto r = co_await std::move(corrida);
  if (!r) co_return r;
  // The run can succeed while single items failed, so `anotar` looks at each result. If the
  // history cannot be written, the command answers with that error although the removal has
  // already happened.
  if (auto h = anotar(nombre, forzado, *r); !h) co_return fallo(h.error());
  co_return r;
}

}  // namespace lumo
