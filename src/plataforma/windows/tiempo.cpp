/*
 * Reads three separate clocks: local calendar time, Unix time in milliseconds, which jumps when
 * the system clock is set, and milliseconds since boot, which do not.
 */
#include "plataforma/tiempo.hpp"

#include <windows.h>

namespace lumo::plataforma {

HoraLocal hora_local() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

std::uint64_t ahora_ms() {
  FILETIME ft{};
  GetSystemTimePreciseAsFileTime(&ft);
  ULARGE_INTEGER u{};
  u.LowPart = ft.dwLowDateTime;
  u.HighPart = ft.dwHighDateTime;
  // FILETIME counts 100 ns from 1601-01-01; the Unix epoch is 11644473600 s later.
  constexpr std::uint64_t EPOCA = 116444736000000000ull;
  // An earlier date would wrap around in the unsigned subtraction.
  if (u.QuadPart < EPOCA) return 0;
  return (u.QuadPart - EPOCA) / 10000u;
}

std::uint64_t tick_ms() { return GetTickCount64(); }

}  // namespace lumo::plataforma
