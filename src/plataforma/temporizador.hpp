// The multimedia timer resolution of the process (timeBeginPeriod /
// timeEndPeriod of winmm). On Linux the simulated Windows' state area
// "temporizador" records the periods the program holds:
//   "temporizador": {"minimo": 1, "periodos": [1], "llamadas": 3}
#pragma once
#include <cstdint>

namespace lumo::plataforma {

inline constexpr std::uint32_t TEMPORIZADOR_OK = 0;        // TIMERR_NOERROR
inline constexpr std::uint32_t TEMPORIZADOR_NO_PUEDE = 97; // TIMERR_NOCANDO

// Answer the MMRESULT: 0 on success.
std::uint32_t temporizador_pedir(std::uint32_t ms);
std::uint32_t temporizador_soltar(std::uint32_t ms);

}  // namespace lumo::plataforma
