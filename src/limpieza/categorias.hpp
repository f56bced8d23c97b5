// The cleanup categories, as the two stored scripts (analizar.ps1, borrar.ps1)
// define them, for the simulated Windows and for the check that the scripts
// still hold every folder: one source that the three agree on.
//
// Each folder is an environment folder of Windows and a path below it, as the
// scripts write it: (Bajo $env:<variable> '<resto>').
#pragma once
#include <span>
#include <string_view>

namespace lumo::limpieza {

struct Carpeta {
  std::string_view variable;  // LOCALAPPDATA, SystemRoot, ...
  std::string_view resto;     // below it, with backslashes; "" for the folder itself
};

enum class Forma { carpetas, navegadores, papelera };

struct Categoria {
  std::string_view id;
  Forma forma;
  std::span<const Carpeta> carpetas;  // for Forma::carpetas
};

inline constexpr Carpeta TEMP[] = {{"TEMP", ""}};
inline constexpr Carpeta TEMP_WINDOWS[] = {{"SystemRoot", "Temp"}};
inline constexpr Carpeta UPDATE[] = {{"SystemRoot", "SoftwareDistribution\\Download"}};
inline constexpr Carpeta SHADERS[] = {
    {"LOCALAPPDATA", "D3DSCache"},
    {"LOCALAPPDATA", "NVIDIA\\DXCache"},
    {"LOCALAPPDATA", "NVIDIA\\GLCache"},
    {"USERPROFILE", "AppData\\LocalLow\\NVIDIA\\PerDriverVersion\\DXCache"},
    {"LOCALAPPDATA", "AMD\\DxCache"},
    {"LOCALAPPDATA", "AMD\\DxcCache"},
    {"LOCALAPPDATA", "AMD\\GLCache"},
};
inline constexpr Carpeta ERRORES[] = {
    {"ProgramData", "Microsoft\\Windows\\WER\\ReportArchive"},
    {"ProgramData", "Microsoft\\Windows\\WER\\ReportQueue"},
    {"LOCALAPPDATA", "CrashDumps"},
};
inline constexpr Carpeta ENTREGA[] = {
    {"SystemRoot", "ServiceProfiles\\NetworkService\\AppData\\Local\\Microsoft\\Windows\\DeliveryOptimization\\Cache"}};

// In the order of the analysis answer.
inline constexpr Categoria CATEGORIAS[] = {
    {"temp", Forma::carpetas, TEMP},
    {"tempWindows", Forma::carpetas, TEMP_WINDOWS},
    {"update", Forma::carpetas, UPDATE},
    {"shaders", Forma::carpetas, SHADERS},
    {"errores", Forma::carpetas, ERRORES},
    {"entrega", Forma::carpetas, ENTREGA},
    {"navegadores", Forma::navegadores, {}},
    {"papelera", Forma::papelera, {}},
};

// The browsers' "User Data" folders; in each, the profiles "Default" and
// "Profile *", and of each profile only these caches (passwords, history and
// sessions stay).
inline constexpr Carpeta DATOS_NAVEGADORES[] = {
    {"LOCALAPPDATA", "Google\\Chrome\\User Data"},
    {"LOCALAPPDATA", "Microsoft\\Edge\\User Data"},
    {"LOCALAPPDATA", "BraveSoftware\\Brave-Browser\\User Data"},
    {"LOCALAPPDATA", "Vivaldi\\User Data"},
};
inline constexpr std::string_view CACHES_PERFIL[] = {"Cache", "Code Cache", "GPUCache"};

// A category folder that is one of these, or holds one, is refused.
inline constexpr std::string_view PROTEGIDAS[] = {"USERPROFILE",  "LOCALAPPDATA", "APPDATA", "SystemRoot",
                                                  "ProgramData",  "ProgramFiles", "PUBLIC"};

// Files (by last write) and folders (by creation) younger than this stay.
inline constexpr long long EDAD_MINIMA_MS = 3600 * 1000LL;

}  // namespace lumo::limpieza
