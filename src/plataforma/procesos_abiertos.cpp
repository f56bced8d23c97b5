/*
 * Turns an executable name into a comparable key; lowering first lets ".EXE" meet the suffix test.
 */
#include "plataforma/procesos_abiertos.hpp"

#include "plataforma/texto.hpp"

namespace lumo::plataforma {

std::string nombre_proceso_normalizado(std::string nombre) {
  nombre = ascii_minusculas(nombre);
  if (nombre.ends_with(".exe")) nombre.resize(nombre.size() - 4);
  return nombre;
}

}  // namespace lumo::plataforma
