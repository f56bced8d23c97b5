// A second, plain reading of the KeyValues lines that Steam's and the games'
// settings files hold (lines cut at LF, trimmed of Unicode white space,
// quoted tokens with backslash escapes), for the fuzz targets to compare the
// program's readers against. Written from the format's description, sharing
// no code with the program.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumo::fuzz {

// Raw LF-cut pieces (the CR before an LF stays in its piece; a final LF
// gives an empty last piece).
inline std::vector<std::string> kv_trozos(std::string_view t) {
  std::vector<std::string> r(1);
  for (char c : t) {
    if (c == '\n') r.emplace_back();
    else r.back() += c;
  }
  return r;
}

// Lines as the settings editor sees them: no CR LF, no empty last line.
inline std::vector<std::string> kv_lineas(std::string_view t) {
  auto r = kv_trozos(t);
  // Every piece but the last was followed by an LF.
  for (std::size_t i = 0; i + 1 < r.size(); ++i)
    if (!r[i].empty() && r[i].back() == '\r') r[i].pop_back();
  if (r.back().empty()) r.pop_back();
  return r;
}

// Code points with their byte spans; bytes that start no well-formed
// sequence of at most three bytes count as one non-blank unit each.
struct Unidad {
  std::size_t desde, largo;
  std::uint32_t cp;  // 0xFFFFFFFF: not a decoded character
};

inline std::vector<Unidad> kv_unidades(std::string_view t) {
  std::vector<Unidad> r;
  std::size_t i = 0;
  auto cont = [&](std::size_t k) { return k < t.size() && (static_cast<unsigned char>(t[k]) >> 6) == 2; };
  while (i < t.size()) {
    const unsigned char b = static_cast<unsigned char>(t[i]);
    if (b < 0x80) {
      r.push_back({i, 1, b});
      i += 1;
    } else if ((b >> 5) == 6 && cont(i + 1)) {
      r.push_back({i, 2, ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(t[i + 1]) & 0x3Fu)});
      i += 2;
    } else if ((b >> 4) == 14 && cont(i + 1) && cont(i + 2)) {
      r.push_back({i, 3,
                   ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(t[i + 1]) & 0x3Fu) << 6) |
                       (static_cast<unsigned char>(t[i + 2]) & 0x3Fu)});
      i += 3;
    } else {
      r.push_back({i, 1, 0xFFFFFFFFu});
      i += 1;
    }
  }
  return r;
}

inline bool kv_blanco(std::uint32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

inline std::string kv_recortar(std::string_view t) {
  const auto u = kv_unidades(t);
  std::size_t a = 0, b = u.size();
  while (a < b && kv_blanco(u[a].cp)) ++a;
  while (b > a && kv_blanco(u[b - 1].cp)) --b;
  if (a == b) return {};
  return std::string(t.substr(u[a].desde, u[b - 1].desde + u[b - 1].largo - u[a].desde));
}

inline std::vector<std::string> kv_tokens(std::string_view linea) {
  std::vector<std::string> r;
  enum { fuera, dentro, escape } estado = fuera;
  std::string actual;
  for (char c : linea) {
    if (estado == fuera) {
      if (c == '"') estado = dentro, actual.clear();
    } else if (estado == escape) {
      actual += c;
      estado = dentro;
    } else if (c == '\\') {
      actual += c;
      estado = escape;
    } else if (c == '"') {
      r.push_back(actual);
      estado = fuera;
    } else {
      actual += c;
    }
  }
  if (estado != fuera) r.push_back(actual);
  return r;
}

inline bool kv_iguales(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The leading white space of a line.
inline std::string kv_sangria(std::string_view t) {
  std::size_t fin = 0;
  for (const auto& u : kv_unidades(t)) {
    if (!kv_blanco(u.cp)) break;
    fin = u.desde + u.largo;
  }
  return std::string(t.substr(0, fin));
}

// The index of the first line holding exactly two tokens whose first is the key.
inline std::optional<std::size_t> kv_linea_de(const std::vector<std::string>& lineas, std::string_view clave) {
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    auto t = kv_tokens(kv_recortar(lineas[i]));
    if (t.size() == 2 && kv_iguales(t[0], clave)) return i;
  }
  return std::nullopt;
}

inline std::optional<std::string> kv_buscar(std::string_view texto, std::string_view clave) {
  const auto lineas = kv_lineas(texto);
  auto i = kv_linea_de(lineas, clave);
  if (!i) return std::nullopt;
  return kv_tokens(kv_recortar(lineas[*i]))[1];
}

}  // namespace lumo::fuzz
