// Clocks: local wall time for the log, epoch milliseconds for stored records,
// a monotonic tick for intervals.
#pragma once
#include <cstdint>

namespace lumo::plataforma {

struct HoraLocal {
  int anio, mes, dia, hora, minuto, segundo;
};

HoraLocal hora_local();       // now, in local time
std::uint64_t ahora_ms();     // ms since the Unix epoch (0 before it)
std::uint64_t tick_ms();      // ms since the system started (GetTickCount64 / CLOCK_BOOTTIME)

}  // namespace lumo::plataforma
