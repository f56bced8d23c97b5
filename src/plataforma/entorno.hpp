// Environment variables as UTF-8 (the Win32 side converts at its edge).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace lumo::plataforma {

// The variable's value; nothing when it is not set.
std::optional<std::string> entorno_leer(std::string_view nombre);
void entorno_poner(std::string_view nombre, std::string_view valor);
void entorno_quitar(std::string_view nombre);

}  // namespace lumo::plataforma
