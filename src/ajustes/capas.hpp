// Full-screen optimisations of one game: the compatibility layer
// DISABLEDXMAXIMIZEDWINDOWEDMODE in the AppCompatFlags `Layers` value named
// after the game's executable (a text of blank-separated tokens).
#pragma once
#include <string>
#include <string_view>

#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

inline constexpr std::string_view CAPAS_RUTA =
    "HKCU:\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";
inline constexpr std::string_view CAPAS_TOKEN = "DISABLEDXMAXIMIZEDWINDOWEDMODE";
inline constexpr std::string_view TEXTO_CAPAS_RUTA = "Elegí un ejecutable .exe existente con una ruta absoluta.";

// Whether `ruta` is an absolute path with the extension "exe" (any case) and
// no character that cannot be part of a Windows file path. Does not look at disk.
bool ajustes_capas_ruta_valida(std::string_view ruta);

// The layer spec {ruta: CAPAS_RUTA, nombre: the path unchanged} of an existing
// executable (absolute path, a file, extension .exe in any case).
[[nodiscard]] Resultado<Json> ajustes_capas_leer(std::string_view ejecutable);

// Whether a spec found in undo data is a layer spec this program produces:
// the Layers key and a valid executable path as name.
bool ajustes_capas_es_spec(const Json& spec);

// The target value for Escribir that turns the layer on or off, keeping the
// executable's other layers.
Json ajustes_capas_escribir(const Json& estado, bool activar);

// {existe: true, valor: 0|1}: whether the game's executable has the layer.
// No lock, no administrator check.
[[nodiscard]] tareas::Tarea<Resultado<Json>> ajustes_juego_estado(std::string ejecutable);

}  // namespace lumo
