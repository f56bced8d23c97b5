/*
 * Derives the start-up moment from two clocks, and lets go of the frame readers after raising the
 * shared flag.
 */
#include "sistema/varios.hpp"

#include "fps/medidor.hpp"
#include "fps/superposicion_cuadros.hpp"
#include "plataforma/tiempo.hpp"

namespace lumo {

std::uint64_t pc_arranque_calcular(std::uint64_t ahora_ms, std::uint64_t tick_ms) {
  const std::uint64_t ahora = ahora_ms / 1000, desde = tick_ms / 1000;
  // Compared first because the unsigned subtraction would wrap; 5999 and 2001 ms give 5 - 2 = 3.
  return ahora < desde ? 0 : ahora - desde;
}

std::uint64_t pc_arranque() { return pc_arranque_calcular(plataforma::ahora_ms(), plataforma::tick_ms()); }

void soltar_medidores() {
  (void)superposicion_soltada().exchange(true);
  superposicion_soltar();
  (void)fps_detener();
}

}  // namespace lumo
