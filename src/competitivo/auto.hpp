// The automatic mode: a background thread that starts a session by itself
// when a configured game is running, every 2 s after the first 8 s.
#pragma once
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "competitivo/prefs.hpp"
#include "plataforma/host.hpp"
#include "plataforma/periodico.hpp"

namespace lumo {

inline constexpr plataforma::Programa AUTO_PROGRAMA{std::chrono::seconds(8), std::chrono::seconds(2)};

// The settings an automatic session starts from before the game's own.
Json competitivo_config_defecto();

// The first detected game the automatic mode should start now, with its
// process replaced by the user's override, and its session settings.
std::optional<std::pair<Json, Json>> competitivo_plan_buscar(const Prefs& prefs,
                                                             const std::set<std::string>& abiertos);

// One pass of the thread.
void competitivo_auto_pasada(plataforma::Host& app);
// The thread's body, sleeping through `dormir` (false: stop).
void competitivo_auto_hilo(plataforma::Host& app, const plataforma::Dormir& dormir);
// Start-up: starts the thread.
void competitivo_auto_arrancar(plataforma::Host& app);

}  // namespace lumo
