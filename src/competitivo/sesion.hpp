// The competitive session: its process-wide record (the game state other
// features read), the start (manual and automatic), the events "competitivo"
// and the state command.
#pragma once
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "plataforma/host.hpp"
#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

struct SesionCompetitiva {
  std::string juego;    // the game's name
  std::string proceso;  // its process name, lower case
  std::string estado;   // "esperando", then "jugando"
  Json previo;          // what the restore puts back
  std::uint64_t inicio = 0;  // ms since the epoch at the start; identifies it
  bool automatico = false;
};

// A copy of the record (nothing: no session).
std::optional<SesionCompetitiva> competitivo_sesion_copia();
// The session test of the sampler and the throttling: a session exists, it
// is the one started at `inicio`, and its game runs ("jugando").
bool competitivo_sesion_jugando(std::uint64_t inicio);
// The process name (lower case) of the session's game while it is played
// ("jugando"); nothing otherwise. The overlay compares it with the process
// in front.
std::optional<std::string> competitivo_juego_actual();

// The start, manual (the command) or automatic (`automatico` true: nothing is
// launched and no "esperando" event is sent). Answers {avisos}.
[[nodiscard]] tareas::Tarea<Resultado<Json>> competitivo_iniciar(plataforma::Host& app, Json juego, Json config);
[[nodiscard]] Resultado<Json> competitivo_aplicar(plataforma::Host& app, const Json& juego, const Json& config,
                                                  bool automatico);

// Sends "competitivo" with `payload` + {estado, automatico} to every window;
// the recorded session's estado becomes `estado` when its inicio matches.
// With `solo_si_coincide` nothing is sent for a session that is gone (the
// "jugando" of a session stopped while it waited). Answers whether it matched.
bool competitivo_emitir(plataforma::Host& app, std::uint64_t inicio, const std::string& estado, Json payload,
                        bool solo_si_coincide = false);

// Session tasks that have not ended yet (a stopped session's task goes on
// until its game closes or its wait gives up).
int competitivo_sesiones_en_curso();

// {activo: false}, or {activo: true, juego, estado, automatico}.
Json competitivo_estado();

// <data dir>/competitivo.json.
[[nodiscard]] Resultado<std::filesystem::path> competitivo_previo_ruta();

// The file name of the saved Previo in the data directory.
inline constexpr const char* COMPETITIVO_ARCHIVO = "competitivo.json";

namespace detalle {
// For the restore (restaurar.cpp): the record under its lock, and the
// transition lock that a start holds from its check until its file is
// written and a restore from the moment it takes the session until its file
// is gone, so that a start never records a half-restored PC as "previous".
std::mutex& cerrojo_transicion();
// Takes the session out when it matches (any session when !comprobar).
// `otra`: a session is recorded but it is not the one asked for.
std::optional<SesionCompetitiva> sesion_tomar(bool comprobar, std::uint64_t inicio, bool& otra);
}  // namespace detalle

}  // namespace lumo
