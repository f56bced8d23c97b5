// PresentMon, shipped beside the program as recursos/PresentMon.exe: where it
// is, the command lines the program gives it, and the end of a trace session
// by its name. Killing PresentMon leaves its trace session running in
// Windows, so every path that ends one of our PresentMon children also ends
// its session by name.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/resultado.hpp"

namespace lumo {

inline constexpr std::string_view SESION_MEDIDOR = "OmbrevaleLumo";
inline constexpr std::string_view SESION_SUPERPOSICION = "OmbrevaleLumoSuperposicion";
inline constexpr std::string_view FALTA_PRESENTMON = "Falta el medidor de FPS (PresentMon). Reinstalá la app.";

// recursos/PresentMon.exe in the program's folder; it must exist. Failure:
// FALTA_PRESENTMON, or the path resolver's own text.
[[nodiscard]] Resultado<std::filesystem::path> fps_presentmon_ruta();
// The same inside a given program folder.
[[nodiscard]] Resultado<std::filesystem::path> fps_presentmon_ruta_en(const std::filesystem::path& carpeta);

// The meter's arguments: output on standard output, an earlier session of
// the same name stopped, then one "--process_name" pair per name.
std::vector<std::string> fps_presentmon_args_medidor(const std::vector<std::string>& nombres);
// The overlay's: follows one process and ends with it.
std::vector<std::string> fps_presentmon_args_superposicion(std::uint32_t pid);

// Runs PresentMon with "--terminate_existing_session --session_name <sesion>"
// and waits for it (at most 10 s); every failure is ignored.
void fps_presentmon_terminar(const std::filesystem::path& presentmon, std::string_view sesion);
// Both of the program's sessions, with the PresentMon beside the program
// (nothing when it is missing). For the exit.
void fps_presentmon_terminar_todas();

}  // namespace lumo
