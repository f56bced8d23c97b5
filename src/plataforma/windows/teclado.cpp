// GetAsyncKeyState and Beep.
#include "plataforma/teclado.hpp"

#include <windows.h>

#include "plataforma/archivos.hpp"

namespace lumo::plataforma {

// Stops the build if the shared key codes ever differ from those of Windows.
static_assert(VK_F9 == VK_F9_TECLA && VK_TAB == VK_TAB_TECLA && VK_HOME == VK_INICIO_TECLA);

std::uint16_t tecla_estado(std::uint32_t vk) {
  // Bit 0x8000 means the key is down now; the cast keeps the bits of the signed result.
  return static_cast<std::uint16_t>(GetAsyncKeyState(static_cast<int>(vk)));
}

Resultado<void> pitido(std::uint32_t hz, std::uint32_t ms) {
  // Beep returns only after the sound ends.
  if (Beep(hz, ms)) return {};
  return fallo(descripcion_error(static_cast<int>(GetLastError())));
}

}  // namespace lumo::plataforma
