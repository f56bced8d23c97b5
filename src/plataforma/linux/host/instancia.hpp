// Single instance per user: a lock file decides who is first, a unix socket
// beside it carries a later start's arguments to the running instance. It
// needs no session bus (CI runs without one).
#pragma once
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "plataforma/puente.hpp"
#include "plataforma/resultado.hpp"

namespace lumo::plataforma::linux_host {

// Where the lock and the socket live: the local data directory, or
// $XDG_RUNTIME_DIR/<id> when that is unknown.
[[nodiscard]] Resultado<std::filesystem::path> instancia_carpeta(const std::string& id);

struct Instancia {
  int fd_bloqueo = -1;        // held for the life of the primary instance
  std::filesystem::path socket;
  bool primera = false;
};

// Takes the lock when nobody holds it (primera = true; the stale socket file
// is removed so the caller can bind it). Otherwise primera = false.
[[nodiscard]] Resultado<Instancia> instancia_tomar(const std::filesystem::path& carpeta);

// Hands the arguments and working directory to the running instance and
// waits for its acknowledgement (retrying for `paciencia` while it is still
// starting).
[[nodiscard]] Resultado<void> instancia_avisar(const Instancia& instancia,
                                              const std::vector<std::string>& argumentos,
                                              const std::string& directorio,
                                              std::chrono::milliseconds paciencia = std::chrono::seconds(10));

void instancia_soltar(Instancia& instancia);

// The line a later start sends, and its reading (strict; the caller bounds
// the line's size).
using puente::instancia_leer_mensaje;
using puente::instancia_mensaje;

}  // namespace lumo::plataforma::linux_host
