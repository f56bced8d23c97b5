// Per-user DirectX preferences that Windows keeps as one text list
// ("Key=Value;Key=Value;") in DirectXUserGlobalSettings: the Windows build
// check, the list rules, and the state reader of `windowed` and `vrr`.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/resultado.hpp"

namespace lumo {

inline constexpr std::string_view GRAFICO_CLAVE_VRR = "VRROptimizeEnable";
inline constexpr std::string_view GRAFICO_CLAVE_VENTANA = "SwapEffectUpgradeEnable";
inline constexpr std::string_view GRAFICO_CLAVE_HDR = "AutoHDREnable";
inline constexpr std::uint32_t GRAFICO_BUILD_VRR = 18362;
inline constexpr std::uint32_t GRAFICO_BUILD_VENTANA = 22621;

inline constexpr std::string_view TEXTO_BUILD_ILEGIBLE = "No se pudo leer la versión de Windows.";
inline constexpr std::string_view TEXTO_BUILD_VIEJA = "Esta opción no está disponible en esta versión de Windows.";
inline constexpr std::string_view TEXTO_GRAFICO_TIPO = "La preferencia gráfica tiene un tipo inesperado; no se modificó.";
inline constexpr std::string_view TEXTO_GRAFICO_INVALIDA = "Preferencia gráfica inválida.";
inline constexpr std::string_view TEXTO_GRAFICO_DESCONOCIDO = "Windows tiene un valor gráfico no reconocido.";

// The Windows build number (CurrentBuildNumber), read once through PowerShell
// and kept for the process; a failed read is not kept. Blocking.
[[nodiscard]] Resultado<std::uint32_t> ajustes_leer_build();
// Empties the build cache (tests that simulate another Windows).
void ajustes_build_olvidar();

// {ruta: HKCU:\Software\Microsoft\DirectX\UserGpuPreferences, nombre: DirectXUserGlobalSettings}
Json ajustes_grafico_spec();
// Whether `spec` names exactly that value (undo data is checked against it).
bool ajustes_grafico_es_spec(const Json& spec);

// The preference text held in an EstadoRegistro: "" when the value does not
// exist; fails when it is not a String or its data is not a text.
[[nodiscard]] Resultado<std::string> ajustes_grafico_texto(const Json& estado);

// The trimmed value of the last entry whose trimmed key equals `clave`
// (ASCII case ignored), or nothing.
std::optional<std::string> ajustes_grafico_entrada(std::string_view texto, std::string_view clave);

// Whether one entry (as it stands between two ";") is an entry of `clave`.
bool ajustes_grafico_entrada_es(std::string_view entrada, std::string_view clave);

// The entries of `texto` that belong to `clave`, unchanged and in order
// (what a revert puts back of an earlier text).
std::vector<std::string> ajustes_grafico_entradas_de(std::string_view texto, std::string_view clave);

// `texto` without the entries of `clave` and without empty entries at its end,
// then `nuevas`; joined with ";" and ended with ";" ("" when nothing is left).
std::string ajustes_lista_editar(std::string_view texto, const std::vector<std::string>& nuevas,
                                 std::string_view clave);

// State of `vrr` (or of `windowed`, for any other id) from the EstadoRegistro
// of the DirectX preference: {existe: false} | {existe: true, valor: 0|1}.
[[nodiscard]] Resultado<Json> ajustes_grafico_leer(std::string_view id, const Json& estado);

}  // namespace lumo
