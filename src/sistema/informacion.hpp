// What the program tells the pages about the machine and its user, and the
// battery report. Read-only: nothing here changes Windows or the history.
#pragma once
#include "plataforma/bateria.hpp"
#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

// Each answers its script's value unchanged, or the script's failure text.
[[nodiscard]] tareas::Tarea<Resultado<Json>> usuario();
// {nombre: the computer's name, id: its hardware id (plataforma/equipo.hpp)
// or null when the PC gives none}.
[[nodiscard]] tareas::Tarea<Resultado<Json>> pc_id();
[[nodiscard]] tareas::Tarea<Resultado<Json>> ombrevaleos_estado();
[[nodiscard]] tareas::Tarea<Resultado<Json>> datos_pc();

// The battery object {hay, fabricante, modelo, quimica, diseno, actual,
// ciclos[, relativa]}: from the driver when a battery answers it, else from
// the battery script (Windows' battery report, then the driver's WMI data).
[[nodiscard]] tareas::Tarea<Resultado<Json>> bateria();
Json bateria_json(const plataforma::DatosBateria& d);

}  // namespace lumo
