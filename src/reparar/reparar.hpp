// The repair tools: one step of the Windows repair (DISM, then SFC), and the
// network repair (DNS cache, or also Winsock and TCP/IP). Each run is
// recorded in the history without undo data: a repair cannot be reverted.
#pragma once
#include <string>
#include <string_view>

#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

// The step and mode names, compared exactly by the commands and the scripts.
inline constexpr std::string_view PASO_DISM = "dism";
inline constexpr std::string_view PASO_SFC = "sfc";
inline constexpr std::string_view MODO_DNS = "dns";
inline constexpr std::string_view MODO_COMPLETO = "completo";

// Command `reparar_windows` {paso}: {codigo, resumen}. Any other step fails
// with "Paso desconocido." before anything runs. Every run of the tool is
// recorded, whatever its exit code.
[[nodiscard]] tareas::Tarea<Resultado<Json>> reparar_windows(std::string paso);

// Command `red_reparar` {modo}: {pasos, reiniciar}. Any other mode fails
// with "Modo desconocido." before anything runs. Recorded only when a reset
// of Winsock or TCP/IP ran.
[[nodiscard]] tareas::Tarea<Resultado<Json>> red_reparar(std::string modo);

}  // namespace lumo
