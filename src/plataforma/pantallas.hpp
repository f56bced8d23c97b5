// Display devices and their modes (EnumDisplayDevicesW, EnumDisplaySettingsW,
// ChangeDisplaySettingsExW and the display configuration on Windows; on Linux
// the simulated Windows' screens, state area "pantallas"). Texts from fixed
// UTF-16 buffers end at the first NUL or the buffer's end and are trimmed.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// One display device of EnumDisplayDevicesW (index 0, 1, ... until it fails).
struct DispositivoPantalla {
  std::string dispositivo;  // DeviceName, "\\.\DISPLAY1"
  std::string placa;        // DeviceString: the adapter's description
  bool principal = false;   // DISPLAY_DEVICE_PRIMARY_DEVICE
  bool en_escritorio = false;  // DISPLAY_DEVICE_ATTACHED_TO_DESKTOP
};
std::vector<DispositivoPantalla> pantallas_dispositivos();

// The pairs (GDI device name, monitor friendly name) of the active display
// paths (QueryDisplayConfig + DisplayConfigGetDeviceInfo); empty when the
// display configuration cannot be read.
std::vector<std::pair<std::string, std::string>> pantallas_nombres_monitor();

}  // namespace lumo::plataforma
