// The commands whose whole body lives with the command table, and the
// process-wide value they share with the overlay.
#pragma once
#include <atomic>
#include <cstdint>

#include "fps/superposicion_cuadros.hpp"

namespace lumo {

// When the computer started, in whole seconds since the Unix epoch: now minus
// the time since start-up, both rounded down to seconds; 0 when that would
// go below zero.
std::uint64_t pc_arranque_calcular(std::uint64_t ahora_ms, std::uint64_t tick_ms);
std::uint64_t pc_arranque();

// Before an update is installed: the overlay's frame-rate reader is let go
// for the rest of the run (superposicion_soltada) and a running measurement
// is cancelled.
void soltar_medidores();

}  // namespace lumo
