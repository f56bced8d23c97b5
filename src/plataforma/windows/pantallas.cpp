// Display modes through the Win32 display settings calls.
#include "plataforma/pantallas.hpp"

#include <windows.h>

#include <string>

#include "plataforma/texto.hpp"
#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma {
namespace {

// Shared by the two mode readers below. An unknown device or an index past its last mode makes the
// call fail and gives nullopt.
std::optional<ModoPantalla> leer(std::string_view dispositivo, DWORD indice) {
  const std::wstring nombre = win::a_utf16(dispositivo);
  DEVMODEW dm{};
  // Windows uses dmSize to tell which version of the structure it was handed, so it is set before
  // the call.
  dm.dmSize = sizeof(dm);
  if (!EnumDisplaySettingsW(nombre.c_str(), indice, &dm)) return std::nullopt;
  return ModoPantalla{dm.dmPelsWidth, dm.dmPelsHeight, dm.dmBitsPerPel, dm.dmDisplayFrequency,
                      (dm.dmDisplayFlags & DM_INTERLACED) != 0};
}

// A fixed buffer's text up to its first NUL (or its end), trimmed.
template <std::size_t N>
std::string texto_fijo(const wchar_t (&b)[N]) {
  // The bound is tested before the character, so an array filled to its end without a NUL is not
  // read past.
  std::size_t n = 0;
  while (n < N && b[n] != L'\0') ++n;
  return std::string(recortar(win::a_utf8(std::wstring_view(b, n))));
}

}  // namespace

std::optional<ModoPantalla> pantalla_modo_actual(std::string_view dispositivo) {
  return leer(dispositivo, ENUM_CURRENT_SETTINGS);
}

// Modes are numbered from 0, so a caller can list them by counting up until nullopt. The value of
// ENUM_CURRENT_SETTINGS, 0xFFFFFFFF, would select the current mode instead.
std::optional<ModoPantalla> pantalla_modo(std::string_view dispositivo, std::uint32_t indice) {
  return leer(dispositivo, indice);
}

// Returns the DISP_CHANGE code as Windows gives it: 0 is success, negative values are failures and
// 1 asks for a restart.
long pantalla_cambiar(std::string_view dispositivo, const ModoPantalla& modo) {
  const std::wstring nombre = win::a_utf16(dispositivo);
  DEVMODEW dm{};
  dm.dmSize = sizeof(dm);
  dm.dmPelsWidth = modo.ancho;
  dm.dmPelsHeight = modo.alto;
  dm.dmDisplayFrequency = modo.hz;
  // Only the fields flagged here are applied; the colour depth and interlacing in modo are not
  // passed on.
  dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  // CDS_UPDATEREGISTRY also stores the mode in the registry, so it outlasts the session.
  return ChangeDisplaySettingsExW(nombre.c_str(), &dm, nullptr, CDS_UPDATEREGISTRY, nullptr);
}

std::vector<DispositivoPantalla> pantallas_dispositivos() {
  std::vector<DispositivoPantalla> r;
  // There is no count to ask for: the index grows until the call fails. Adapters not attached to
  // the desktop are listed too, with their flag false.
  for (DWORD i = 0;; ++i) {
    DISPLAY_DEVICEW dd{};
    dd.cb = sizeof(dd);
    if (!EnumDisplayDevicesW(nullptr, i, &dd, 0)) break;
    r.push_back({texto_fijo(dd.DeviceName), texto_fijo(dd.DeviceString),
                 (dd.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0,
                 (dd.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) != 0});
  }
  return r;
}

// Pairs each active path's GDI device name with its monitor's friendly name. When one source is
// cloned to two monitors, its device name appears in two pairs. A failed query gives an empty
// list.
std::vector<std::pair<std::string, std::string>> pantallas_nombres_monitor() {
  std::vector<std::pair<std::string, std::string>> r;
  UINT32 n_rutas = 0, n_modos = 0;
  if (GetDisplayConfigBufferSizes(QDC_ONLY_ACTIVE_PATHS, &n_rutas, &n_modos) != ERROR_SUCCESS) return r;
  std::vector<DISPLAYCONFIG_PATH_INFO> rutas(n_rutas);
  std::vector<DISPLAYCONFIG_MODE_INFO> modos(n_modos);
  if (QueryDisplayConfig(QDC_ONLY_ACTIVE_PATHS, &n_rutas, rutas.data(), &n_modos, modos.data(), nullptr) !=
      ERROR_SUCCESS)
    return r;
  // The query writes back how many paths it filled, which can be fewer than the sizes call
  // announced; the unused tail is dropped.
  rutas.resize(n_rutas);
  for (const auto& ruta : rutas) {
    DISPLAYCONFIG_SOURCE_DEVICE_NAME origen{};
    origen.header.type = DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME;
    origen.header.size = sizeof(origen);
    // An id is unique only within its adapter, so both are needed to name the source, and likewise
    // the target below.
    origen.header.adapterId = ruta.sourceInfo.adapterId;
    origen.header.id = ruta.sourceInfo.id;
    DISPLAYCONFIG_TARGET_DEVICE_NAME destino{};
    destino.header.type = DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME;
    destino.header.size = sizeof(destino);
    destino.header.adapterId = ruta.targetInfo.adapterId;
    destino.header.id = ruta.targetInfo.id;
    // A path whose names cannot be read is skipped, and the rest are still returned.
    if (DisplayConfigGetDeviceInfo(&origen.header) != ERROR_SUCCESS) continue;
    if (DisplayConfigGetDeviceInfo(&destino.header) != ERROR_SUCCESS) continue;
    r.emplace_back(texto_fijo(origen.viewGdiDeviceName), texto_fijo(destino.monitorFriendlyDeviceName));
  }
  return r;
}

}  // namespace lumo::plataforma
