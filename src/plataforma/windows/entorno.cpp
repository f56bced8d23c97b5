#include "plataforma/entorno.hpp"

#include <windows.h>
#include <shellapi.h>

#include <cstdlib>

#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma {

// _wputenv_s updates both the C runtime's copy and the process environment,
// so child processes and _wgetenv agree.
std::optional<std::string> entorno_leer(std::string_view nombre) {
  const wchar_t* v = _wgetenv(win::a_utf16(nombre).c_str());
  if (!v) return std::nullopt;
  return win::a_utf8(v);
}

// Windows keeps no empty variables: an empty value removes it.
void entorno_poner(std::string_view nombre, std::string_view valor) {
  _wputenv_s(win::a_utf16(nombre).c_str(), win::a_utf16(valor).c_str());
}

void entorno_quitar(std::string_view nombre) { _wputenv_s(win::a_utf16(nombre).c_str(), L""); }

std::vector<std::string> argumentos_del_proceso(int argc, char** argv) {
  int n = 0;
  wchar_t** w = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!w) return {argv, argv + argc};
  std::vector<std::string> a;
  a.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) a.push_back(win::a_utf8(w[i]));
  LocalFree(w);
  return a;
}

}  // namespace lumo::plataforma
