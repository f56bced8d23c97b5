// Reading tweak state: one object keyed by tweak id with the current state of
// every machine-wide tweak. Registry values come from one batch PowerShell
// run; the slow queries (hibernation, memory compression, the two services,
// the Windows build) run meanwhile on five worker threads. A reading that
// fails becomes a failure item under its key; only the batch read failing
// fails the whole answer. Takes no tweak lock.
#pragma once
#include <string>
#include <vector>

#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

inline constexpr std::string_view TEXTO_CONSULTA_CORTADA = "La consulta se cortó.";

// [{id, spec}] for the catalogue ids of the list, in the given order.
Json ajustes_items(const std::vector<std::string>& ids);

// The blocking body.
[[nodiscard]] Resultado<Json> ajustes_estado_leer();

// Command (no arguments).
[[nodiscard]] tareas::Tarea<Resultado<Json>> ajustes_estado();

}  // namespace lumo
