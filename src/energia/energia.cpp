/*
 * Runs each power plan command as a stored script on a coroutine and turns its answer into the
 * command's result. A script that fails ends the command with its error before anything is
 * recorded. For the commands that change plans, the anotar_ helpers then write a history entry
 * whose "tipo" picks the revert registered in modulo.cpp. Activating a plan, alone or as part of
 * an install, also hands it to the guardian. Listing and exporting record nothing.
 */
#include "energia/energia.hpp"

#include "energia/scripts.hpp"
#include "guardian/guardian.hpp"
#include "historial/historial.hpp"
#include "plataforma/json.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/texto.hpp"
#include "plataforma/tiempo.hpp"
#include "ps/ps.hpp"

namespace lumo {
namespace {

namespace sc = scripts::energia;

// Plain functions: braced JSON inside the coroutines below trips g++ 12.
Json con_guid(std::string_view guid) { return {{"guid", std::string(guid)}}; }
// Keeps "nombre" a string in the undo data even when the script answers null because no plan was
// active.
Json texto_o_vacio(const Json& o, std::string_view clave) {
  const Json& v = json_miembro(o, clave);
  return v.is_string() ? v : Json("");
}

// The activation's record: the history entry when another plan was active
// before (its undo re-activates that one), then the watch. The plan list
// writes GUIDs in lower case; the watch and the undo use the same form, so
// the guardian and the undo find the plan whatever case the caller wrote.
Resultado<void> anotar_activacion(const Json& respuesta, const std::string& guid, const std::string& nombre) {
  const std::string pedido = plataforma::ascii_minusculas(guid);
  const Json& anterior = json_miembro(respuesta, "anterior");
  const std::string previo = anterior.is_string() ? plataforma::ascii_minusculas(anterior.get<std::string>()) : "";
  // Activating the plan that was already active adds no entry, since its undo would change
  // nothing; the watch below is still set.
  if (!previo.empty() && previo != pedido) {
    const Json deshacer = {
        {"tipo", "plan_energia"}, {"guid", previo}, {"nombre", texto_o_vacio(respuesta, "anteriorNombre")}};
    if (auto h = historial_agregar("energia", "Activaste el plan " + nombre, deshacer); !h) return h;
  }
  guardian_vigilar("energia", "Plan de energía " + nombre, con_guid(pedido));
  return {};
}

// The GUID is passed as Json so that an import can hand over the script's own value unchanged.
Resultado<void> anotar_borrar_plan(const std::string& descripcion, const Json& guid) {
  return historial_agregar("energia", descripcion, Json{{"tipo", "plan_borrar"}, {"guid", guid}});
}

// `ruta` has to lie in the backups folder: the check registered for "plan_importar" refuses other
// paths when the entry is undone.
Resultado<void> anotar_borrado(const std::string& nombre, const std::string& ruta) {
  return historial_agregar("energia", "Borraste el plan " + nombre, Json{{"tipo", "plan_importar"}, {"ruta", ruta}});
}

Json argumento_instalar(const Json& plan, bool activar) { return {{"plan", plan}, {"activar", activar}}; }
Json argumento_exportar(const std::string& guid, const std::string& ruta) { return {{"guid", guid}, {"ruta", ruta}}; }
Json argumento_ruta(const std::string& ruta) { return {{"ruta", ruta}}; }

}  // namespace

tareas::Tarea<Resultado<Json>> energia_listar() {
  auto r = co_await ps_ejecutar_async(sc::listar);
  co_return r;
}

tareas::Tarea<Resultado<Json>> energia_activar(std::string guid, std::string nombre) {
  // The same script serves the command, the undo of "plan_energia" and the guardian's repair. Its
  // answer names the plan that was active before, which anotar_activacion needs.
  auto r = co_await ps_ejecutar_async(sc::deshacer_plan_energia, con_guid(guid));
  if (!r) co_return fallo(r.error());
  if (auto a = anotar_activacion(*r, guid, nombre); !a) co_return fallo(a.error());
  co_return Json(nullptr);
}

tareas::Tarea<Resultado<Json>> energia_agregar_maximo() {
  auto r = co_await ps_ejecutar_async(sc::copiar_maximo, con_guid(GUID_MAXIMO));
  if (!r) co_return fallo(r.error());
  if (auto h = anotar_borrar_plan("Agregaste el plan Máximo rendimiento", Json(std::string(GUID_MAXIMO))); !h)
    co_return fallo(h.error());
  co_return Json(nullptr);
}

tareas::Tarea<Resultado<Json>> energia_instalar(Json plan, bool activar) {
  const std::string nombre = json_leer_texto(plan, "nombre");
  const std::string guid = json_leer_texto(plan, "guid");
  auto r = co_await ps_ejecutar_async(sc::instalar, argumento_instalar(plan, activar));
  if (!r) co_return r;
  // Only a plan that this install created gets a delete entry. Reinstalling over an existing plan
  // must not, because undoing it would remove a plan that was there before. An answer without a
  // true "existia" counts as new.
  if (json_miembro(*r, "existia") != true)
    if (auto h = anotar_borrar_plan("Instalaste el plan " + nombre, Json(guid)); !h) co_return fallo(h.error());
  // The install script has already activated the plan, so this only records it. One command can
  // thus leave two entries: one that deletes the plan and one that returns to the previous plan.
  if (activar)
    if (auto a = anotar_activacion(*r, guid, nombre); !a) co_return fallo(a.error());
  co_return r;
}

tareas::Tarea<Resultado<Json>> energia_exportar(std::string guid, std::string ruta) {
  auto r = co_await ps_ejecutar_async(sc::exportar, argumento_exportar(guid, ruta));
  co_return r;
}

tareas::Tarea<Resultado<Json>> energia_importar(std::string ruta) {
  // The import script calls a function defined in `comun`, so that text has to come first.
  auto r = co_await ps_ejecutar_async(ps::antepuesto<sc::comun, sc::importar>, argumento_ruta(ruta));
  if (!r) co_return r;
  // The GUID to delete on undo comes from the answer, because the caller knows only the file's
  // path.
  if (auto h = anotar_borrar_plan("Importaste el plan " + json_leer_texto(*r, "nombre"), json_miembro(*r, "guid")); !h)
    co_return fallo(h.error());
  co_return r;
}

tareas::Tarea<Resultado<Json>> energia_borrar(std::string guid, std::string nombre) {
  auto respaldos = historial_ruta_respaldos();
  if (!respaldos) co_return fallo(respaldos.error());
  // The time in milliseconds names the backup, for example plan-1700000000000.pow, and the same
  // path goes into the export and the history entry.
  const std::string ruta =
      plataforma::ruta_a_texto(*respaldos / ("plan-" + std::to_string(plataforma::ahora_ms()) + ".pow"));
  auto copia = co_await ps_ejecutar_async(sc::exportar, argumento_exportar(guid, ruta));
  if (!copia) co_return fallo(copia.error());
  // Deleting comes after the export has succeeded, and the entry after the deletion, so an entry
  // always points to a written backup of a plan that is gone.
  auto r = co_await ps_ejecutar_async(sc::deshacer_plan_borrar, con_guid(guid));
  if (!r) co_return fallo(r.error());
  if (auto h = anotar_borrado(nombre, ruta); !h) co_return fallo(h.error());
  co_return Json(nullptr);
}

}  // namespace lumo
