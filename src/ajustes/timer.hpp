// The 1 ms system timer resolution the process may hold (timeBeginPeriod),
// for as long as it runs. Nothing is stored and nothing is recorded.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "plataforma/resultado.hpp"

namespace lumo {

inline constexpr std::string_view TEXTO_TIMER_NO_PERMITIDO = "Resolución no permitida.";
inline constexpr std::string_view TEXTO_TIMER_NO_ADMITE = "Windows no admite esa resolución.";
inline constexpr std::string_view TEXTO_TIMER_NO_LIBERA = "No se pudo liberar la solicitud anterior.";

// Nothing: report. 0: release. 1: request 1 ms. Answers the period held after
// the call (0 or 1). The period has a lock of its own, held only around the
// system call, so it never waits for a tweak change that runs PowerShell.
[[nodiscard]] Resultado<Json> ajustes_timer(std::optional<std::uint32_t> valor);

// The period held now (0 or 1), without waiting for any lock.
std::uint32_t ajustes_timer_periodo();

}  // namespace lumo
