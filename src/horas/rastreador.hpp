// The play-hours tracker: one background thread that every 30 s finds which
// detected games run, adds the time since its previous look to their tallies,
// counts a session when a game has just appeared, keeps the list of games
// running now and announces it with the event "horas".
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plataforma/host.hpp"
#include "plataforma/periodico.hpp"
#include "plataforma/resultado.hpp"

namespace lumo {

// One tracked game of the running map: id and display name, in list order.
using MapaCorriendo = std::vector<std::pair<std::string, std::string>>;

// The tracked games of the detected list (each a JSON object with `id`,
// `nombre`, `proceso`) whose process name, lower-cased, is among `abiertos`;
// `procesos` holds the user's overrides (game id -> process name). The
// first entry of an id wins.
MapaCorriendo horas_mapa(const std::vector<Json>& detectados, const std::map<std::string, std::string>& procesos,
                         const std::set<std::string>& abiertos);

// One update of the store under the hours lock, then a save.
void horas_paso(const MapaCorriendo& corriendo, const std::set<std::string>& previos, std::uint64_t segundos,
                std::uint64_t ahora_ms, const std::string& dia);

// "AAAA-MM-DD" of a local date.
std::string horas_clave_dia(int anio, int mes, int dia);

// What a step needs of the rest of the program; horas_fuente_real() is the
// program's own, tests pass stand-ins.
struct FuenteHoras {
  std::function<void()> refrescar;                          // the hourly game discovery
  std::function<std::set<std::string>()> abiertos;          // running names, lower case, no ".exe"
  std::function<std::map<std::string, std::string>()> procesos;  // overrides of competitive mode's prefs
  std::function<std::vector<Json>()> detectados;            // under the detected list's lock
  std::function<std::chrono::steady_clock::time_point()> reloj;  // monotonic
  std::function<std::uint64_t()> ahora_ms;
  std::function<std::string()> dia;
  std::function<void(const Json&)> emitir;                  // the event "horas"
};
FuenteHoras horas_fuente_real(plataforma::Host& app);

// The tracker's own state between steps.
class RastreadorHoras {
 public:
  explicit RastreadorHoras(FuenteHoras fuente);
  // One step: look, count, publish.
  void paso();

 private:
  FuenteHoras fuente_;
  std::set<std::string> previos_;
  std::optional<std::chrono::steady_clock::time_point> referencia_;
  // The part of a second not counted yet: carried to the next step rather
  // than dropped at every one.
  std::chrono::steady_clock::duration resto_{};
};

// The thread's body: first step after 10 s, then one every 30 s, until the
// sleep answers false.
void horas_hilo(FuenteHoras fuente, const plataforma::Dormir& dormir);
// Starts the thread (once, at start-up).
void horas_arrancar(plataforma::Host& app);

}  // namespace lumo
