// Text helpers: UTF-8 checks shared by the log and the state files, and the
// ASCII-only case folding that Windows names (paths, value names) call for.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "plataforma/resultado.hpp"

namespace lumo::plataforma {

// Whether the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool utf8_valido(std::string_view texto);
// The text with every invalid sequence replaced by U+FFFD, one per maximal
// invalid subpart (what the Unicode standard recommends and browsers do).
std::string utf8_reparar(std::string_view texto);
// Number of Unicode scalar values of well-formed UTF-8.
std::size_t utf8_largo(std::string_view texto);
// Number of UTF-16 code units of well-formed UTF-8 (what Windows counts in
// its path and name limits): a scalar beyond U+FFFF takes two.
std::size_t utf16_largo(std::string_view texto);
// Windows' limits in UTF-16 units: the longest path it accepts (with the
// long-path prefix) and the classic MAX_PATH, ample for one file name.
inline constexpr std::size_t RUTA_MAXIMA = 32767;
inline constexpr std::size_t NOMBRE_ARCHIVO_MAXIMO = 260;
// Byte length of the first `n` scalar values (the whole text when shorter).
std::size_t utf8_bytes_de(std::string_view texto, std::size_t n);

// Without the ASCII white space (blank, tab, line feed, carriage return,
// form feed, vertical tab) at either end.
std::string_view recortar(std::string_view texto);

// A-Z lowered; every other byte unchanged.
std::string ascii_minusculas(std::string_view texto);
// Equal when only the letter case of A-Z differs.
bool ascii_iguales(std::string_view a, std::string_view b);

// Strict Base64 (RFC 4648 alphabet with "+" and "/", padding required, no
// blanks). Failure: "El texto no es Base64."
[[nodiscard]] Resultado<std::string> base64_leer(std::string_view texto);

}  // namespace lumo::plataforma
