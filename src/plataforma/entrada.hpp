// User input parameters (SystemParametersInfoW). On Linux the simulated
// Windows' state area "entrada" holds them:
//   "entrada": {"mouse": [6, 10, 1], "sticky": 510,
//               "fallo": 5 (optional: every call fails with this error code)}
#pragma once
#include <cstdint>

#include "plataforma/resultado.hpp"

namespace lumo::plataforma {

inline constexpr std::uint32_t SPI_LEER_MOUSE = 0x0003;           // SPI_GETMOUSE
inline constexpr std::uint32_t SPI_PONER_MOUSE = 0x0004;          // SPI_SETMOUSE
inline constexpr std::uint32_t SPI_LEER_TECLAS_ESPECIALES = 0x003A;   // SPI_GETSTICKYKEYS
inline constexpr std::uint32_t SPI_PONER_TECLAS_ESPECIALES = 0x003B;  // SPI_SETSTICKYKEYS
inline constexpr std::uint32_t SPIF_GUARDAR = 0x01;   // SPIF_UPDATEINIFILE
inline constexpr std::uint32_t SPIF_AVISAR = 0x02;    // SPIF_SENDCHANGE

// The layout of STICKYKEYS.
struct TeclasEspeciales {
  std::uint32_t cb_size = sizeof(TeclasEspeciales);
  std::uint32_t flags = 0;
};
static_assert(sizeof(TeclasEspeciales) == 8);

// SystemParametersInfoW(accion, ui_param, datos, win_ini) for the four actions
// above (`datos` is int[3] for the mouse, TeclasEspeciales for the keys).
// Failure: the system's description of GetLastError.
[[nodiscard]] Resultado<void> spi_llamar(std::uint32_t accion, std::uint32_t ui_param, void* datos,
                                         std::uint32_t win_ini);

}  // namespace lumo::plataforma
