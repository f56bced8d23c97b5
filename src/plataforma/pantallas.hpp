// Display modes of the screens attached to the desktop (EnumDisplaySettingsW /
// ChangeDisplaySettingsExW on Windows; on Linux the simulated Windows' screens,
// state area "pantallas").
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace lumo::plataforma {

struct ModoPantalla {
  std::uint32_t ancho = 0;
  std::uint32_t alto = 0;
  std::uint32_t bits = 0;  // colour depth
  std::uint32_t hz = 0;
  bool entrelazado = false;
};

// The device's current mode (ENUM_CURRENT_SETTINGS), or nothing when Windows
// does not know the device (`dispositivo` as "\\.\DISPLAY1").
std::optional<ModoPantalla> pantalla_modo_actual(std::string_view dispositivo);

// The device's mode number `indice` of its mode list (0, 1, ...), or nothing
// past the end of the list.
std::optional<ModoPantalla> pantalla_modo(std::string_view dispositivo, std::uint32_t indice);

// Applies width, height and frequency of `modo` to the device and stores them
// (CDS_UPDATEREGISTRY). Answers Windows' result: 0 when it was applied.
long pantalla_cambiar(std::string_view dispositivo, const ModoPantalla& modo);

}  // namespace lumo::plataforma
