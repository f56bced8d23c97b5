// The desktop as the overlay reads it, with user32 and kernel32.
#include "plataforma/escritorio.hpp"

#include <windows.h>

#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma {

std::optional<VentanaPrimerPlano> ventana_primer_plano() {
  HWND h = GetForegroundWindow();
  if (!h) return std::nullopt;
  // Stays 0 if the window disappears between the two calls.
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  return VentanaPrimerPlano{reinterpret_cast<std::uintptr_t>(h), pid};
}

// The high bit says the key is down now; the low one, a press since an earlier call, is ignored.
// 0x8001 gives true and 0x0001 false.
bool tecla_abajo(int vk) { return (static_cast<unsigned short>(GetAsyncKeyState(vk)) & 0x8000U) != 0; }

std::optional<Punto> cursor_posicion() {
  POINT p{};
  if (!GetCursorPos(&p)) return std::nullopt;
  return Punto{static_cast<int>(p.x), static_cast<int>(p.y)};
}

std::optional<Monitor> monitor_de_ventana(std::uint64_t ventana) {
  if (ventana == 0) return std::nullopt;
  // A window outside every screen gets the nearest monitor rather than none.
  HMONITOR m = MonitorFromWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(ventana)), MONITOR_DEFAULTTONEAREST);
  if (!m) return std::nullopt;
  MONITORINFOEXW info{};
  // This size tells Windows that the extended structure, with the device name, is wanted.
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(m, &info)) return std::nullopt;
  const RECT& r = info.rcMonitor;
  std::wstring_view dispositivo(info.szDevice, wcsnlen(info.szDevice, CCHDEVICENAME));
  // The rectangle holds edges in desktop coordinates, which may be negative: left -1920 and right
  // 0 give a width of 1920.
  return Monitor{static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                 static_cast<int>(r.bottom - r.top), win::a_utf8(dispositivo)};
}

std::optional<std::string> proceso_ruta(std::uint32_t pid) {
  if (pid == 0) return std::nullopt;
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!h) return std::nullopt;
  wchar_t buf[1024];
  DWORD n = 1024;
  // A path that does not fit in the buffer makes the call fail, which gives no value rather than a
  // cut path.
  const BOOL ok = QueryFullProcessImageNameW(h, 0, buf, &n);
  CloseHandle(h);
  if (!ok) return std::nullopt;
  return win::a_utf8(std::wstring_view(buf, n));
}

LecturasAgrupadas::LecturasAgrupadas() = default;
LecturasAgrupadas::~LecturasAgrupadas() = default;

}  // namespace lumo::plataforma
