// The hardware id's parts shared by both targets: reading a source's text
// and deriving the id the program hands out.
#include "plataforma/equipo.hpp"

#include <cctype>

namespace lumo::plataforma {
namespace {

// What the program's ids are derived over; changing it changes every PC's id.
constexpr std::string_view ETIQUETA = "ombrevale-lumo:pc:1";

bool es_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

std::string_view recortar(std::string_view s) {
  const auto blanco = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; };
  while (!s.empty() && blanco(s.front())) s.remove_prefix(1);
  while (!s.empty() && blanco(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

Resultado<std::optional<std::string>> id_equipo_normalizar(std::string_view texto) {
  std::string_view s = recortar(texto);
  if (s.empty() || s == "uninitialized") return std::optional<std::string>();
  if (s.size() == 38 && s.front() == '{' && s.back() == '}') s = s.substr(1, 36);
  std::string hex;
  if (s.size() == 36) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      const bool guion = i == 8 || i == 13 || i == 18 || i == 23;
      if (guion ? s[i] != '-' : !es_hex(s[i])) return fallo("no es un identificador válido");
      if (!guion) hex += s[i];
    }
  } else if (s.size() == 32) {
    for (char c : s)
      if (!es_hex(c)) return fallo("no es un identificador válido");
    hex = s;
  } else {
    return fallo("no es un identificador válido");
  }
  for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // All zeros is what firmware without a serial writes: it names no PC.
  if (hex.find_first_not_of('0') == std::string::npos) return fallo("no es un identificador válido");
  return std::optional<std::string>(std::move(hex));
}

Resultado<std::string> id_equipo_de(std::span<const FuenteIdEquipo> fuentes) {
  for (const FuenteIdEquipo& f : fuentes) {
    auto texto = f.leer();
    if (!texto) return fallo("No se pudo leer el identificador de esta PC (" + f.nombre + "): " + texto.error());
    if (!*texto) continue;
    auto crudo = id_equipo_normalizar(**texto);
    if (!crudo) return fallo("El identificador de esta PC (" + f.nombre + ") está dañado: " + crudo.error() + ".");
    if (!*crudo) continue;
    const auto mac = hmac_sha256(**crudo, ETIQUETA);
    if (!mac) return fallo(mac.error());
    static constexpr char DIGITOS[] = "0123456789abcdef";
    std::string id;
    for (std::size_t i = 0; i < 16; ++i) {
      id += DIGITOS[(*mac)[i] >> 4];
      id += DIGITOS[(*mac)[i] & 0xF];
    }
    return id;
  }
  return fallo("Esta PC no tiene un identificador de equipo.");
}

}  // namespace lumo::plataforma
