// Child processes: pipes for standard input, output and error, an extra
// environment, and no console window (CreateProcessW + CREATE_NO_WINDOW on
// Windows, posix_spawn on Linux). Each child starts in a group of its own (a
// process group on Linux, a job object on Windows), so that a deadline ends
// the child together with whatever it started.
#pragma once
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "plataforma/resultado.hpp"

namespace lumo::plataforma {

struct Orden {
  std::string programa;  // a name looked up on the search path, or a path
  std::vector<std::string> argumentos;
  std::vector<std::pair<std::string, std::string>> entorno_extra;  // added to our own environment
  std::string entrada;  // written whole to standard input, which is then closed
  // After this long the child and what it started are ended and the run
  // fails with Etapa::plazo; zero waits for as long as it takes.
  std::chrono::milliseconds plazo{0};
};

struct Salida {
  std::string salida;  // all of standard output, as bytes
  std::string error;   // all of standard error, as bytes
  int codigo = 0;      // exit code
};

struct FalloProceso {
  enum class Etapa { inicio, escritura, espera, plazo };
  Etapa etapa;
  std::string descripcion;  // the system's description of the error
};

// Runs the program, feeds it `entrada`, and waits while collecting both
// outputs (no deadlock when the child writes a lot before reading). With a
// deadline, the wait (for the child's end and for its outputs to close) never
// lasts longer than `orden.plazo`.
[[nodiscard]] std::expected<Salida, FalloProceso> ejecutar(const Orden& orden);

// Starts a program and does not wait for it (shutdown.exe, explorer.exe ...).
// Failure: the system's description of the error.
[[nodiscard]] Resultado<void> lanzar_sin_esperar(const std::string& programa,
                                                 const std::vector<std::string>& argumentos);

// The program that stands for "powershell": "powershell" on Windows; on Linux
// the simulated Windows (lumo-simulador beside our own executable). The
// variable LUMO_POWERSHELL overrides it on both (tests use fake programs).
std::string programa_powershell();

// The id of this process (tells apart files and folders that several
// processes make at the same time).
unsigned long id_proceso();

}  // namespace lumo::plataforma
