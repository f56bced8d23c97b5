/*
 * Text helpers that work byte by byte and keep no state between calls. Validation steps through
 * the text with a shared sequence classifier, while repair does its own walk because it must also
 * know how far a broken sequence got. The counting functions look only at lead bytes, so their
 * results hold for well-formed UTF-8.
 */
#include "plataforma/texto.hpp"

#include <cstdint>

namespace lumo::plataforma {
namespace {

// Length of the well-formed sequence at `i`, 0 when it is not one.
std::size_t secuencia(std::string_view t, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(t[k]); };
  // The bounds test comes first, so a sequence cut off by the end of the text gives false instead
  // of a read past it.
  auto cont = [&](std::size_t k) { return k < t.size() && (b(k) & 0xC0) == 0x80; };
  std::uint8_t c = b(i);
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(i + 1) || !cont(i + 2)) return 0;
    std::uint8_t d = b(i + 1);
    if (c == 0xE0 && d < 0xA0) return 0;  // overlong
    if (c == 0xED && d > 0x9F) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
    std::uint8_t d = b(i + 1);
    if (c == 0xF0 && d < 0x90) return 0;  // overlong
    if (c == 0xF4 && d > 0x8F) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace

bool utf8_valido(std::string_view texto) {
  for (std::size_t i = 0; i < texto.size();) {
    std::size_t n = secuencia(texto, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// One U+FFFD per maximal invalid subpart, as the Unicode standard recommends.
std::string utf8_reparar(std::string_view b) {
  std::string s;
  s.reserve(b.size());
  constexpr std::string_view REEMPLAZO = "\xEF\xBF\xBD";
  std::size_t i = 0;
  while (i < b.size()) {
    auto c = static_cast<unsigned char>(b[i]);
    if (c < 0x80) {
      s += static_cast<char>(c);
      ++i;
      continue;
    }
    int largo = 0;
    // Only the second byte's range narrows, by lead: ED A0 80 fails at A0, and A0 and 80 are then
    // replaced separately, giving three U+FFFD.
    unsigned char min2 = 0x80, max2 = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) largo = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
      largo = 3;
      if (c == 0xE0) min2 = 0xA0;
      if (c == 0xED) max2 = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      largo = 4;
      if (c == 0xF0) min2 = 0x90;
      if (c == 0xF4) max2 = 0x8F;
    }
    // C0, C1, F5 to FF and stray continuation bytes cannot start a sequence, so each is replaced
    // alone.
    if (largo == 0) {
      s += REEMPLAZO;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool valida = true;
    for (int k = 1; k < largo; ++k, ++j) {
      if (j >= b.size()) {
        valida = false;
        break;
      }
      auto d = static_cast<unsigned char>(b[j]);
      unsigned char lo = k == 1 ? min2 : 0x80, hi = k == 1 ? max2 : 0xBF;
      if (d < lo || d > hi) {
        valida = false;
        break;
      }
    }
    if (valida) s.append(b.substr(i, static_cast<std::size_t>(largo)));
    else s += REEMPLAZO;
    // After a failure j rests on the byte that broke the sequence, which is read again as a
    // possible start: E2 82 41 gives one U+FFFD, then "A".
    i = j;
  }
  return s;
}


std::size_t utf8_largo(std::string_view texto) {
  std::size_t n = 0;
  for (unsigned char c : texto)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::size_t utf16_largo(std::string_view texto) {
  std::size_t n = 0;
  for (unsigned char c : texto) {
    if ((c & 0xC0) == 0x80) continue;
    // Leads from F0 up need a surrogate pair: "a" followed by U+1F600 counts 1 + 2 = 3.
    n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

std::size_t utf8_bytes_de(std::string_view texto, std::size_t n) {
  std::size_t vistos = 0;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if ((static_cast<unsigned char>(texto[i]) & 0xC0) != 0x80) {
      // Stopping on the lead byte after the first n scalars never splits one: "añb" with n = 2
      // gives 3.
      if (vistos == n) return i;
      ++vistos;
    }
  }
  return texto.size();
}

std::string ascii_minusculas(std::string_view texto) {
  std::string r(texto);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

bool ascii_iguales(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view recortar(std::string_view s) {
  constexpr std::string_view blancos = " \t\n\r\f\v";
  const auto a = s.find_first_not_of(blancos);
  if (a == std::string_view::npos) return {};
  return s.substr(a, s.find_last_not_of(blancos) - a + 1);
}

Resultado<std::string> base64_leer(std::string_view t) {
  static constexpr std::string_view ALFABETO = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (t.empty() || t.size() % 4 != 0) return fallo(std::string("El texto no es Base64."));
  std::string salida;
  salida.reserve(t.size() / 4 * 3);
  for (std::size_t i = 0; i < t.size(); i += 4) {
    // Four characters of six bits fill 24 bits, written out as three bytes, highest first: "TWFu"
    // gives 4D 61 6E.
    unsigned v = 0;
    int relleno = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = t[i + k];
      if (c == '=') {
        // Padding only at the very end, in the last one or two places.
        if (i + 4 != t.size() || k < 2) return fallo(std::string("El texto no es Base64."));
        ++relleno;
        // Padding still shifts, so the real bits keep their places: "TQ==" leaves v at 0x4D0000
        // and yields the single byte 4D.
        v <<= 6;
        continue;
      }
      // Refuses a character that follows padding, as in "TQ=A".
      if (relleno > 0) return fallo(std::string("El texto no es Base64."));
      const auto p = ALFABETO.find(c);
      if (p == std::string_view::npos) return fallo(std::string("El texto no es Base64."));
      v = (v << 6) | static_cast<unsigned>(p);
    }
    salida.push_back(static_cast<char>((v >> 16) & 0xff));
    if (relleno < 2) salida.push_back(static_cast<char>((v >> 8) & 0xff));
    if (relleno < 1) salida.push_back(static_cast<char>(v & 0xff));
  }
  return salida;
}

}  // namespace lumo::plataforma
