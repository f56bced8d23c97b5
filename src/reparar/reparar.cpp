/*
 * Runs the Windows and network repair scripts as coroutines and notes the runs in the history.
 * Each command checks its argument first, passes it to its script as a one-key JSON object, awaits
 * the answer and returns it unchanged. A failed script returns before the history is touched. A
 * failed history write becomes the command's error even though the repair has already run.
 */
#include "reparar/reparar.hpp"

#include "historial/historial.hpp"
#include "plataforma/json.hpp"
#include "ps/ps.hpp"
#include "reparar/scripts.hpp"

namespace lumo {
namespace {

// Plain functions: braced JSON inside the coroutines below trips g++ 12.
Json con_clave(const char* clave, const std::string& valor) {
  Json o = Json::object();
  o[clave] = valor;
  return o;
}

// Whether the answer's steps show a reset of Winsock or TCP/IP.
bool hubo_reinicio(const Json& respuesta) {
  const Json& pasos = json_miembro(respuesta, "pasos");
  if (!pasos.is_array()) return false;
  // These texts must match the script's step names exactly; a changed wording there would silently
  // end the history entries.
  for (const auto& p : pasos)
    if (p == "Winsock reiniciado" || p == "TCP/IP reiniciado") return true;
  return false;
}

}  // namespace

tareas::Tarea<Resultado<Json>> reparar_windows(std::string paso) {
  if (paso != PASO_DISM && paso != PASO_SFC) co_return fallo(std::string("Paso desconocido."));
  auto corrida = ps_ejecutar_async(scripts::reparar::windows, con_clave("paso", paso));
  auto r = co_await std::move(corrida);
  if (!r) co_return r;
  const std::string descripcion =
      std::string("Corriste ") + (paso == PASO_DISM ? "DISM (imagen de Windows)" : "SFC (archivos del sistema)");
  if (auto h = historial_agregar("reparar", descripcion); !h) co_return fallo(h.error());
  co_return r;
}

tareas::Tarea<Resultado<Json>> red_reparar(std::string modo) {
  if (modo != MODO_DNS && modo != MODO_COMPLETO) co_return fallo(std::string("Modo desconocido."));
  auto corrida = ps_ejecutar_async(scripts::reparar::red, con_clave("modo", modo));
  auto r = co_await std::move(corrida);
  if (!r) co_return r;
  // A full run in which neither reset shows among the steps leaves no entry, just like a DNS-only
  // run.
  if (modo == MODO_COMPLETO && hubo_reinicio(*r))
    if (auto h = historial_agregar("red", "Reiniciaste la configuración de red"); !h)
      co_return fallo(h.error());
  co_return r;
}

}  // namespace lumo
