// A second, independent reading of JSON (RFC 8259 as the program's reader
// applies it: an optional UTF-8 byte order mark first, numbers that overflow a
// double refused, escaped surrogates only in pairs), written plainly for the
// fuzz targets to compare the program's answers against.
#pragma once
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lumo::fuzz {

// Walks a text once, front to back, and reports whether it is well-formed, how deep it nests and
// whether a key repeats, without building any value. leer starts the walk, and valor picks by the
// first character the method that moves the shared position i_ past what it accepts. objeto and
// arreglo call valor again for their members. The first refusal ends the walk, so for an invalid
// text the depth and the repeated-key flag cover only the part read.
struct Veredicto {
  bool valido = false;
  bool repite_clave = false;  // some object holds one key twice (after unescaping)
  int profundidad = 0;        // deepest nesting of arrays and objects
};

class LectorIndependiente {
 public:
  explicit LectorIndependiente(std::string_view t) : t_(t) {}

  // Meant for one call per object, since neither the position nor the verdict is reset.
  Veredicto leer() {
    if (t_.size() >= 3 && t_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;
    blancos();
    bool ok = valor(0);
    blancos();
    // Reaching the end is part of being valid: in "1 x" the value is accepted, but the position
    // stops before the "x".
    v_.valido = ok && i_ == t_.size();
    return v_;
  }

 private:
  void blancos() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
  }
  // The position never passes the end of the text, so substr cannot throw, and a remainder that is
  // too short simply differs. What follows the word is left to the caller, which refuses "truex".
  bool literal(std::string_view l) {
    if (t_.substr(i_, l.size()) != l) return false;
    i_ += l.size();
    return true;
  }
  // nivel counts the containers around the value: a bare number has 0, and the 1 in "[[1]]" has 2.
  bool valor(int nivel) {
    if (i_ >= t_.size()) return false;
    switch (t_[i_]) {
      case '{': return objeto(nivel + 1);
      case '[': return arreglo(nivel + 1);
      case '"': {
        std::string s;
        return cadena(s);
      }
      case 't': return literal("true");
      case 'f': return literal("false");
      case 'n': return literal("null");
      default: return numero();
    }
  }
  bool objeto(int nivel) {
    v_.profundidad = std::max(v_.profundidad, nivel);
    ++i_;
    std::set<std::string> claves;
    blancos();
    // The empty object is handled before the loop because the loop demands a key each time round;
    // that is what refuses a comma right before the closing brace.
    if (i_ < t_.size() && t_[i_] == '}') return ++i_, true;
    for (;;) {
      blancos();
      std::string clave;
      if (i_ >= t_.size() || t_[i_] != '"' || !cadena(clave)) return false;
      if (!claves.insert(clave).second) v_.repite_clave = true;
      blancos();
      if (i_ >= t_.size() || t_[i_] != ':') return false;
      ++i_;
      blancos();
      if (!valor(nivel)) return false;
      blancos();
      if (i_ < t_.size() && t_[i_] == ',') {
        ++i_;
        continue;
      }
      if (i_ < t_.size() && t_[i_] == '}') return ++i_, true;
      return false;
    }
  }
  bool arreglo(int nivel) {
    v_.profundidad = std::max(v_.profundidad, nivel);
    ++i_;
    blancos();
    if (i_ < t_.size() && t_[i_] == ']') return ++i_, true;
    for (;;) {
      blancos();
      // After a trailing comma, as in "[1,]", valor meets the bracket, tries it as a number and
      // fails.
      if (!valor(nivel)) return false;
      blancos();
      if (i_ < t_.size() && t_[i_] == ',') {
        ++i_;
        continue;
      }
      if (i_ < t_.size() && t_[i_] == ']') return ++i_, true;
      return false;
    }
  }
  bool hex4(unsigned& u) {
    if (i_ + 4 > t_.size()) return false;
    u = 0;
    for (int k = 0; k < 4; ++k) {
      char c = t_[i_++];
      u <<= 4;
      if (c >= '0' && c <= '9') u |= unsigned(c - '0');
      else if (c >= 'a' && c <= 'f') u |= unsigned(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') u |= unsigned(c - 'A' + 10);
      else return false;
    }
    return true;
  }
  // Appends a code point as UTF-8, in one to four bytes by its size. 0x20AC takes the three-byte
  // branch and gives E2 82 AC.
  static void poner(std::string& s, unsigned u) {
    if (u < 0x80) {
      s += char(u);
    } else if (u < 0x800) {
      s += char(0xC0 | (u >> 6));
      s += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
      s += char(0xE0 | (u >> 12));
      s += char(0x80 | ((u >> 6) & 0x3F));
      s += char(0x80 | (u & 0x3F));
    } else {
      s += char(0xF0 | (u >> 18));
      s += char(0x80 | ((u >> 12) & 0x3F));
      s += char(0x80 | ((u >> 6) & 0x3F));
      s += char(0x80 | (u & 0x3F));
    }
  }
  bool cadena(std::string& s) {
    ++i_;
    while (i_ < t_.size()) {
      // The cast keeps bytes from 0x80 up positive; where char is signed they would otherwise fall
      // below 0x20 and be refused as control characters.
      unsigned char c = static_cast<unsigned char>(t_[i_]);
      if (c == '"') return ++i_, true;
      if (c < 0x20) return false;
      if (c != '\\') {
        s += char(c);
        ++i_;
        continue;
      }
      if (++i_ >= t_.size()) return false;
      char e = t_[i_++];
      switch (e) {
        case '"': s += '"'; break;
        case '\\': s += '\\'; break;
        case '/': s += '/'; break;
        case 'b': s += '\b'; break;
        case 'f': s += '\f'; break;
        case 'n': s += '\n'; break;
        case 'r': s += '\r'; break;
        case 't': s += '\t'; break;
        case 'u': {
          unsigned u;
          if (!hex4(u)) return false;
          // A low surrogate is legal only right after a high one, and the branch below consumes it
          // there.
          if (u >= 0xDC00 && u <= 0xDFFF) return false;
          if (u >= 0xD800 && u <= 0xDBFF) {
            unsigned baja;
            if (!literal("\\u") || !hex4(baja) || baja < 0xDC00 || baja > 0xDFFF) return false;
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (baja - 0xDC00);
          }
          poner(s, u);
          break;
        }
        default: return false;
      }
    }
    return false;
  }
  bool digitos() {
    std::size_t a = i_;
    while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
    // At least one digit is required, which refuses "-", "1." and "1e".
    return i_ > a;
  }
  bool numero() {
    std::size_t a = i_;
    if (i_ < t_.size() && t_[i_] == '-') ++i_;
    // A leading zero stands alone. In "01" the number ends after the 0, and the 1 is then refused
    // where a separator or the end is expected.
    if (i_ < t_.size() && t_[i_] == '0') {
      ++i_;
    } else if (!digitos()) {
      return false;
    }
    if (i_ < t_.size() && t_[i_] == '.') {
      ++i_;
      if (!digitos()) return false;
    }
    if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
      ++i_;
      if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
      if (!digitos()) return false;
    }
    // A number too large for a double is refused, as the program's reader does.
    std::string texto(t_.substr(a, i_ - a));
    // Only overflow is refused: 1e400 becomes infinite and fails, while 1e-400 underflows to a
    // finite value and passes.
    return std::isfinite(std::strtod(texto.c_str(), nullptr));
  }

  std::string_view t_;
  std::size_t i_ = 0;
  Veredicto v_;
};

inline Veredicto json_independiente(std::string_view t) { return LectorIndependiente(t).leer(); }

}  // namespace lumo::fuzz
