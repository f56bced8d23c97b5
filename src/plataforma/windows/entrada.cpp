// SystemParametersInfoW for the mouse and sticky-keys parameters.
#include "plataforma/entrada.hpp"

#include <windows.h>

#include "plataforma/archivos.hpp"

namespace lumo::plataforma {

// These checks tie the project's own constants and struct to the Windows ones; spi_llamar hands
// them over unconverted, so a mismatch must stop the build.
static_assert(sizeof(STICKYKEYS) == sizeof(TeclasEspeciales));
static_assert(SPI_GETMOUSE == SPI_LEER_MOUSE && SPI_SETMOUSE == SPI_PONER_MOUSE);
static_assert(SPI_GETSTICKYKEYS == SPI_LEER_TECLAS_ESPECIALES && SPI_SETSTICKYKEYS == SPI_PONER_TECLAS_ESPECIALES);
static_assert(SPIF_UPDATEINIFILE == SPIF_GUARDAR && SPIF_SENDCHANGE == SPIF_AVISAR);

Resultado<void> spi_llamar(std::uint32_t accion, std::uint32_t ui_param, void* datos, std::uint32_t win_ini) {
  // Cleared first so that a failure which sets no code does not report an older error.
  SetLastError(0);
  if (SystemParametersInfoW(accion, ui_param, datos, win_ini)) return {};
  return fallo(descripcion_error(static_cast<int>(GetLastError())));
}

}  // namespace lumo::plataforma
