// What the program needs of features that this version does not carry yet
// (the overlay's frame-rate reader, the game-server tracker,
// competitive mode): each answers its failure text or does nothing, and none
// reports work it did not do. They start no background thread.
#pragma once
#include <cstdint>

#include "plataforma/host.hpp"
#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

// The overlay's PresentMon and the game-server tracker never start in this
// version: there is nothing to end or clear.
void superposicion_soltar();
void servidor_detener();

// Restores what a competitive session left changed. Competitive mode is not
// built, so no session is ever recorded in memory; a session that
// competitivo.json still holds cannot be restored by this version and its
// file is left in place (logged as AVISO). Answers whether it restored.
bool competitivo_restaurar(plataforma::Host& app, bool comprobar, std::uint64_t inicio);

tareas::Tarea<void> competitivo_restaurar_tarea_arranque(plataforma::Host& app);
tareas::Tarea<void> competitivo_restaurar_tarea_ventana(plataforma::Host& app);
tareas::Tarea<void> competitivo_restaurar_tarea_bandeja(plataforma::Host& app);

}  // namespace lumo
