// timeBeginPeriod / timeEndPeriod of winmm.
#include "plataforma/temporizador.hpp"

#include <windows.h>
#include <timeapi.h>

namespace lumo::plataforma {

// The codes below are passed on unconverted, so they must match.
static_assert(TIMERR_NOERROR == TEMPORIZADOR_OK && TIMERR_NOCANDO == TEMPORIZADOR_NO_PUEDE);

// Each successful request needs a temporizador_soltar with the same ms.
std::uint32_t temporizador_pedir(std::uint32_t ms) { return timeBeginPeriod(ms); }
std::uint32_t temporizador_soltar(std::uint32_t ms) { return timeEndPeriod(ms); }

}  // namespace lumo::plataforma
