// The PowerShell runner: every stored script runs through here. The script is
// wrapped in the shared prologue and an error trap, sent on standard input to
// "powershell" (the simulated Windows on Linux), its argument goes as compact
// JSON in LUMO_ARG, and standard output becomes one JSON value or a Spanish
// failure text. Failures are logged (ERROR, origin "ps (<file>:<line>)").
//
// Every run has a deadline (the script's own, else ps::PLAZO_PREDETERMINADO):
// when it passes, PowerShell and whatever it started are ended and the run
// answers "Windows no respondió a tiempo (pasaron N s); se canceló la operación."
//
// With the variable LUMO_GUIONES_ENVIADOS naming a folder, every distinct text
// sent to PowerShell is also written there (one file per text, named by a hash
// of it), for the tests' grammar check of the scripts.
#pragma once
#include <chrono>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"
#include "ps/script.hpp"

namespace lumo {

// Blocks until PowerShell has ended or the deadline has passed. A text runs
// with the default deadline; a stored script with its own.
[[nodiscard]] Resultado<Json> ps_ejecutar(
    std::string_view script, const std::optional<Json>& arg = std::nullopt,
    std::source_location donde = std::source_location::current());
[[nodiscard]] Resultado<Json> ps_ejecutar(
    const ps::Script& script, const std::optional<Json>& arg = std::nullopt,
    std::source_location donde = std::source_location::current());
// The same with the deadline given by the call (a text built around a stored
// script, a test's short deadline).
[[nodiscard]] Resultado<Json> ps_ejecutar_con_plazo(
    std::string_view script, std::chrono::milliseconds plazo, const std::optional<Json>& arg = std::nullopt,
    std::source_location donde = std::source_location::current());

// The same without blocking the caller. Each run waits on a thread of its
// own, not on the pool of blocking jobs, so runs that hang until their
// deadline never hold up the pool's other jobs nor each other. A run that
// cannot get its thread answers the runtime's description and is not logged.
[[nodiscard]] tareas::Tarea<Resultado<Json>> ps_ejecutar_async(
    std::string script, std::optional<Json> arg = std::nullopt,
    std::source_location donde = std::source_location::current());
[[nodiscard]] tareas::Tarea<Resultado<Json>> ps_ejecutar_async(
    const ps::Script& script, std::optional<Json> arg = std::nullopt,
    std::source_location donde = std::source_location::current());
[[nodiscard]] tareas::Tarea<Resultado<Json>> ps_ejecutar_async_con_plazo(
    std::string script, std::chrono::milliseconds plazo, std::optional<Json> arg = std::nullopt,
    std::source_location donde = std::source_location::current());

// The failure text of a run that passed its deadline.
std::string ps_texto_plazo(std::chrono::milliseconds plazo);

// Whether the program runs elevated. The first boolean answer is kept for the
// life of the process; a failed check answers false and is tried again later.
bool ps_es_admin();

// The text PowerShell receives: prologue, "try {", the script, "} " and the trap.
std::string ps_texto_completo(std::string_view script);

// The prologue alone (begins and ends with a line feed).
std::string_view ps_prologo();

// How a run's standard output becomes its answer: the bytes repaired as
// UTF-8, the text from the first "[" or "{" read as exactly one JSON value
// (at most 256 levels deep), an object with a text `__error` a failure with
// that text. Every failure text is well-formed UTF-8.
[[nodiscard]] Resultado<Json> ps_leer_respuesta(std::string_view salida);

}  // namespace lumo
