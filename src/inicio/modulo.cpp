// Start-up programs: the undo of entries switched off or removed.
#include "inicio/modulo.hpp"

#include "inicio/scripts.hpp"

namespace lumo {
namespace {

const TipoDeshacer DESHACER[] = {
    {.tipo = "inicio", .script = &scripts::inicio::deshacer, .errores_parciales = true},
};

const Modulo MODULO{.nombre = "inicio", .deshacer = DESHACER};

}  // namespace

const Modulo& inicio_modulo() { return MODULO; }

}  // namespace lumo
