// The registry names of the audio enhancements flag and the failure text of
// an unknown flag format, shared by the module and its simulation.
#pragma once
#include <string_view>

namespace lumo {

inline constexpr std::string_view AUDIO_RAIZ = "HKLM:\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\";
inline constexpr std::string_view AUDIO_VALOR = "{1da5d803-d492-4edd-8c23-e0c0ffee7f0e},5";
inline constexpr std::string_view TEXTO_AUDIO_FORMATO = "El controlador usa un formato de efectos no reconocido.";

}  // namespace lumo
