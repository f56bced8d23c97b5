// The commands whose whole body lives with the command table, and the
// process-wide value they share with the overlay.
#pragma once
#include <atomic>
#include <cstdint>

namespace lumo {

// When the computer started, in whole seconds since the Unix epoch: now minus
// the time since start-up, both rounded down to seconds; 0 when that would
// go below zero.
std::uint64_t pc_arranque_calcular(std::uint64_t ahora_ms, std::uint64_t tick_ms);
std::uint64_t pc_arranque();

// Set once before an update is installed and never cleared: the overlay must
// not start its frame-rate reader again for the rest of the run.
std::atomic<bool>& superposicion_soltada();
void soltar_medidores();

}  // namespace lumo
