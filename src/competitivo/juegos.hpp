// Game discovery: the stored discovery script finds the games installed from
// every store, from the programs list and among the executables added by
// hand; the process-wide list of detected games keeps what the backend needs
// of them.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

// A detected game reduced to what the backend uses; each member is copied
// from the script's answer (null when missing).
struct JuegoCompetitivo {
  Json id;
  Json nombre;
  Json proceso;
  Json exe;
  Json lanzar;
};

JuegoCompetitivo juego_reducir(const Json& detectado);

// A copy of the list of the last successful discovery (empty before one).
std::vector<JuegoCompetitivo> juegos_detectados();
// Replaces the list and records the time of the replacement.
void juegos_detectados_reemplazar(std::vector<JuegoCompetitivo> juegos);
// Monotonic time of the last replacement.
std::optional<std::chrono::steady_clock::time_point> juegos_ultima_deteccion();
// Under the time's lock: when no time is recorded or `intervalo` (whole
// seconds) has passed since it, records `ahora` and answers true; else false.
// The hourly refresh marks the time before it runs a discovery, so callers
// that arrive meanwhile return at once.
bool juegos_marcar_si_vencida(std::chrono::steady_clock::time_point ahora, std::chrono::seconds intervalo);
// Forgets the list and its time (tests).
void juegos_detectados_vaciar();

// Runs the discovery script with {manuales}; on success replaces the list
// (when the answer is an array) and answers the full answer.
[[nodiscard]] Resultado<Json> competitivo_juegos_detectar(const std::vector<std::string>& manuales);

// Command `juegos_listar`.
[[nodiscard]] tareas::Tarea<Resultado<Json>> juegos_listar(std::vector<std::string> manuales);

// (nombre, exe) of every detected game whose two members are texts, after
// letting the hourly refresh run.
std::vector<std::pair<std::string, std::string>> competitivo_juegos_leer();

}  // namespace lumo
