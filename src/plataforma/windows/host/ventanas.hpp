// Win32 pieces of the host that stand on their own: the styles of each kind
// of window, DPI, the icon from the program's PNG, the tray menu, a command
// line for restarting, and telling the user that WebView2 is missing.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "plataforma/host.hpp"

namespace lumo::plataforma::windows_host {

// The overlay's background: the colour that the layered window turns
// transparent, so the game shows where the page paints nothing.
inline constexpr COLORREF COLOR_CLAVE = RGB(1, 0, 1);

struct FormaVentana {
  DWORD estilo = 0;
  DWORD estilo_ext = 0;
};
// The main window: an ordinary top-level window. The overlay: a borderless
// popup that is transparent (layered, colour key), lets the mouse through
// (WS_EX_TRANSPARENT), never takes the focus, stays on top and has no
// taskbar entry.
FormaVentana forma_ventana(bool superpuesta);

// Per-monitor DPI awareness when the system has it (sizes are given at 96 dpi).
void dpi_preparar();
UINT dpi_sistema();
UINT dpi_de(HWND hwnd);

// An icon of `lado` pixels from PNG bytes; nullptr when they cannot be read.
HICON icono_desde_png(const std::string& png, int lado);

struct MenuBandeja {
  HMENU menu = nullptr;
  std::vector<std::string> ids;  // command id (primero + i) -> item id; "" for separators
};
[[nodiscard]] Resultado<MenuBandeja> menu_bandeja_crear(const std::vector<ItemMenu>& items, UINT primero);

// A command line that CommandLineToArgvW (and the C runtime) read back as
// exactly `argumentos`.
std::wstring linea_de_comandos(const std::vector<std::string>& argumentos);

// The missing-runtime text on standard error and, when nobody can read
// that (the program was started from its icon), in a message box.
void aviso_falta_runtime(const std::string& texto);

}  // namespace lumo::plataforma::windows_host
