// The functions that answer the launch-option commands of the command table.
#pragma once
#include <string>
#include <vector>

#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

// {juegoId} -> the game's managed options present, or null (no file, no
// block, or a game that is not managed).
Json lanzamiento_opciones(const std::string& juegoId);
// {juegoId, opciones}: adds them, closing and reopening Steam around the write.
[[nodiscard]] tareas::Tarea<Resultado<void>> lanzamiento_agregar(std::string juegoId, std::vector<std::string> opciones);
// -> true/false whether CS2 has -condebug, null without its block.
Json cs2_condebug();
[[nodiscard]] tareas::Tarea<Resultado<void>> cs2_condebug_agregar();
bool cs2_abierto();

}  // namespace lumo
