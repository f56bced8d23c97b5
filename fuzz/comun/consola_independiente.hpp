// The relay lines of the games' console logs, read a second way for the fuzz
// target: numbers by their digits after the leading zeros, the address and
// the ping by splitting the whole text at its separators, the log by cutting
// the whole text at its LFs.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comun/utf8_independiente.hpp"
#include "servidor/servidor.hpp"

namespace lumo::fuzz {

// Reduces a console log to the relay session that its complete lines leave open. consola_log
// passes those lines in order to consola_linea, which creates, updates or clears the one session
// carried from line to line. Addresses come from consola_ip and times from consola_ping, and both
// read their digits with consola_numero, so signs, leading zeros and limits follow one rule. The
// split defined here keeps empty pieces: n separators give n + 1 pieces, and an empty text gives
// one.
inline std::vector<std::string_view> consola_partir(std::string_view t, char sep) {
  std::vector<std::string_view> r;
  std::size_t desde = 0;
  for (std::size_t i = 0; i <= t.size(); ++i)
    if (i == t.size() || t[i] == sep) {
      r.push_back(t.substr(desde, i - desde));
      desde = i + 1;
    }
  return r;
}

// An optional "+", then one digit or more, at most `tope`.
inline std::optional<std::uint64_t> consola_numero(std::string_view t, std::uint64_t tope) {
  // Only one sign is dropped, so "++5" fails on its second "+", and a lone "+" fails as empty.
  if (t.starts_with('+')) t = t.substr(1);
  if (t.empty()) return std::nullopt;
  for (const char c : t)
    if (c < '0' || c > '9') return std::nullopt;
  while (t.size() > 1 && t.front() == '0') t = t.substr(1);
  // Nineteen nines still fit in 64 bits, so the sum below cannot wrap. The zeros went first so
  // that they do not count towards the length.
  if (t.size() > 19) return std::nullopt;  // more than any 64-bit tope
  std::uint64_t v = 0;
  for (const char c : t) v = v * 10 + std::uint64_t(c - '0');
  if (v > tope) return std::nullopt;
  return v;
}

inline std::optional<std::uint32_t> consola_ip(std::string_view t) {
  const auto abre = t.find('(');
  if (abre == std::string_view::npos) return std::nullopt;
  const auto cierra = t.find(':', abre);
  if (cierra == std::string_view::npos) return std::nullopt;
  const auto partes = consola_partir(t.substr(abre + 1, cierra - abre - 1), '.');
  // "10..0.1" also splits into four pieces, but consola_numero then refuses the empty one.
  if (partes.size() != 4) return std::nullopt;
  std::uint32_t r = 0;
  for (const auto p : partes) {
    const auto n = consola_numero(p, 255);
    if (!n) return std::nullopt;
    r = r * 256 + std::uint32_t(*n);
  }
  return r;
}

inline bool consola_blanco(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// "Ping = 35 = 30+5" gives a total of 35 and the parts 30 and 5. An unreadable total discards the
// reading, whereas an unreadable part only ends the list, so "30+x+5" keeps just 30.
inline std::optional<servidor::PingSdr> consola_ping(std::string_view t) {
  const auto p = t.find("Ping = ");
  if (p == std::string_view::npos) return std::nullopt;
  const std::string_view resto = t.substr(p + 7);
  const auto igual = resto.find(" = ");
  if (igual == std::string_view::npos) return std::nullopt;
  const auto total = consola_numero(resto.substr(0, igual), 0xffffffffu);
  if (!total) return std::nullopt;
  servidor::PingSdr r{std::uint32_t(*total), {}};
  std::size_t i = igual + 3;
  while (i < resto.size() && consola_blanco(resto[i])) ++i;
  std::size_t j = i;
  while (j < resto.size() && !consola_blanco(resto[j])) ++j;
  for (const auto pieza : consola_partir(resto.substr(i, j - i), '+')) {
    const auto n = consola_numero(pieza, 0xffffffffu);
    if (!n) break;
    r.partes.push_back(std::uint32_t(*n));
  }
  return r;
}

// Expects "[#", an id up to the first space, "SDR server", and the message after the first "] ". A
// line of another shape leaves the session as it was.
inline void consola_linea(std::optional<servidor::SesionSdr>& s, std::string_view linea) {
  const auto marca = linea.find("[#");
  if (marca == std::string_view::npos) return;
  const std::string_view despues = linea.substr(marca + 2);
  const auto blanco = despues.find(' ');
  if (blanco == std::string_view::npos) return;
  const std::string id(despues.substr(0, blanco));
  const std::string_view texto = despues.substr(blanco + 1);
  if (texto.substr(0, 10) != "SDR server") return;
  const auto cierre = texto.find("] ");
  if (cierre == std::string_view::npos) return;
  const std::string_view m = texto.substr(cierre + 2);
  auto empieza = [&](std::string_view p) { return m.substr(0, p.size()) == p; };
  auto recordar = [&]() -> servidor::SesionSdr& {
    // A new id starts from an empty session, so no address passes from one id to another. Callers
    // do this before parsing, so the old session goes even if the new line has no readable
    // address.
    if (!s || s->id != id) s = servidor::SesionSdr{id, 0, 0, std::nullopt, std::nullopt};
    return *s;
  };
  if (empieza("closed") || empieza("problem detected")) {
    // The end of a different id does not touch the current session.
    if (s && s->id == id) s.reset();
  } else if (empieza("Requesting session from ")) {
    auto& r = recordar();
    // 24 is the length of the prefix just matched.
    const auto resto = m.substr(24);
    const auto ip = consola_ip(resto);
    const auto ping = consola_ping(resto);
    // A second part of zero is required: "30 = 30+0" sets directa, while "35 = 30+5" leaves it
    // unchanged.
    if (ip && ping && ping->partes.size() == 2 && ping->partes[1] == 0) r.directa = ip;
  } else if (empieza("Selecting ") && m.find(" as primary") != std::string_view::npos) {
    auto& r = recordar();
    const auto ip = consola_ip(m);
    const auto ping = consola_ping(m);
    if (ip && ping) {
      r.primaria = ip;
      r.total = ping->total;
      r.frente = ping->partes.empty() ? 0 : ping->partes[0];
    }
  }
}

// The whole log at once: its LF-ended lines, each (a trailing CR removed,
// repaired) applied unless longer than `maximo` bytes; the unfinished rest.
struct ConsolaLeida {
  std::optional<servidor::SesionSdr> sesion;
  // Points into the log given to consola_log, so that text must outlive it.
  std::string_view resto;
};
inline ConsolaLeida consola_log(std::string_view log, std::size_t maximo) {
  ConsolaLeida r;
  auto lineas = consola_partir(log, '\n');
  // There is always a last piece, so back() is valid. "a\nb" leaves "b" here, and "a\n" leaves an
  // empty rest.
  r.resto = lineas.back();
  lineas.pop_back();
  for (auto l : lineas) {
    // The length is taken before the CR is removed, so the CR counts towards maximo.
    if (l.size() > maximo) continue;
    if (!l.empty() && l.back() == '\r') l = l.substr(0, l.size() - 1);
    consola_linea(r.sesion, utf8_reparado(l));
  }
  return r;
}

}  // namespace lumo::fuzz
