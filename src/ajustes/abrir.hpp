// The Windows Settings page of a tweak, opened as an "ms-settings:" address.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

inline constexpr std::string_view TEXTO_SIN_PANTALLA = "Esta opción no tiene una pantalla de Windows asociada.";

// The page of a tweak id (exact, case-sensitive), or nothing.
std::optional<std::string_view> ajustes_abrir_pagina(std::string_view id);

// Opens the page through PowerShell; null when it was started.
[[nodiscard]] tareas::Tarea<Resultado<Json>> ajustes_abrir(std::string id);

}  // namespace lumo
