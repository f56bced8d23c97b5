// Undoing one entry of the history of changes: the guardian forgets what the
// entry changed, the revert that the module owning the kind of its undo data
// registered runs (code on the pool of blocking jobs, or one stored script
// that gets the undo data as its argument), and the entry is marked undone
// only when that revert really succeeded.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "historial/respaldos.hpp"
#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

inline constexpr std::string_view TEXTO_NO_ESTA = "Ese cambio ya no está en el historial.";
inline constexpr std::string_view TEXTO_YA_DESHECHO = "Ese cambio ya se deshizo.";
inline constexpr std::string_view TEXTO_SIN_DATOS = "Ese cambio no se puede deshacer desde la app.";
inline constexpr std::string_view TEXTO_DESCONOCIDO = "No se reconoce cómo deshacer ese cambio.";
inline constexpr std::string_view TEXTO_EN_CURSO = "Ese cambio ya se está deshaciendo.";

// The body of the command: success, or the Spanish text of why the entry
// was not undone (it then stays undoable).
[[nodiscard]] tareas::Tarea<Resultado<void>> historial_deshacer_cambio(std::string id);

// Command `historial_deshacer` {id}: JSON null once the entry was undone.
[[nodiscard]] tareas::Tarea<Resultado<Json>> historial_deshacer(std::string id);

namespace deshacer {

// Checks every file that undoing `deshacer` would import or register, by the
// rule of the module that owns its kind.
[[nodiscard]] Resultado<void> archivos_confiables(const Json& deshacer, const std::filesystem::path& respaldos);

// Partial failures that the script of kind `tipo` reports inside its answer
// (`errores`, for the kinds whose module says their scripts report them),
// joined with blanks; nothing when there are none.
std::optional<std::string> errores_de_respuesta(std::string_view tipo, const Json& respuesta);

}  // namespace deshacer
}  // namespace lumo
