/*
 * Starts a competitive session without the user asking, from a periodic background thread. Each
 * pass reads the preferences, stops early if the mode is off or a session exists, and otherwise
 * picks the first eligible detected game among the open processes. A start that fails puts the
 * process on the skip list, which the next searches consult.
 */
#include "competitivo/auto.hpp"

#include <algorithm>

#include "competitivo/juegos.hpp"
#include "competitivo/restaurar.hpp"
#include "competitivo/sesion.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/procesos.hpp"

namespace lumo {

Json competitivo_config_defecto() {
  return {{"prioridadCpu", "alta"},    {"prioridadGpu", "alta"},  {"prioridadEs", "normal"},
          {"nucleos", "todos"},        {"gpuAlta", false},        {"pausarServicios", true},
          {"pausarBusqueda", false},   {"minimizar", true},       {"liberarMemoria", true},
          {"planJuego", true},         {"frenarFondo", true}};
}

std::optional<std::pair<Json, Json>> competitivo_plan_buscar(const Prefs& prefs,
                                                             const std::set<std::string>& abiertos) {
  if (abiertos.empty()) return std::nullopt;
  for (const auto& juego : juegos_detectados()) {
    // Preferences are keyed by text id, so a game without one cannot be matched.
    if (!juego.id.is_string()) continue;
    const std::string id = juego.id.get<std::string>();
    if (std::find(prefs.apagados.begin(), prefs.apagados.end(), id) != prefs.apagados.end()) continue;
    std::string efectivo;
    // The user's process name wins over the detected one; a game with neither is passed over.
    if (auto it = prefs.procesos.find(id); it != prefs.procesos.end()) efectivo = it->second;
    else if (juego.proceso.is_string()) efectivo = juego.proceso.get<std::string>();
    else continue;
    const std::string comparable = plataforma::proceso_nombre_comparable(efectivo);
    if (comparable.empty() || !abiertos.contains(comparable) || competitivo_proceso_omitido(comparable)) continue;

    Json config = competitivo_config_defecto();
    // Saved keys replace defaults one by one: {"minimizar": false} changes that key and keeps the
    // rest. A saved value that is not an object is ignored.
    if (auto it = prefs.configs.find(id); it != prefs.configs.end() && it->second.is_object())
      for (const auto& [clave, valor] : it->second.items()) config[clave] = valor;
    // Set after the merge so that the global plan wins over a saved key of that name.
    config["planJuegoGuid"] = prefs.planJuegoGuid;
    Json j = {{"id", juego.id}, {"nombre", juego.nombre}, {"proceso", efectivo}, {"exe", juego.exe},
              {"lanzar", juego.lanzar}};
    return std::pair{std::move(j), std::move(config)};
  }
  return std::nullopt;
}

void competitivo_auto_pasada(plataforma::Host& app) {
  const Prefs prefs = competitivo_auto_leer();
  if (!prefs.automatico) return;
  competitivo_config_refrescar();
  if (competitivo_sesion_copia()) return;
  const auto abiertos = competitivo_procesos_abiertos();
  // Must come before the search, which asks whether a process is being skipped.
  competitivo_omitidos_filtrar([&](const std::string& n) { return abiertos.contains(n); });
  auto elegido = competitivo_plan_buscar(prefs, abiertos);
  if (!elegido) return;
  const auto& [juego, config] = *elegido;
  // Normalised as in the search, so the skipped name matches there.
  const std::string proceso =
      plataforma::proceso_nombre_comparable(juego["proceso"].is_string() ? juego["proceso"].get<std::string>() : "");
  // The game runs already: nothing is launched. A start that failed is not
  // tried again while its process keeps running.
  if (auto r = competitivo_aplicar(app, juego, config, true); !r) competitivo_omitir_proceso(proceso);
}

void competitivo_auto_hilo(plataforma::Host& app, const plataforma::Dormir& dormir) {
  plataforma::periodico_correr(AUTO_PROGRAMA, dormir, [&app] { competitivo_auto_pasada(app); });
}

void competitivo_auto_arrancar(plataforma::Host& app) {
  // The thread keeps a reference to app, so the host must outlive it.
  plataforma::hilo_lanzar("competitivo-auto", [&app] { competitivo_auto_hilo(app, plataforma::dormir_real()); });
}

}  // namespace lumo
