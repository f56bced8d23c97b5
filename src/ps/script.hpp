#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <string_view>

namespace lumo::ps {

// How long a script may run before the runner ends it: most answer in a
// second or two; the long tools (Windows repairs, program installs and
// removals) declare the long deadline in their .ps1 with a line
// "# lumo-plazo: <segundos>".
inline constexpr std::chrono::seconds PLAZO_PREDETERMINADO{60};
inline constexpr std::chrono::seconds PLAZO_LARGO{30 * 60};

// A stored PowerShell script, embedded at build time from a .ps1 file.
// `texto` begins with the comment line "# lumo-script: <nombre>".
struct Script {
  std::string_view nombre;  // "<modulo>/<archivo>", e.g. "ajustes/leer"
  std::string_view texto;
  std::chrono::seconds plazo = PLAZO_PREDETERMINADO;
};

// A library of definitions placed in front of a stored script, joined at
// build time: the library's text, a line feed, then the script's. The name
// and the deadline are the script's (and so is the last "# lumo-script" line
// of the text, the one that names it).
template <const Script& Biblioteca, const Script& Guion>
struct Antepuesto {
  static constexpr std::size_t largo = Biblioteca.texto.size() + 1 + Guion.texto.size();
  static constexpr std::array<char, largo> texto = [] {
    std::array<char, largo> t{};
    std::size_t i = 0;
    for (const char c : Biblioteca.texto) t[i++] = c;
    t[i++] = '\n';
    for (const char c : Guion.texto) t[i++] = c;
    return t;
  }();
  static constexpr Script script{Guion.nombre, std::string_view(texto.data(), largo), Guion.plazo};
};
template <const Script& Biblioteca, const Script& Guion>
inline constexpr const Script& antepuesto = Antepuesto<Biblioteca, Guion>::script;

}  // namespace lumo::ps
