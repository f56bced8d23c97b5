// UTF-8 <-> UTF-16 at the edge of the Win32 layer (W functions only).
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace lumo::plataforma::win {

inline std::wstring a_utf16(std::string_view t) {
  if (t.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, t.data(), static_cast<int>(t.size()), nullptr, 0);
  std::wstring r(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, t.data(), static_cast<int>(t.size()), r.data(), n);
  return r;
}

// Unpaired surrogates become U+FFFD.
inline std::string a_utf8(std::wstring_view t) {
  if (t.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, t.data(), static_cast<int>(t.size()), nullptr, 0, nullptr, nullptr);
  std::string r(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, t.data(), static_cast<int>(t.size()), r.data(), n, nullptr, nullptr);
  return r;
}

}  // namespace lumo::plataforma::win
