// UTF-8 helpers shared by the log and the state files.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace lumo::plataforma {

// Whether the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool utf8_valido(std::string_view texto);
// The text with every invalid sequence replaced by U+FFFD.
std::string utf8_reparar(std::string_view texto);
// Number of Unicode scalar values of well-formed UTF-8.
std::size_t utf8_largo(std::string_view texto);
// Byte length of the first `n` scalar values (the whole text when shorter).
std::size_t utf8_bytes_de(std::string_view texto, std::size_t n);

}  // namespace lumo::plataforma
