// Registry reads with RegGetValueW.
#include "plataforma/registro_windows.hpp"

#include <windows.h>

#include "plataforma/archivos.hpp"
#include "plataforma/windows/utf16.hpp"

#include <vector>

namespace lumo::plataforma {
namespace {

using win::a_utf16;
using win::a_utf8;

// A value other than hkcu means HKEY_LOCAL_MACHINE.
HKEY raiz(Colmena c) { return c == Colmena::hkcu ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

}  // namespace

std::optional<std::string> reg_leer_texto(Colmena colmena, std::string_view clave, std::string_view valor,
                                          std::size_t max_unidades) {
  // There would be no room even for the terminator.
  if (max_unidades == 0) return std::nullopt;
  // The limit includes the closing NUL: with 4 units "abc" fits, but "abcd" is rejected whole, not
  // cut.
  std::vector<wchar_t> buf(max_unidades, L'\0');
  DWORD bytes = static_cast<DWORD>(max_unidades * sizeof(wchar_t));
  std::wstring c = a_utf16(clave), v = a_utf16(valor);
  // A longer string answers ERROR_MORE_DATA: nothing.
  if (RegGetValueW(raiz(colmena), c.c_str(), v.c_str(), RRF_RT_REG_SZ, nullptr, buf.data(), &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  // On return bytes holds the size actually stored, terminator included.
  std::size_t unidades = std::min<std::size_t>(bytes / sizeof(wchar_t), max_unidades);
  std::wstring_view texto(buf.data(), unidades);
  // Ends at the first NUL. If there were none, find gives npos and substr keeps the whole view.
  return a_utf8(texto.substr(0, texto.find(L'\0')));
}

std::optional<std::uint32_t> reg_leer_dword(Colmena colmena, std::string_view clave, std::string_view valor) {
  // bytes goes in as the room available and comes back as the size read. The type filter below
  // makes a value of another type fail, so dato is never reinterpreted text.
  DWORD dato = 0, bytes = sizeof dato;
  std::wstring c = a_utf16(clave), v = a_utf16(valor);
  if (RegGetValueW(raiz(colmena), c.c_str(), v.c_str(), RRF_RT_REG_DWORD, nullptr, &dato, &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  return static_cast<std::uint32_t>(dato);
}

}  // namespace lumo::plataforma
