// Network tweaks and DNS servers: their undo.
#include "red/modulo.hpp"

#include "config/config.hpp"
#include "ps/ps.hpp"
#include "red/guiones.hpp"
#include "red/scripts.hpp"

namespace lumo {
namespace {

std::vector<std::string> clave_red(const Json& d) { return {"red:" + json_leer_texto(d, "id")}; }

const TipoDeshacer DESHACER[] = {
    {.tipo = "red", .script = &red::APLICAR, .claves_guardian = clave_red},
    {.tipo = "dns", .script = &scripts::red::deshacer_dns, .errores_parciales = true},
};

// The guardian reads every network tweak with the read script and re-applies
// one with the apply script ({id, optimizado: true}).
Resultado<Json> leer_red(const Json&) { return ps_ejecutar(red::LEER); }
Resultado<Json> reparar_red(const Json& arg) { return ps_ejecutar(red::APLICAR, arg); }

const TipoVigilado VIGILADOS[] = {
    {.tipo = "red", .leer = leer_red, .reparar = reparar_red},
};

const Modulo MODULO{.nombre = "red", .deshacer = DESHACER, .vigilados = VIGILADOS};

}  // namespace

const Modulo& red_modulo() { return MODULO; }

}  // namespace lumo
