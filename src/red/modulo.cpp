// Network tweaks and DNS servers: their undo.
#include "red/modulo.hpp"

#include "config/config.hpp"
#include "red/scripts.hpp"

namespace lumo {
namespace {

std::vector<std::string> clave_red(const Json& d) { return {"red:" + json_leer_texto(d, "id")}; }

const TipoDeshacer DESHACER[] = {
    {.tipo = "red", .script = &scripts::red::deshacer_red, .claves_guardian = clave_red},
    {.tipo = "dns", .script = &scripts::red::deshacer_dns, .errores_parciales = true},
};

const Modulo MODULO{.nombre = "red", .deshacer = DESHACER};

}  // namespace

const Modulo& red_modulo() { return MODULO; }

}  // namespace lumo
