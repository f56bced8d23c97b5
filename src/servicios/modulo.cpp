// Windows services: the undo of start-type changes.
#include "servicios/modulo.hpp"

#include "config/config.hpp"
#include "ps/ps.hpp"
#include "servicios/scripts.hpp"

namespace lumo {
namespace {

std::vector<std::string> claves_servicios(const Json& d) {
  std::vector<std::string> claves;
  if (auto c = d.find("cambios"); c != d.end() && c->is_array())
    for (const auto& e : *c) claves.push_back("servicio:" + json_leer_texto(e, "nombre"));
  return claves;
}

const TipoDeshacer DESHACER[] = {
    {.tipo = "servicios",
     .script = &scripts::servicios::deshacer,
     .errores_parciales = true,
     .claves_guardian = claves_servicios},
};

// The guardian reads watched services with the read script ({nombres}) and
// puts the reverted ones back together with the apply script ({cambios}).
Resultado<Json> leer_servicios(const Json& arg) { return ps_ejecutar(scripts::servicios::leer, arg); }
Resultado<Json> reparar_servicios(const Json& arg) { return ps_ejecutar(scripts::servicios::deshacer, arg); }

const TipoVigilado VIGILADOS[] = {
    {.tipo = "servicio", .leer = leer_servicios, .reparar = reparar_servicios},
};

const Modulo MODULO{.nombre = "servicios", .deshacer = DESHACER, .vigilados = VIGILADOS};

}  // namespace

const Modulo& servicios_modulo() { return MODULO; }

}  // namespace lumo
