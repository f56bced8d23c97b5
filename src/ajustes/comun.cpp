/*
 * Turns missing administrator rights into an error that callers can return.
 */
#include "ajustes/comun.hpp"

#include "ps/ps.hpp"

namespace lumo {

Resultado<void> ajustes_exigir_admin() {
  if (!ps_es_admin()) return fallo(std::string(TEXTO_NO_ADMIN));
  return {};
}

}  // namespace lumo
