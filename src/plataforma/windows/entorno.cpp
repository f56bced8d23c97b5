#include "plataforma/entorno.hpp"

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

}  // namespace lumo::plataforma
