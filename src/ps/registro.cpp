/*
 * Joins the registry library's text to a script at run time, and turns the elevation check into a
 * failure result.
 */
#include "ps/registro.hpp"

#include "ps/ps.hpp"
#include "ps/scripts.hpp"

namespace lumo {

std::string ps_con_registro(const ps::Script& script) {
  std::string t(scripts::ps::registro.texto);
  t += '\n';
  t += script.texto;
  return t;
}

Resultado<void> ps_exigir_admin() {
  if (!ps_es_admin()) return fallo(std::string(TEXTO_NO_ADMIN));
  return {};
}

}  // namespace lumo
