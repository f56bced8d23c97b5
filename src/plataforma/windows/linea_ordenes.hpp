// The command line of a child, quoted so that CommandLineToArgvW and the C
// runtime's parser give back each argument as it was.
#pragma once
#include <string>
#include <vector>

#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma::win {

// One argument quoted so that CommandLineToArgvW / the MSVCRT parser read it back.
inline void citar(std::wstring& linea, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    linea += arg;
    return;
  }
  linea += L'"';
  std::size_t barras = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++barras;
      continue;
    }
    if (c == L'"') linea.append(barras * 2 + 1, L'\\');
    else linea.append(barras, L'\\');
    barras = 0;
    linea += c;
  }
  linea.append(barras * 2, L'\\');  // before the closing quote
  linea += L'"';
}

inline std::wstring linea_de_ordenes(const std::string& programa, const std::vector<std::string>& argumentos) {
  std::wstring linea;
  citar(linea, a_utf16(programa));
  for (const auto& a : argumentos) {
    linea += L' ';
    citar(linea, a_utf16(a));
  }
  return linea;
}

}  // namespace lumo::plataforma::win
