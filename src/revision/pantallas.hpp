// Changing a screen's refresh rate at its current resolution (what undoing a
// refresh-rate change needs).
#pragma once
#include <cstdint>
#include <string_view>

#include "plataforma/resultado.hpp"

namespace lumo {

// Sets the device's refresh rate, keeping its width, height and colour depth;
// answers the rate that was current before. Blocking.
[[nodiscard]] Resultado<std::uint32_t> revision_cambiar_frecuencia(std::string_view dispositivo,
                                                                   std::uint32_t hz);

}  // namespace lumo
