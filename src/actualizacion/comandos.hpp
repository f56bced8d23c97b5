// The functions that answer the update commands of the command table.
#pragma once
#include <optional>

#include "actualizacion/actualizacion.hpp"
#include "plataforma/host.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

// The update as the page gets it, or null when the program is up to date.
[[nodiscard]] tareas::Tarea<Resultado<Json>> actualizacion_buscar();
[[nodiscard]] tareas::Tarea<Resultado<void>> actualizacion_descargar(plataforma::Host& app);
[[nodiscard]] tareas::Tarea<Resultado<void>> actualizacion_instalar();

}  // namespace lumo
