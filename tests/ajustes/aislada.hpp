// The suites that need a process of their own.
#pragma once
#include <gtest/gtest.h>

#include "plataforma/entorno.hpp"

namespace lumo::prueba {

// A suite named Aislada_<x> runs only in the process that ctest starts for it
// (LUMO_PRUEBA_AISLADA=<x>); in the shared run it is skipped.
inline bool en_proceso_aislado(const char* nombre) {
  return plataforma::entorno_leer("LUMO_PRUEBA_AISLADA").value_or("") == nombre;
}
#define LUMO_SOLO_AISLADA(nombre) \
  if (!::lumo::prueba::en_proceso_aislado(nombre)) GTEST_SKIP() << "corre en su propio proceso"

}  // namespace lumo::prueba
