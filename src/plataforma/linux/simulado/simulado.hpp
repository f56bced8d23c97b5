// The simulated Windows' script handlers: what answers the stored PowerShell
// scripts on Linux in place of PowerShell (program lumo-simulador).
//
// Each module simulates its own scripts in src/<modulo>/simulado/ and adds
// them to the table in one registration function,
//
//   void registrar_<modulo>(sim::Tabla& t) {
//     t.agregar(scripts::<modulo>::leer.nombre, [](sim::Entorno& e) -> Json { ... });
//   }
//
// which the simulator's build calls from one generated list, walking the
// modules lowest first. A handler answers the JSON value the real script
// would print, or throws sim::Error("mensaje") where the real script would
// fail (the runner then sees {"__error": "mensaje"}, as from the script's
// trap). It reads and changes `estado` (the whole machine, loaded under the
// state lock) and sets `cambiado` when the state must be saved.
#pragma once
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/linux/simulado/maquina.hpp"
#include "plataforma/linux/simulado/valores.hpp"
#include "plataforma/linux/windows_simulado.hpp"
#include "plataforma/resultado.hpp"

namespace lumo::sim {

struct Entorno {
  Json& estado;
  const Json& arg;  // $arg: the LUMO_ARG object, or null
  bool& cambiado;
};

using Manejador = std::function<Json(Entorno&)>;
// A handler that waits (for a process, for a while) runs without the state
// lock, so that the scripts run meanwhile are not held up; it reads or
// changes the state itself through con_estado.
using ManejadorLibre = std::function<Json(const Json& arg)>;

// Loads the state under its lock, lets `f` read or change it (setting
// `cambiado`), and saves it when changed. Throws Error when the state cannot
// be loaded or saved.
Json con_estado(const std::function<Json(Json& estado, bool& cambiado)>& f);

// The handlers by script name. A name added twice is kept as a mistake of
// the build: the simulator then refuses every script rather than letting one
// of the two win silently.
class Tabla {
 public:
  void agregar(std::string_view nombre, Manejador m);
  void agregar_libre(std::string_view nombre, ManejadorLibre m);
  const Manejador* buscar(std::string_view nombre) const;
  const ManejadorLibre* buscar_libre(std::string_view nombre) const;
  std::vector<std::string> nombres() const;
  const std::vector<std::string>& repetidos() const { return repetidos_; }

 private:
  std::map<std::string, Manejador, std::less<>> manejadores_;
  std::map<std::string, ManejadorLibre, std::less<>> libres_;
  std::vector<std::string> repetidos_;
};

// The answer to one script text: its handler's, or {"__error": ...}. Loads
// the state under its lock and saves it when the handler changed it.
Json responder(const Tabla& tabla, const std::string& texto);

// The simulator's entry point: reads the script on standard input and prints
// the answer. `registrar` fills the table.
int principal(void (*registrar)(Tabla&));

// Test aids (environment), for the handlers that call it with their script's
// name: LUMO_SIM_TRAZA=<file> appends the name; LUMO_SIM_DEMORA=
// "<script>=<ms>[,...]" makes those scripts take that long.
void observar(std::string_view nombre);

}  // namespace lumo::sim
