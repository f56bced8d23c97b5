// Restore points of Windows System Restore on the system drive.
#pragma once
#include <string_view>

#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

// The description every point the program creates carries.
inline constexpr std::string_view DESCRIPCION_PUNTO = "Ombrevale Lumo";

// Command `restauracion_estado`: {activa, puntos: [{numero, descripcion,
// fecha}]}, newest first.
[[nodiscard]] tareas::Tarea<Resultado<Json>> restauracion_estado();

// Command `restauracion_activar`: {ok: true}; nothing is recorded.
[[nodiscard]] tareas::Tarea<Resultado<Json>> restauracion_activar();

// Command `restauracion_crear`: {creado, aviso}. A point Windows made is
// recorded ("Creaste un punto de restauración", no undo); one held back by
// the 24-hour limit is not.
[[nodiscard]] tareas::Tarea<Resultado<Json>> restauracion_crear();

}  // namespace lumo
