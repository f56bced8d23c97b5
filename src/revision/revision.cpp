#include "revision/revision.hpp"

#include <algorithm>
#include <memory>
#include <mutex>

#include <asio/experimental/awaitable_operators.hpp>

#include "historial/historial.hpp"
#include "plataforma/json.hpp"
#include "plataforma/procesos_abiertos.hpp"
#include "ps/ps.hpp"
#include "revision/pantallas.hpp"
#include "revision/scripts.hpp"

namespace lumo {
namespace {

namespace sc = scripts::revision;

std::mutex cerrojo_fuente;
std::function<Json()>& fuente() {
  static std::function<Json()> f;
  return f;
}

Json juegos_de_la_fuente() {
  std::function<Json()> f;
  {
    std::lock_guard l(cerrojo_fuente);
    f = fuente();
  }
  if (!f) return Json::array();
  Json j = f();
  return j.is_array() ? j : Json::array();
}

bool letra_ascii(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The value a fix script reports for the setting before its change; the
// answer must carry it, or the undo could not put it back.
Resultado<Json> previo_de(const Json& respuesta) {
  if (!respuesta.is_object() || !respuesta.contains("previo"))
    return fallo("Windows no informó cómo estaba antes; no se cambió el historial.");
  return respuesta["previo"];
}

}  // namespace

void revision_fuente_juegos(std::function<Json()> f) {
  std::lock_guard l(cerrojo_fuente);
  fuente() = std::move(f);
}

JuegosEnDiscos revision_juegos_en_discos(const Json& juegos) {
  JuegosEnDiscos r;
  if (!juegos.is_array()) return r;
  for (const auto& j : juegos) {
    if (!j.is_object()) continue;
    const std::string exe = json_leer_texto(j, "exe");
    if (exe.size() < 3 || !letra_ascii(exe[0]) || exe[1] != ':' || exe[2] != '\\') continue;
    char letra = exe[0];
    if (letra >= 'a' && letra <= 'z') letra = static_cast<char>(letra - 'a' + 'A');
    r.juegos.push_back({{"nombre", json_leer_texto(j, "nombre")}, {"letra", std::string(1, letra) + ":"}});
    r.letras.emplace_back(1, letra);
  }
  std::sort(r.letras.begin(), r.letras.end());
  r.letras.erase(std::unique(r.letras.begin(), r.letras.end()), r.letras.end());
  return r;
}

namespace {

// Job B of the snapshot and what depends on it: the game list, then the
// review script with the letters of the drives the games are on.
tareas::Tarea<Resultado<Json>> juegos_y_script(std::shared_ptr<Json> juegos_salida) {
  auto juegos_trabajo = []() -> Resultado<Json> { return juegos_de_la_fuente(); };
  auto juegos = co_await tareas::bloqueante(juegos_trabajo);
  if (!juegos) co_return fallo(std::move(juegos.error()));
  auto en_discos = revision_juegos_en_discos(*juegos);
  *juegos_salida = std::move(en_discos.juegos);
  Json arg = {{"letras", en_discos.letras}};
  auto r = co_await ps_ejecutar_async(sc::datos, std::move(arg));
  co_return r;
}

}  // namespace

tareas::Tarea<Resultado<Json>> revision_datos() {
  using namespace asio::experimental::awaitable_operators;
  // The screens are listed on a blocking job while the games are read and
  // the script runs; every part must succeed, or nothing is answered.
  auto pantallas_trabajo = []() -> Resultado<Json> { return revision_listar_pantallas(); };
  auto juegos = std::make_shared<Json>(Json::array());
  auto [pantallas, datos] = co_await (tareas::bloqueante(pantallas_trabajo) && juegos_y_script(juegos));
  if (!datos) co_return fallo(std::move(datos.error()));
  if (!pantallas) co_return fallo(std::move(pantallas.error()));
  if (!datos->is_object()) co_return fallo("Respuesta inesperada de Windows: la revisión no devolvió un objeto.");
  Json r = std::move(*datos);
  r["pantallas"] = std::move(*pantallas);
  r["juegos"] = std::move(*juegos);
  Json procesos = Json::array();
  for (const auto& p : plataforma::procesos_abiertos()) procesos.push_back(p);
  r["procesos"] = std::move(procesos);
  co_return r;
}

tareas::Tarea<Resultado<Json>> revision_paginacion() {
  Json arg = {{"valor", true}};
  auto r = co_await ps_ejecutar_async(sc::paginacion, std::move(arg));
  if (!r) co_return fallo(std::move(r.error()));
  auto previo = previo_de(*r);
  if (!previo) co_return fallo(std::move(previo.error()));
  // The undo puts back the setting the PC had, not a fixed "off".
  const bool antes = previo->is_boolean() && previo->get<bool>();
  auto h = historial_agregar("revision", "Archivo de paginación: lo maneja Windows (se aplica al reiniciar)",
                             Json{{"tipo", "paginacion"}, {"valor", antes}});
  if (!h) co_return fallo(std::move(h.error()));
  co_return Json(nullptr);
}

tareas::Tarea<Resultado<Json>> revision_modo_juego() {
  Json arg = {{"valor", 1}};
  auto r = co_await ps_ejecutar_async(sc::modo_juego, std::move(arg));
  if (!r) co_return fallo(std::move(r.error()));
  auto previo = previo_de(*r);
  if (!previo) co_return fallo(std::move(previo.error()));
  // null: the value did not exist, and the undo removes it again.
  Json antes = previo->is_number_integer() ? *previo : Json(nullptr);
  auto h = historial_agregar("revision", "Modo de juego de Windows: activado",
                             Json{{"tipo", "modo_juego"}, {"valor", std::move(antes)}});
  if (!h) co_return fallo(std::move(h.error()));
  co_return Json(nullptr);
}

tareas::Tarea<Resultado<Json>> revision_hz(std::string dispositivo, std::uint32_t hz, std::string monitor) {
  auto trabajo = [dispositivo, hz]() { return revision_cambiar_frecuencia(dispositivo, hz); };
  auto previo = co_await tareas::bloqueante(std::move(trabajo));
  if (!previo) co_return fallo(std::move(previo.error()));
  const std::string nombre = monitor.empty() ? "Monitor" : monitor;
  auto h = historial_agregar(
      "revision", nombre + ": " + std::to_string(*previo) + " Hz → " + std::to_string(hz) + " Hz",
      Json{{"tipo", "hz"}, {"dispositivo", dispositivo}, {"hz", *previo}});
  if (!h) co_return fallo(std::move(h.error()));
  co_return Json(nullptr);
}

}  // namespace lumo
