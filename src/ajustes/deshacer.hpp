// Reverting a tweak change from the undo data of its history entry
// (`deshacer` with tipo "ajustes"). Which state to put back is told by the
// members the data carries, tested in a fixed order. The history file is
// user-writable, so before anything runs the data is checked: every registry
// value it would write must be one this program itself manages.
#pragma once
#include <string_view>

#include "plataforma/resultado.hpp"

namespace lumo {

enum class RamaDeshacer { energia, grafico, servicio, entrada, compresion, escritorio, valor };

inline constexpr std::string_view TEXTO_DATOS_AJENOS =
    "Ese cambio tiene datos que la app no reconoce; no se deshizo.";

// The branch the undo data selects (first match in this order: energia_previo,
// gpu_previo, servicio, input, compression, desktop, otherwise a single value).
RamaDeshacer ajustes_deshacer_rama(const Json& deshacer);

// Whether every registry spec the revert would write is one the program
// produces (catalogue, DirectX preference, a game's Layers value, desktop menu
// keys, an audio endpoint's FxProperties value, the hibernation values).
// Fails with TEXTO_DATOS_AJENOS otherwise.
[[nodiscard]] Resultado<void> ajustes_deshacer_confiable(const Json& deshacer);

// Blocking; holds the tweaks' lock for the whole revert.
[[nodiscard]] Resultado<void> ajustes_deshacer(const Json& deshacer);

}  // namespace lumo
