// What the overlay asks of the desktop every few milliseconds: the
// foreground window and its process, the state of one key, the cursor, the
// monitor a window is on and the full path of a process's executable.
//
// Windows: GetForegroundWindow + GetWindowThreadProcessId, GetAsyncKeyState,
// GetCursorPos, MonitorFromWindow(MONITOR_DEFAULTTONEAREST) +
// GetMonitorInfoW (MONITORINFOEXW), OpenProcess(PROCESS_QUERY_LIMITED_
// INFORMATION) + QueryFullProcessImageNameW.
// Linux: Linux has no foreground game, so the simulated Windows' state
// stands in (the pid of the foreground window is the top-level "primerPlano"
// that proceso_primer_plano also reads):
//   "primerPlano": 4242,
//   "escritorio": {"ventana": 77 (handle of the foreground window; the pid
//                   when missing), "teclas": [36, 9] (virtual keys held down),
//                  "cursor": [x, y] (missing: GetCursorPos fails),
//                  "monitores": [{"x", "y", "ancho", "alto", "dispositivo",
//                                 "ventanas": [77]}] (the first one holding
//                                 the window, else the first: the nearest),
//                  "rutas": {"4242": "C:\\Juegos\\cs2.exe"}}
// A pid without a simulated path falls back to the real /proc/<pid>/exe.
// The state is read again only when its file changed (the overlay asks
// twenty times a second).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace lumo::plataforma {

struct VentanaPrimerPlano {
  std::uint64_t ventana = 0;  // the window handle, as a number
  std::uint32_t pid = 0;      // 0 when Windows gave none
};

// Nothing when there is no foreground window.
std::optional<VentanaPrimerPlano> ventana_primer_plano();

// Whether the key with virtual-key code `vk` is down now (the most
// significant bit of GetAsyncKeyState).
bool tecla_abajo(int vk);

struct Punto {
  int x = 0;
  int y = 0;
  bool operator==(const Punto&) const = default;
};

// The cursor in physical screen pixels; nothing when it cannot be read.
std::optional<Punto> cursor_posicion();

struct Monitor {
  int x = 0, y = 0, ancho = 0, alto = 0;  // rcMonitor, physical pixels
  std::string dispositivo;                // szDevice, "\\.\DISPLAY1"
};

// The monitor nearest to the window; nothing when the window handle is 0 or
// the monitor information cannot be read.
std::optional<Monitor> monitor_de_ventana(std::uint64_t ventana);

// The full path of the process's executable (UTF-8); nothing when the
// process cannot be opened or asked.
std::optional<std::string> proceso_ruta(std::uint32_t pid);

// A burst of reads on this thread that may share one look at the machine
// (one turn of the overlay loop): while one of these lives, the readers that
// the simulated Windows answers on Linux (the desktop above, the screens,
// the counters, the sensors) check its state file at their first read only
// and then read that same state, instead of checking the file on every
// read. Windows asks the system itself on every read: nothing changes there.
class LecturasAgrupadas {
 public:
  LecturasAgrupadas();
  ~LecturasAgrupadas();
  LecturasAgrupadas(const LecturasAgrupadas&) = delete;
  LecturasAgrupadas& operator=(const LecturasAgrupadas&) = delete;
};

}  // namespace lumo::plataforma
