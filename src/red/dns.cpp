/*
 * Runs the DNS scripts in PowerShell as coroutines and turns their JSON into command results. The
 * measuring command hands the script's answer through untouched, while the switching command
 * answers null or a failure. A switch goes through three steps in order: the script, the history
 * entry built from its "anteriores", and the text built from its "errores". A failure of the
 * script ends it before anything is recorded.
 */
#include "red/dns.hpp"

#include "historial/historial.hpp"
#include "plataforma/json.hpp"
#include "ps/ps.hpp"
#include "red/scripts.hpp"

namespace lumo {
namespace {

// Plain functions: braced JSON inside the coroutines below trips g++ 12.
Json argumento(std::vector<std::string> servidores) {
  Json o = Json::object();
  o["servidores"] = Json(std::move(servidores));
  return o;
}

std::string descripcion(bool con_servidores, const std::string& nombre) {
  return con_servidores ? "Cambiaste el DNS a " + nombre : "Volviste al DNS del router";
}

// The adapters' refusals, joined; empty when there were none.
std::string errores_de(const Json& respuesta) {
  const Json& errores = json_miembro(respuesta, "errores");
  // A lone value counts as a list of one, so "Wi-Fi: x" is handled like ["Wi-Fi: x"]; null means
  // no refusals.
  const Json lista = errores.is_array() ? errores : (errores.is_null() ? Json::array() : Json::array({errores}));
  std::string texto;
  for (const auto& e : lista) {
    if (e.is_null()) continue;
    if (!texto.empty()) texto += ' ';
    texto += "No se pudo cambiar el DNS de la placa " + (e.is_string() ? e.get<std::string>() : e.dump());
  }
  return texto;
}

Resultado<void> anotar(bool con_servidores, const std::string& nombre, const Json& respuesta) {
  const Json& anteriores = json_miembro(respuesta, "anteriores");
  // An empty array means no adapter changed, so there is nothing to undo.
  if (anteriores.is_array() && anteriores.empty()) return {};
  Json deshacer = Json::object();
  deshacer["tipo"] = "dns";
  deshacer["anteriores"] = anteriores.is_array() ? anteriores : Json(nullptr);
  return historial_agregar("red", descripcion(con_servidores, nombre), deshacer);
}

}  // namespace

std::string dns_con_placas(const ps::Script& script) {
  return std::string(scripts::red::dns_placas.texto) + "\n" + std::string(script.texto);
}

tareas::Tarea<Resultado<Json>> dns_probar() {
  auto corrida = ps_ejecutar_async_con_plazo(dns_con_placas(scripts::red::dns_probar),
                                             std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 scripts::red::dns_probar.plazo));
  auto r = co_await std::move(corrida);
  co_return r;
}

tareas::Tarea<Resultado<Json>> dns_usar(std::vector<std::string> servidores, std::string nombre) {
  // Read before the next line moves the list away.
  const bool con_servidores = !servidores.empty();
  std::optional<Json> arg(argumento(std::move(servidores)));
  auto corrida = ps_ejecutar_async(dns_con_placas(scripts::red::dns_usar), std::move(arg));
  auto r = co_await std::move(corrida);
  if (!r) co_return fallo(r.error());
  // A history failure is answered ahead of the adapters' refusals, whose text is then dropped.
  if (auto h = anotar(con_servidores, nombre, *r); !h) co_return fallo(h.error());
  if (auto errores = errores_de(*r); !errores.empty()) co_return fallo(std::move(errores));
  co_return Json(nullptr);
}

}  // namespace lumo
