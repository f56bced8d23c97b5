/*
 * Runs the scripts that report the installer's state and install a program by id. An install
 * checks the id, runs the script and then records a history entry that carries the data to undo
 * it. A program that was already there gets no entry.
 */
#include "apps/instalar.hpp"

#include "apps/scripts.hpp"
#include "historial/historial.hpp"
#include "plataforma/json.hpp"
#include "ps/ps.hpp"

namespace lumo {
namespace {

constexpr std::size_t LARGO_MAXIMO_ID = 128;

bool letra_o_digito(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Plain functions: braced JSON inside the coroutines below trips g++ 12.
Json con_id(const std::string& id) {
  Json o = Json::object();
  o["id"] = id;
  return o;
}

Json deshacer_de(const std::string& id) {
  Json o = Json::object();
  o["tipo"] = "winget_desinstalar";
  o["id"] = id;
  return o;
}

}  // namespace

// Takes 1 to 128 characters and needs a letter or digit first: "a.b-c" passes, "-a" does not.
bool instalar_id_valido(std::string_view id) {
  if (id.empty() || id.size() > LARGO_MAXIMO_ID || !letra_o_digito(id.front())) return false;
  for (char c : id)
    if (!letra_o_digito(c) && c != '.' && c != '+' && c != '_' && c != '-') return false;
  return true;
}

tareas::Tarea<Resultado<Json>> descargas_estado() {
  auto r = co_await ps_ejecutar_async(scripts::apps::instalar_estado);
  co_return r;
}

tareas::Tarea<Resultado<Json>> descargas_instalar(std::string id, std::string nombre) {
  // Checked here as well as in the script: nothing runs for a refused id.
  if (!instalar_id_valido(id)) co_return fallo(std::string("Programa inválido."));
  auto r = co_await ps_ejecutar_async(scripts::apps::instalar, con_id(id));
  if (!r) co_return r;
  // If the entry cannot be written, the command answers that error although the script has already
  // run.
  if (json_miembro(*r, "yaEstaba") != Json(true))
    if (auto h = historial_agregar("instalar", "Instalaste " + nombre, deshacer_de(id)); !h) co_return fallo(h.error());
  co_return r;
}

}  // namespace lumo
