// Audio enhancements per endpoint: the FxProperties flag
// {1da5d803-d492-4edd-8c23-e0c0ffee7f0e},5 (DWord, 1 = all enhancements off)
// of the active endpoints under the MMDevices keys.
#pragma once
#include <string_view>

#include "ajustes_extra/audio_valores.hpp"
#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

inline constexpr std::string_view TEXTO_AUDIO_DISPOSITIVO = "Dispositivo de audio inválido.";
inline constexpr std::string_view TEXTO_AUDIO_ID = "Identificador de audio inválido.";

// The list of active endpoints with configurable effects:
// [{id: "Render/{guid}", nombre, flujo, estado}] where `estado` is the
// EstadoRegistro of the flag or the failure item TEXTO_AUDIO_FORMATO.
// Blocking; one PowerShell run.
[[nodiscard]] Resultado<Json> ajustes_audio_endpoints();

// The command: the same list, as a blocking job.
[[nodiscard]] tareas::Tarea<Resultado<Json>> ajustes_audio_listar();

// The registry value {ruta, nombre} of one endpoint id "Render/{guid}" or "Capture/{guid}".
[[nodiscard]] Resultado<Json> ajustes_audio_spec(std::string_view dispositivo);

// Whether a registry value named in undo data is exactly the one of some valid
// endpoint id (so a revert writes nothing else).
bool ajustes_audio_es_spec(const Json& spec);

}  // namespace lumo
