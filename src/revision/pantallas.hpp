// The screens attached to the desktop and the change of one screen's refresh
// rate at its current resolution. Both block on the display calls: callers
// run them on the pool of blocking jobs.
#pragma once
#include <cstdint>
#include <string_view>

#include "plataforma/resultado.hpp"

namespace lumo {

// One entry per display device attached to the desktop whose current mode
// can be read, in the devices' order: {dispositivo, monitor, placa,
// principal, ancho, alto, hz, hzMax}. hzMax is the highest rate among the
// progressive modes of the current width, height and colour depth, at least
// hz. Never fails: an empty list when nothing can be read.
Json revision_listar_pantallas();

// Sets the device's refresh rate, keeping its width, height and colour depth;
// answers the rate that was current before.
[[nodiscard]] Resultado<std::uint32_t> revision_cambiar_frecuencia(std::string_view dispositivo,
                                                                   std::uint32_t hz);

}  // namespace lumo
