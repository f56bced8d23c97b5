// The keyboard's state as GetAsyncKeyState reports it, and the PC speaker's
// beep. On Linux the simulated Windows' state stands in for both:
//   "teclas": [120, ...]   virtual keys held down now (F9 = 0x78)
//   "pitidos": [{"hz": 880, "ms": 160, "cuando": <ms since epoch>}, ...]
//     every beep that sounded, oldest first (the newest 100 are kept);
//     "pitidoFalla": true makes every beep fail.
#pragma once
#include <cstdint>

#include "plataforma/resultado.hpp"

namespace lumo::plataforma {

inline constexpr std::uint32_t VK_F9_TECLA = 0x78;
inline constexpr std::uint32_t VK_TAB_TECLA = 0x09;
inline constexpr std::uint32_t VK_INICIO_TECLA = 0x24;  // VK_HOME

// GetAsyncKeyState(vk) as an unsigned 16-bit value: 0x8000 while the key is
// down, 0x0001 when it went down since the previous call (Windows only). 0
// when the state cannot be read.
std::uint16_t tecla_estado(std::uint32_t vk);

// Whether the key counts as down: any of the bits 0x8001 set.
inline bool tecla_abajo(std::uint32_t vk) { return (tecla_estado(vk) & 0x8001u) != 0; }

// Beep(hz, ms): blocks for the length of the sound. Failure: the system's
// description of the error.
[[nodiscard]] Resultado<void> pitido(std::uint32_t hz, std::uint32_t ms);

}  // namespace lumo::plataforma
