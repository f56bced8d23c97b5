/*
 * Replays the history to learn which changes should still hold and turns them into watch entries.
 * leer_historial reduces the changes to one final wish per tweak, service or plan; candidatos
 * completes these with values read from the system, and guardian_adoptar merges the result into
 * the guardian's data. The merge keeps entries that already exist. The flag `adoptado`, saved with
 * the data, makes later calls return early.
 */
#include "guardian/adopcion.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "guardian/guardian.hpp"
#include "guardian/pasada.hpp"
#include "historial/historial.hpp"
#include "plataforma/json.hpp"
#include "plataforma/modulo.hpp"
#include "plataforma/tiempo.hpp"

namespace lumo::guardian {
namespace {

// Held through the whole adoption, so that a second caller waits and then finds `adoptado` set
// instead of reading everything again.
std::mutex& candado_adopcion() {
  static std::mutex m;
  return m;
}

struct Candidato {
  std::string clave;
  std::string nombre;
  Json datos;
};

struct RedAdoptada {
  bool optimizado = false;
  std::string nombre;
};

// What the history says should hold, walked from the oldest change.
struct Lectura {
  std::map<std::string, std::string> ajustes;          // tweak id -> applied value
  std::map<std::string, RedAdoptada> red;              // network tweak id
  std::map<std::string, bool> servicios_de_ajuste;     // service -> switched off by its tweak
  std::map<std::string, Json> servicios;               // service -> its state before the first change
  // Emptied again when a later plan change has a description that doesn't start with ACTIVASTE,
  // because no plan is then known to be wanted.
  std::optional<std::string> plan;                     // plan name of the newest plan change
};

constexpr std::string_view ACTIVASTE = "Activaste el plan ";

Lectura leer_historial() {
  const TipoVigilado* ajuste = tipo_vigilado("ajuste");
  Lectura l;
  const auto historial = historial_listar();  // newest first
  for (auto it = historial.rbegin(); it != historial.rend(); ++it) {
    const Cambio& c = *it;
    // An undone change no longer has to hold, and one without an undo object has no kind to sort
    // it by.
    if (c.deshecho || !c.deshacer.is_object()) continue;
    const Json& d = c.deshacer;
    const Json& tipo = json_miembro(d, "tipo");
    if (!tipo.is_string()) continue;
    const std::string cola(cola_de(c.descripcion));
    if (tipo == "red") {
      // The undo data holds the state before the change.
      const Json& opt = json_miembro(d, "optimizado");
      // The value is therefore inverted: an earlier `false` means this change switched the
      // optimisation on. A missing or non-boolean value counts as not optimised. Later changes
      // overwrite earlier ones, so the newest decides.
      l.red[json_leer_texto(d, "id")] = {opt.is_boolean() && !opt.get<bool>(), json_leer_texto(d, "nombre")};
    } else if (tipo == "ajustes") {
      if (const Json& s = json_miembro(d, "servicio"); s.is_string()) {
        // A description ending in ": 0" marks the service as switched off; a later change with
        // another value turns the mark back to false.
        l.servicios_de_ajuste[s.get<std::string>()] = cola == "0";
      } else if (const Json& spec = json_miembro(d, "spec"); spec.is_object() && ajuste && ajuste->id_de_spec) {
        if (auto id = ajuste->id_de_spec(spec)) l.ajustes[*id] = cola;
      }
    } else if (tipo == "servicios") {
      // try_emplace keeps the first record met for a service. As the walk starts at the oldest
      // change, that is the state before the first of them, while the other maps keep the newest.
      if (const Json& cambios = json_miembro(d, "cambios"); cambios.is_array())
        for (const auto& e : cambios)
          if (const Json& n = json_miembro(e, "nombre"); n.is_string()) l.servicios.try_emplace(n.get<std::string>(), e);
    } else if (tipo == "plan_energia") {
      // An activation by hand and an installation that activated its plan
      // both describe the plan they made active.
      if (c.descripcion.starts_with(ACTIVASTE))
        l.plan = c.descripcion.substr(ACTIVASTE.size());
      else
        l.plan.reset();
    }
  }
  return l;
}

std::vector<Candidato> candidatos(const Lectura& l) {
  std::vector<Candidato> c;
  const TipoVigilado* ajuste = tipo_vigilado("ajuste");
  for (const auto& [id, cola] : l.ajustes) {
    // A tweak set back to "default" leaves nothing to hold.
    if (cola == "default" || !ajuste || !ajuste->valor_objetivo) continue;
    auto objetivo = ajuste->valor_objetivo(id, cola);
    if (!objetivo) continue;
    c.push_back({"ajuste:" + id, id, {{"id", id}, {"valor", std::move(*objetivo)}}});
  }
  for (const auto& [id, r] : l.red)
    if (r.optimizado) c.push_back({"red:" + id, r.nombre, {{"id", id}}});
  // Start type 4 is a disabled service in Windows.
  for (const auto& [nombre, apagado] : l.servicios_de_ajuste)
    if (apagado) c.push_back({"servicio:" + nombre, nombre, {{"nombre", nombre}, {"start", 4}, {"delayed", false}}});

  // A service that a service tweak touched is left to that tweak.
  Json nombres = Json::array();
  for (const auto& [nombre, antes] : l.servicios)
    if (!l.servicios_de_ajuste.contains(nombre)) nombres.push_back(nombre);
  if (!nombres.empty()) {
    // The history holds only the state before a change, so the state to keep is taken from what
    // the services show now, in one read for all names.
    const auto leido = leer_tipo("servicio", Json{{"nombres", nombres}});
    const Json& actuales = leido ? json_miembro(*leido, "servicios") : Json();
    if (actuales.is_object())
      for (const auto& n : nombres) {
        const std::string nombre = n.get<std::string>();
        const Json& actual = json_miembro(actuales, nombre);
        if (actual.is_null()) continue;
        const std::int64_t s = entero64(json_miembro(actual, "start")).value_or(0);
        const bool d = verdadero(json_miembro(actual, "delayed"));
        const Json& antes = l.servicios.at(nombre);
        // A service that is back in its first state gets no entry. `delayed` matters only for
        // start type 2: from 2 to 4 is a difference, whereas 3 before and 3 now are equal whatever
        // `delayed` says.
        const auto start_antes = entero64(json_miembro(antes, "start"));
        // A record without `delayed` means not delayed, as the read does.
        const bool igual = start_antes && *start_antes == s &&
                           (s != 2 || verdadero(json_miembro(antes, "delayed")) == d);
        if (igual) continue;
        c.push_back({"servicio:" + nombre, nombre, {{"nombre", nombre}, {"start", s}, {"delayed", d}}});
      }
  }

  // The history knows the plan by name, but the entry needs its guid. The first plan with that
  // name is used; if none has it, no entry is made.
  if (l.plan) {
    const auto leido = leer_tipo("energia", nullptr);
    const Json& planes = leido ? json_miembro(*leido, "planes") : Json();
    if (planes.is_array())
      for (const auto& p : planes)
        if (const Json& n = json_miembro(p, "nombre"); n.is_string() && n == *l.plan) {
          c.push_back({"energia", "Plan de energía " + *l.plan, {{"guid", json_miembro(p, "guid")}}});
          break;
        }
  }
  return c;
}

}  // namespace

std::string_view cola_de(std::string_view descripcion) {
  const auto p = descripcion.rfind(": ");
  return p == std::string_view::npos ? descripcion : descripcion.substr(p + 2);
}

}  // namespace lumo::guardian

namespace lumo {

std::uint64_t guardian_adoptar() {
  using namespace guardian;
  std::lock_guard adopcion(candado_adopcion());
  if (guardian_cargar().adoptado) return 0;
  const auto lista = candidatos(leer_historial());
  const std::uint64_t ahora = plataforma::ahora_ms();
  std::uint64_t agregados = 0;
  auto candado = bloquear();
  // Read again under the lock, because the file may have changed during the slow reads above and
  // saving an older copy would lose those changes.
  Datos d = guardian_cargar();
  // Set even when the list is empty, so that a history with nothing to adopt isn't walked again.
  d.adoptado = true;
  // Entries watched meanwhile win over what the history says.
  for (const auto& c : lista)
    if (d.vigilados.try_emplace(c.clave, Vigilado{c.nombre, c.datos, ahora, "ok"}).second) ++agregados;
  guardian_guardar(d);
  return agregados;
}

void guardian_adoptar_y_revisar(plataforma::Host& app) {
  if (guardian_adoptar() > 0 && guardian_cargar().activo) (void)guardian_revisar(app, true);
}

}  // namespace lumo
