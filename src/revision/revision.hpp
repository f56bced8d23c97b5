// The PC review: one snapshot of what matters for gaming and three fixes
// (page file, Game Mode, a screen's refresh rate), each recorded in the
// history with what its undo needs.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

// The known games on lettered drives: `juegos` [{nombre, letra "D:"}] in the
// list's order, for the games whose `exe` starts with a letter, ":" and "\";
// `letras` the distinct upper-case letters in ascending order.
struct JuegosEnDiscos {
  Json juegos = Json::array();
  std::vector<std::string> letras;
};
JuegosEnDiscos revision_juegos_en_discos(const Json& juegos);

// Where the review takes the detected games from ([{nombre, exe}]): the game
// discovery sets it once it exists; until then the list is empty, as the
// detected-games list is before any discovery. Called on a blocking job.
void revision_fuente_juegos(std::function<Json()> fuente);

// The commands.
[[nodiscard]] tareas::Tarea<Resultado<Json>> revision_datos();
[[nodiscard]] tareas::Tarea<Resultado<Json>> revision_paginacion();
[[nodiscard]] tareas::Tarea<Resultado<Json>> revision_modo_juego();
[[nodiscard]] tareas::Tarea<Resultado<Json>> revision_hz(std::string dispositivo, std::uint32_t hz,
                                                         std::string monitor);

}  // namespace lumo
