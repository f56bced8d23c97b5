// The functions that answer Deadlock's commands of the command table.
#pragma once
#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

// Whether a process named deadlock runs.
bool deadlock_abierto();
// -> {carpeta: text or null, config: {fps_max, nivel} or null}. Never fails.
Json deadlock_autoexec_leer();
// {config: {fps_max, nivel}}: checks, then applies on a blocking job.
[[nodiscard]] tareas::Tarea<Resultado<void>> deadlock_autoexec_guardar(Json config);

}  // namespace lumo
