// Reading registry values (RegGetValueW). On Linux the values come from the
// simulated Windows' state file.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumo::plataforma {

enum class Colmena { hkcu, hklm };

// A REG_SZ value read into a buffer of `max_unidades` UTF-16 units (NUL
// included); the text up to the first NUL. Missing key or value, another
// type or a longer string: nothing.
std::optional<std::string> reg_leer_texto(Colmena colmena, std::string_view clave,
                                          std::string_view valor, std::size_t max_unidades);

// A REG_DWORD value. Missing or of another type: nothing.
std::optional<std::uint32_t> reg_leer_dword(Colmena colmena, std::string_view clave,
                                            std::string_view valor);

}  // namespace lumo::plataforma
