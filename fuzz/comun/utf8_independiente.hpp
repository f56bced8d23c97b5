// UTF-8 by the table of well-formed byte sequences of the Unicode standard,
// written plainly for the fuzz targets: a check, and the repair that puts one
// U+FFFD in place of each maximal subpart of an ill-formed sequence.
#pragma once
#include <string>
#include <string_view>

namespace lumo::fuzz {

// How many bytes starting at `i` form a well-formed character, or, when they
// do not, the length of the maximal subpart there (at least 1) as a negative.
inline int utf8_paso(std::string_view t, std::size_t i) {
  auto b = [&](std::size_t k) { return i + k < t.size() ? static_cast<unsigned char>(t[i + k]) : 0x100u; };
  unsigned c = b(0);
  if (c <= 0x7F) return 1;
  // Ranges of the second byte per lead byte; later bytes are 80..BF.
  unsigned lo = 0x80, hi = 0xBF;
  int largo;
  if (c >= 0xC2 && c <= 0xDF) largo = 2;
  else if (c == 0xE0) largo = 3, lo = 0xA0;
  else if (c >= 0xE1 && c <= 0xEC) largo = 3;
  else if (c == 0xED) largo = 3, hi = 0x9F;
  else if (c >= 0xEE && c <= 0xEF) largo = 3;
  else if (c == 0xF0) largo = 4, lo = 0x90;
  else if (c >= 0xF1 && c <= 0xF3) largo = 4;
  else if (c == 0xF4) largo = 4, hi = 0x8F;
  else return -1;
  for (int k = 1; k < largo; ++k) {
    unsigned d = b(std::size_t(k));
    bool bien = k == 1 ? (d >= lo && d <= hi) : (d >= 0x80 && d <= 0xBF);
    if (!bien) return -k;
  }
  return largo;
}

inline bool utf8_bien_formado(std::string_view t) {
  for (std::size_t i = 0; i < t.size();) {
    int p = utf8_paso(t, i);
    if (p < 0) return false;
    i += std::size_t(p);
  }
  return true;
}

inline std::string utf8_reparado(std::string_view t) {
  std::string r;
  for (std::size_t i = 0; i < t.size();) {
    int p = utf8_paso(t, i);
    if (p > 0) {
      r.append(t.substr(i, std::size_t(p)));
      i += std::size_t(p);
    } else {
      r += "\xEF\xBF\xBD";
      i += std::size_t(-p);
    }
  }
  return r;
}

}  // namespace lumo::fuzz
