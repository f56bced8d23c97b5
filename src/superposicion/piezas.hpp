// What the overlay uses of the features built beside it: its own frame-rate
// reader (a PresentMon that follows the game in front) and the game-server
// tracker. The program's registration fills them in; until it does, each
// one does nothing or answers nothing, so the overlay shows no frame rate
// and no server rather than made-up ones.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "plataforma/host.hpp"

namespace lumo {

struct EstadoServidor {
  // The region of the game server's address; nothing when the address is
  // outside the region table.
  std::optional<std::string> ciudad;
  std::optional<std::string> pais;
  std::optional<std::uint32_t> ping;  // ms; nothing when no echo came back yet
};

struct EstadisticasServidor {
  std::uint32_t jitter = 0;   // ms
  std::uint32_t perdida = 0;  // percent
};

struct PiezasSuperposicion {
  // Makes sure the overlay's frame reader follows `pid` (keeps a running one).
  std::function<void(plataforma::Host&, std::uint32_t pid)> presentmon_iniciar;
  // The game's frame rate, when frames came in the last 2 s.
  std::function<std::optional<double>()> fps_actual;
  // Ends the overlay's frame reader.
  std::function<void()> soltar;
  // Follows the game server of `pid` (does nothing new for the same one).
  std::function<void(std::uint32_t pid, const std::optional<std::string>& ruta)> servidor_iniciar;
  std::function<void()> servidor_detener;
  std::function<std::optional<EstadoServidor>()> servidor_estado;
  std::function<std::optional<EstadisticasServidor>()> servidor_estadisticas;
};

// Set by the program's registration before start-up.
void superposicion_piezas_fijar(PiezasSuperposicion piezas);
PiezasSuperposicion superposicion_piezas();

}  // namespace lumo
