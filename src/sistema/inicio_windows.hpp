// Start with Windows: a scheduled task "Ombrevale Lumo" that opens the
// program, elevated, at the user's logon (optionally with "--minimizada").
#pragma once
#include "plataforma/host.hpp"
#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

// {activo, minimizada, exe}: whether the task exists, whether one of its
// actions passes "--minimizada", and the program of its first action ("").
[[nodiscard]] tareas::Tarea<Resultado<Json>> inicio_windows_leer();

// Registers the task for the running program (replacing the old one in
// place) or, with `activo` false, removes it. Answers the script's {ok: true}.
[[nodiscard]] tareas::Tarea<Resultado<Json>> inicio_windows_registrar(bool activo, bool minimizada);

// Start-up check: when the task exists but points to another program path
// (the program was moved), registers it again for this path, keeping the
// minimised start. A task removed by hand is left alone. Failures only show
// as the runner's ERROR lines. Start it with tareas::lanzar.
[[nodiscard]] tareas::Tarea<void> inicio_windows_verificar(plataforma::Host& app);

// Equality of two paths ignoring the case of ASCII letters only.
bool rutas_iguales_ascii(std::string_view a, std::string_view b);

}  // namespace lumo
