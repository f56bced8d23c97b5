/*
 * Puts the registry library's text before a script's, so the script can call its functions.
 */
#include "ajustes_extra/biblioteca.hpp"

#include "ajustes/scripts.hpp"

namespace lumo::ajustes_extra {

std::string con_biblioteca(const ps::Script& script) {
  std::string t(scripts::ajustes::biblioteca.texto);
  t += '\n';
  t += script.texto;
  return t;
}

}  // namespace lumo::ajustes_extra
