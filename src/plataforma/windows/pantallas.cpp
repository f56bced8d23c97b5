// Display modes through the Win32 display settings calls.
#include "plataforma/pantallas.hpp"

#include <windows.h>

#include <string>

#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma {
namespace {

std::optional<ModoPantalla> leer(std::string_view dispositivo, DWORD indice) {
  const std::wstring nombre = win::a_utf16(dispositivo);
  DEVMODEW dm{};
  dm.dmSize = sizeof(dm);
  if (!EnumDisplaySettingsW(nombre.c_str(), indice, &dm)) return std::nullopt;
  return ModoPantalla{dm.dmPelsWidth, dm.dmPelsHeight, dm.dmBitsPerPel, dm.dmDisplayFrequency,
                      (dm.dmDisplayFlags & DM_INTERLACED) != 0};
}

}  // namespace

std::optional<ModoPantalla> pantalla_modo_actual(std::string_view dispositivo) {
  return leer(dispositivo, ENUM_CURRENT_SETTINGS);
}

std::optional<ModoPantalla> pantalla_modo(std::string_view dispositivo, std::uint32_t indice) {
  return leer(dispositivo, indice);
}

long pantalla_cambiar(std::string_view dispositivo, const ModoPantalla& modo) {
  const std::wstring nombre = win::a_utf16(dispositivo);
  DEVMODEW dm{};
  dm.dmSize = sizeof(dm);
  dm.dmPelsWidth = modo.ancho;
  dm.dmPelsHeight = modo.alto;
  dm.dmDisplayFrequency = modo.hz;
  dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  return ChangeDisplaySettingsExW(nombre.c_str(), &dm, nullptr, CDS_UPDATEREGISTRY, nullptr);
}

}  // namespace lumo::plataforma
