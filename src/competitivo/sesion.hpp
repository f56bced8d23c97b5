// The competitive session: its process-wide record (the game state other
// features read), the start (manual and automatic), the events "competitivo"
// and the state command.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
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
// "jugando" of a session stopped while its game was being raised). Answers
// whether it matched.
bool competitivo_emitir(plataforma::Host& app, std::uint64_t inicio, const std::string& estado, Json payload,
                        bool solo_si_coincide = false);

// Session tasks that have not ended yet. A session stopped while it waits
// for its game ends its task at once; one stopped while its game runs goes
// on until the game closes (its report still comes).
int competitivo_sesiones_en_curso();

// The wait for the game: a look each second, at most 180 looks and three
// minutes; then three seconds for the game to settle before it is raised.
inline constexpr int ESPERA_MIRADAS = 180;
inline constexpr std::chrono::milliseconds ESPERA_CADA{1000};
inline constexpr std::chrono::milliseconds ESPERA_TOPE{180'000};
inline constexpr std::chrono::milliseconds ESPERA_ASENTAR{3000};
// How often a pause of the wait looks whether its session still exists.
inline constexpr std::chrono::milliseconds ESPERA_TRAMO{50};

// The clock the wait measures its seconds by: `ahora` is a monotonic time,
// `pausa` answers how long a pause of `d` really lasts. The program's is the
// steady clock and the pause itself; tests shorten both, or make `ahora`
// move by each pause so that minutes pass at once.
struct RelojEspera {
  std::function<std::chrono::milliseconds()> ahora;
  std::function<std::chrono::milliseconds(std::chrono::milliseconds)> pausa;
};
RelojEspera competitivo_reloj_real();
// Every length divided by `veces` (the test bridge, tests).
RelojEspera competitivo_reloj_acelerado(unsigned veces);
// The clock of the sessions that start from now on.
void competitivo_reloj_fijar(RelojEspera reloj);
RelojEspera competitivo_reloj();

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

// The pieces of the session task's wait, on their own for the tests.
enum class FinEspera { aparecio, detenida, vencida };
struct EsperaJuego {
  FinEspera fin = FinEspera::vencida;
  std::uint32_t pid = 0;  // when it appeared
};
// Looks for a running process named `proceso` (compared as the competitive
// features compare names) until one appears, `vigente` answers false (the
// session ended) or the looks or the three minutes run out on `reloj`.
[[nodiscard]] tareas::Tarea<EsperaJuego> esperar_juego(std::string proceso, std::function<bool()> vigente,
                                                       RelojEspera reloj);
// A pause of `d` on `reloj` that ends early, answering false, as soon as
// `vigente` answers false. Answers true when the pause ran out; the caller
// checks the session again before it acts.
[[nodiscard]] tareas::Tarea<bool> pausar(std::chrono::milliseconds d, std::function<bool()> vigente,
                                         RelojEspera reloj);
}  // namespace detalle

}  // namespace lumo
