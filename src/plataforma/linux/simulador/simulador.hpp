// The simulated Windows' script handlers. Each module simulates its stored
// scripts in its own sim_<modulo>.cpp and registers them statically:
//
//   static sim::Registro leer{"ajustes/leer", [](sim::Entorno& e) -> Json { ... }};
//
// A handler answers the JSON value the real script would print, or throws
// sim::Error("mensaje") where the real script would fail (the runner then sees
// {"__error": "mensaje"}, as from the script's trap). It reads and changes
// `estado` (the whole machine, loaded under the state lock) and sets
// `cambiado` when the state must be saved.
#pragma once
#include <functional>
#include <stdexcept>
#include <string>

#include "plataforma/linux/windows_simulado.hpp"
#include "plataforma/resultado.hpp"

namespace lumo::sim {

struct Entorno {
  Json& estado;
  const Json& arg;  // $arg: the LUMO_ARG object, or null
  bool& cambiado;
};

using Manejador = std::function<Json(Entorno&)>;

struct Registro {
  Registro(std::string nombre, Manejador m);
};

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What the prologue's PlanesEnergia answers on this machine: an array of
// {guid (lower case), nombre, descripcion "", activo}.
Json planes_energia(const Json& estado);

// The member `clave` of an object, or null (also when `o` is not an object).
inline const Json& miembro(const Json& o, const char* clave) {
  static const Json nulo = nullptr;
  if (!o.is_object()) return nulo;
  auto it = o.find(clave);
  return it == o.end() ? nulo : *it;
}

// What the prologue's Nativo answers: {codigo, salida}.
Json nativo(int codigo, std::string salida);

}  // namespace lumo::sim
