// The PowerShell runner: every stored script runs through here. The script is
// wrapped in the shared prologue and an error trap, sent on standard input to
// "powershell" (the simulated Windows on Linux), its argument goes as compact
// JSON in LUMO_ARG, and standard output becomes one JSON value or a Spanish
// failure text. Failures are logged (ERROR, origin "ps (<file>:<line>)").
#pragma once
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"
#include "ps/script.hpp"

namespace lumo {

// Blocks until PowerShell has ended (no time-out).
[[nodiscard]] Resultado<Json> ps_ejecutar(
    std::string_view script, const std::optional<Json>& arg = std::nullopt,
    std::source_location donde = std::source_location::current());
[[nodiscard]] Resultado<Json> ps_ejecutar(
    const ps::Script& script, const std::optional<Json>& arg = std::nullopt,
    std::source_location donde = std::source_location::current());

// The same on the runtime's pool of blocking jobs. A failed job answers the
// runtime's description and is not logged.
[[nodiscard]] tareas::Tarea<Resultado<Json>> ps_ejecutar_async(
    std::string script, std::optional<Json> arg = std::nullopt,
    std::source_location donde = std::source_location::current());
[[nodiscard]] tareas::Tarea<Resultado<Json>> ps_ejecutar_async(
    const ps::Script& script, std::optional<Json> arg = std::nullopt,
    std::source_location donde = std::source_location::current());

// Whether the program runs elevated. The first boolean answer is kept for the
// life of the process; a failed check answers false and is tried again later.
bool ps_es_admin();

// The text PowerShell receives: prologue, "try {", the script, "} " and the trap.
std::string ps_texto_completo(std::string_view script);

// The prologue alone (begins and ends with a line feed).
std::string_view ps_prologo();

}  // namespace lumo
