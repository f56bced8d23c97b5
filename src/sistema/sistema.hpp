// Small system commands: administrator check, restart, System Restore, the
// signed-in Steam account, the notice of a finished session report, and the
// HKEY_CURRENT_USER reader the Steam code shares.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "plataforma/host.hpp"
#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

// Shows, unminimises and focuses the main window (each step even when the
// one before failed); nothing when there is no main window.
void ventana_mostrar(plataforma::Host& app);

// The runner's administrator check on the pool of blocking jobs; a failed
// job answers its description.
[[nodiscard]] tareas::Tarea<Resultado<bool>> es_admin();

// Restarts the computer in five seconds (does not wait for shutdown.exe).
[[nodiscard]] Resultado<void> pc_reiniciar();
// Opens Windows' System Restore (does not wait for rstrui.exe).
[[nodiscard]] Resultado<void> abrir_restaurar_sistema();

// A value under HKEY_CURRENT_USER: in text mode a string (at most 520 UTF-16
// units), otherwise a 32-bit number in decimal. Missing, of another type or
// too long: nothing.
std::optional<std::string> reg_leer_texto(std::string_view clave, std::string_view valor, bool texto);

// The 64-bit id of the Steam account signed in on this computer: the running
// client's user, else the account of loginusers.vdf marked most recent, else
// the one with the newest sign-in. Never fails: nothing when none is found.
std::optional<std::string> steam_cuenta();
// The loginusers.vdf part of it, on the file's text.
std::optional<std::string> steam_cuenta_de_loginusers(std::string_view texto);

// With `abrir`, shows the main window. Otherwise a desktop notice, unless the
// user is looking at the program (main window visible, not minimised, focused).
void competitivo_avisar_reporte(plataforma::Host& app, bool abrir, const std::string& titulo,
                                const std::string& texto);

}  // namespace lumo
