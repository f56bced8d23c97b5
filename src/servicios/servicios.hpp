// The services tool's commands: read how a list of services starts, change
// how some start (with the history entry and the guardian's watch).
#pragma once
#include <string>
#include <vector>

#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

// Command `servicios_estado` {nombres}: the read script's object {servicios, xbox}.
[[nodiscard]] tareas::Tarea<Resultado<Json>> servicios_estado(std::vector<std::string> nombres);

// Command `servicios_aplicar` {cambios, descripcion}: the apply script's
// object {previos, errores}. When something changed, the history entry (its
// undo: the previous states) and one watch per changed service, its `datos`
// the request's record as the caller sent it.
[[nodiscard]] tareas::Tarea<Resultado<Json>> servicios_aplicar(std::vector<Json> cambios, std::string descripcion);

}  // namespace lumo
