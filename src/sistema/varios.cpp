#include "sistema/varios.hpp"

#include "sistema/vecinos.hpp"
#include "plataforma/tiempo.hpp"

namespace lumo {

std::uint64_t pc_arranque_calcular(std::uint64_t ahora_ms, std::uint64_t tick_ms) {
  const std::uint64_t ahora = ahora_ms / 1000, desde = tick_ms / 1000;
  return ahora < desde ? 0 : ahora - desde;
}

std::uint64_t pc_arranque() { return pc_arranque_calcular(plataforma::ahora_ms(), plataforma::tick_ms()); }

std::atomic<bool>& superposicion_soltada() {
  static std::atomic<bool> soltada{false};
  return soltada;
}

void soltar_medidores() {
  superposicion_soltada().store(true);
  superposicion_soltar();
  // The frame-rate meter is not part of this build: no measurement can be
  // running, so there is nothing to cancel.
}

}  // namespace lumo
