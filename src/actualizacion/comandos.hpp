// The functions that answer the update commands of the command table.
#pragma once
#include <optional>

#include "actualizacion/actualizacion.hpp"
#include "plataforma/host.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

[[nodiscard]] tareas::Tarea<Resultado<std::optional<actualizacion::Actualizacion>>> actualizacion_buscar();
[[nodiscard]] tareas::Tarea<Resultado<void>> actualizacion_descargar(plataforma::Host& app);
[[nodiscard]] tareas::Tarea<Resultado<void>> actualizacion_instalar();

}  // namespace lumo
