// Mouse acceleration (`mouse`) and the sticky-keys shortcut (`sticky`),
// changed directly through SystemParametersInfoW.
//
// Reader answers:
//   mouse  {existe: true, valor: 0|1, datos: [umbral1, umbral2, aceleracion]}
//   sticky {existe: true, valor: 0|1 (flag 4), flags}
#pragma once
#include <cstdint>
#include <string_view>

#include "plataforma/resultado.hpp"

namespace lumo {

inline constexpr std::string_view TEXTO_INPUT_DESCONOCIDA = "Preferencia de entrada desconocida.";
inline constexpr std::string_view TEXTO_INPUT_SPI = "Windows no pudo actualizar la preferencia: ";

enum class ModoInput { apagar = 0, encender = 1, restaurar = 2 };

// SystemParametersInfoW; failure: TEXTO_INPUT_SPI + the system's description.
[[nodiscard]] Resultado<void> ajustes_input_spi(std::uint32_t accion, std::uint32_t ui_param, void* datos,
                                                std::uint32_t win_ini);

[[nodiscard]] Resultado<Json> ajustes_input_leer(std::string_view id);

// Switches off / on from the backup's other values, or restores the backup
// exactly; then reads back and verifies.
[[nodiscard]] Resultado<void> ajustes_input_aplicar(std::string_view id, const Json& respaldo, ModoInput modo);

}  // namespace lumo
