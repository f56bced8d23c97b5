/*
 * Holds independent Win32 helpers for windows, DPI, icons, the tray menu, command lines and the
 * missing-runtime message. They share no state and need no order among themselves, except that
 * dpi_preparar has to run before the process creates windows. The DPI readers form a chain: the
 * window's value, then the system's, then 96.
 */
#include "plataforma/windows/host/ventanas.hpp"

#include <cstdio>

#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma::windows_host {

FormaVentana forma_ventana(bool superpuesta) {
  if (!superpuesta) return {WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0};
  return {WS_POPUP | WS_CLIPCHILDREN,
          WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW};
}

void dpi_preparar() {
  // Looked up, not linked: older systems (and Wine) may lack it.
  using Fijar = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  if (HMODULE u = GetModuleHandleW(L"user32.dll")) {
    // A system without the function gives null here, and the process keeps the awareness it had.
    if (auto f = reinterpret_cast<Fijar>(reinterpret_cast<void*>(GetProcAddress(u, "SetProcessDpiAwarenessContext"))))
      f(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  }
}

UINT dpi_sistema() {
  using Leer = UINT(WINAPI*)();
  if (HMODULE u = GetModuleHandleW(L"user32.dll"))
    if (auto f = reinterpret_cast<Leer>(reinterpret_cast<void*>(GetProcAddress(u, "GetDpiForSystem")))) {
      UINT d = f();
      if (d) return d;
    }
  return 96;
}

UINT dpi_de(HWND hwnd) {
  using Leer = UINT(WINAPI*)(HWND);
  if (HMODULE u = GetModuleHandleW(L"user32.dll"))
    if (auto f = reinterpret_cast<Leer>(reinterpret_cast<void*>(GetProcAddress(u, "GetDpiForWindow")))) {
      UINT d = f(hwnd);
      // Zero means the window handle was not valid; the system value stands in, so callers never
      // scale by zero.
      if (d) return d;
    }
  return dpi_sistema();
}

HICON icono_desde_png(const std::string& png, int lado) {
  // The eight signature bytes are checked first, so other data never reaches the icon call.
  if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return nullptr;
  // Icon resources may hold a PNG image as they are (Vista and later).
  return CreateIconFromResourceEx(reinterpret_cast<PBYTE>(const_cast<char*>(png.data())),
                                  static_cast<DWORD>(png.size()), TRUE, 0x00030000, lado, lado, LR_DEFAULTCOLOR);
}

Resultado<MenuBandeja> menu_bandeja_crear(const std::vector<ItemMenu>& items, UINT primero) {
  MenuBandeja m;
  m.menu = CreatePopupMenu();
  if (!m.menu) return fallo("No se pudo crear el menú de la bandeja.");
  for (const auto& item : items) {
    // Separators use up a position too, which keeps ids[command - primero] right. With primero =
    // 100 and the items open, separator, quit, the commands are 100 and 102.
    const UINT id = primero + static_cast<UINT>(m.ids.size());
    BOOL ok = FALSE;
    if (item.id.empty()) {
      ok = AppendMenuW(m.menu, MF_SEPARATOR, 0, nullptr);
    } else {
      std::wstring texto = win::a_utf16(item.etiqueta);
      // "&" marks the access key in a menu: a literal one is doubled.
      std::wstring escapado;
      for (wchar_t c : texto) {
        if (c == L'&') escapado += L'&';
        escapado += c;
      }
      ok = AppendMenuW(m.menu, MF_STRING, id, escapado.c_str());
    }
    if (!ok) {
      // On failure the menu is destroyed here; on success it passes to the caller, as MenuBandeja
      // does not free it.
      DestroyMenu(m.menu);
      return fallo("No se pudo crear el menú de la bandeja.");
    }
    m.ids.push_back(item.id);
  }
  // A separator in first place cannot be the default entry.
  if (!m.ids.empty() && !m.ids.front().empty()) SetMenuDefaultItem(m.menu, primero, FALSE);
  return m;
}

std::wstring linea_de_comandos(const std::vector<std::string>& argumentos) {
  std::wstring r;
  for (std::size_t i = 0; i < argumentos.size(); ++i) {
    if (i) r += L' ';
    const std::wstring a = win::a_utf16(argumentos[i]);
    // Backslashes alone need no quoting, as they are special only before a quote. An empty
    // argument does need it, or it would vanish from the line.
    if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
      r += a;
      continue;
    }
    r += L'"';
    std::size_t barras = 0;
    for (wchar_t c : a) {
      if (c == L'\\') {
        ++barras;
        continue;
      }
      // The n backslashes before a quote become 2n + 1: a\"b is written "a\\\"b". Elsewhere they
      // stay as they are.
      if (c == L'"') r.append(barras * 2 + 1, L'\\');
      else r.append(barras, L'\\');
      barras = 0;
      r += c;
    }
    r.append(barras * 2, L'\\');  // before the closing quote
    r += L'"';
  }
  return r;
}

void aviso_falta_runtime(const std::string& texto) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  // A program started from its icon usually has no standard error, so the handle is null or of
  // unknown type and the box is shown.
  if (err && err != INVALID_HANDLE_VALUE && GetFileType(err) != FILE_TYPE_UNKNOWN) return;  // the caller prints it
  MessageBoxW(nullptr, win::a_utf16(texto).c_str(), L"Ombrevale Lumo", MB_OK | MB_ICONERROR);
}

}  // namespace lumo::plataforma::windows_host
