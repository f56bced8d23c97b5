/*
 * Turns the raw bytes of a battery driver's answers into numbers and UTF-8 text. The fixed record
 * and the UTF-16 strings have separate decoders, which share the UTF-8 encoder and the final
 * trimming. Each decoder bounds its reads by the size of the span, because the helpers index
 * without checking.
 */
#include "plataforma/bateria.hpp"

#include <algorithm>

#include "plataforma/texto.hpp"

namespace lumo::plataforma {
namespace {

std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t i) {
  // Each byte is widened before its shift; as an int, a top byte of 0x80 or more shifted by 24
  // would reach the sign bit.
  return static_cast<std::uint32_t>(b[i]) | static_cast<std::uint32_t>(b[i + 1]) << 8 |
         static_cast<std::uint32_t>(b[i + 2]) << 16 | static_cast<std::uint32_t>(b[i + 3]) << 24;
}

void utf8_de(char32_t c, std::string& s) {
  // The branch picks the sequence length from the code point: 0xE9 takes two bytes, C3 A9.
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::optional<InformacionBateria> bateria_decodificar(std::span<const std::uint8_t> b) {
  if (b.size() < 36) return std::nullopt;
  InformacionBateria r;
  r.capacidades = u32(b, 0);
  // Technology (1 byte) and 3 reserved bytes, then the chemistry at 8.
  std::string q;
  for (std::size_t i = 8; i < 12 && b[i] != 0; ++i) utf8_de(b[i], q);
  r.quimica = std::string(recortar(q));
  r.diseno = u32(b, 12);
  r.actual = u32(b, 16);
  r.ciclos = u32(b, 32);
  return r;
}

std::string bateria_texto_de(std::span<const std::uint8_t> b) {
  // Halving drops an odd trailing byte, so both bytes of each unit exist.
  const std::size_t unidades = std::min<std::size_t>(b.size() / 2, 128);
  std::string s;
  for (std::size_t i = 0; i < unidades; ++i) {
    char32_t u = static_cast<char32_t>(b[2 * i] | (b[2 * i + 1] << 8));
    if (u == 0) break;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < unidades) {
      const char32_t v = static_cast<char32_t>(b[2 * i + 2] | (b[2 * i + 3] << 8));
      if (v >= 0xDC00 && v <= 0xDFFF) {
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
        // increment skips the low half.
        utf8_de(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00), s);
        ++i;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    utf8_de(u, s);
  }
  return std::string(recortar(s));
}

}  // namespace lumo::plataforma
