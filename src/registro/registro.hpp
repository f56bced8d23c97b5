// The daily log: one text file per local date in <local data>/logs, every
// message scrubbed of secrets before it is written (users send these files).
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/resultado.hpp"

namespace lumo {

// Starts the log: creates the folder, prunes .log files older than seven days,
// writes the first line and installs the panic hook (also for std::terminate).
// `argumentos` is the program's argument list, the program path first. Without
// a local data directory the program runs without a log, silently.
void registro_iniciar(const std::vector<std::string>& argumentos);

// Appends one line "HH:MM:SS [NIVEL] origen: mensaje" to the day's file. Line
// breaks are folded in the origin and the message; the message is scrubbed
// (registro_depurar). Never fails visibly; a no-op before registro_iniciar.
void registro_escribir(std::string_view nivel, std::string_view origen, std::string_view mensaje);

// The log folder, or nothing before a successful start.
std::optional<std::filesystem::path> registro_carpeta();

// Command of the web interface: "error" -> ERROR, "aviso" -> AVISO, anything
// else INFO; origin "ventana/" + the first 60 characters of `origen`.
void registro_anotar(std::string_view nivel, std::string_view origen, std::string_view mensaje);

// Command: opens the log folder in Explorer. "El registro no está disponible."
// before the log started; otherwise the system's description on failure.
[[nodiscard]] Resultado<void> registro_abrir_carpeta();

// The message as it is written: line breaks folded into " ⏎ ", other control
// characters (but tab and a lone CR) into their pictures ("␀"), secrets into
// "[oculto]", e-mail addresses into "[mail]", cut to 2000 characters + "…".
std::string registro_depurar(std::string_view mensaje);

// "build <CurrentBuild>[, <DisplayVersion>]" as the first line shows it.
std::string registro_texto_windows();

// Turns the log off again (tests start it in one folder after another).
void registro_detener();

}  // namespace lumo
