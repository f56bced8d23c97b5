// The network tweaks' commands: read all fourteen, optimise one or return it
// to the Windows default (with its history entry and the guardian's watch).
#pragma once
#include <string>

#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

// Command `red_estado`: the read script's object, id -> "si" / "parcial" /
// "no" / "na".
[[nodiscard]] tareas::Tarea<Resultado<Json>> red_estado();

// Command `red_aplicar` {id, nombre, optimizado}: the apply script's object
// {reiniciar, aviso}. The change is made first; then the history entry
// ("Optimizaste <nombre>" / "Volviste <nombre> a como viene Windows") and the
// watch: kept under "red:<id>" while optimised, forgotten otherwise.
[[nodiscard]] tareas::Tarea<Resultado<Json>> red_aplicar(std::string id, std::string nombre, bool optimizado);

}  // namespace lumo
