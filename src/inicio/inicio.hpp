// The "Programas al prender" page's commands: list what Windows starts at
// sign-in, and switch entries on or off through the marks Windows keeps for
// them (nothing is deleted), with a history entry that switches them back.
#pragma once
#include <string>
#include <vector>

#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

// Command `inicio_listar`: the listing script's array of entries.
[[nodiscard]] tareas::Tarea<Resultado<Json>> inicio_listar();

// Command `inicio_aplicar` {cambios, descripcion}: the apply script's
// {previos, errores}. An entry that fails never stops the others; the
// history entry (undo: the `previos` list) is written only when something
// was switched.
[[nodiscard]] tareas::Tarea<Resultado<Json>> inicio_aplicar(std::vector<Json> cambios, std::string descripcion);

}  // namespace lumo
