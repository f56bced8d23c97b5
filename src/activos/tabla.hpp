// Between the asset module and the table that the build generates.
#pragma once
#include <span>
#include <string_view>

#include "activos/activos.hpp"

namespace lumo::activos_generados {
std::span<const Activo> tabla();                 // sorted by path
std::span<const std::string_view> hashes_scripts();
}  // namespace lumo::activos_generados
