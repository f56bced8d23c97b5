// Installed programs: the undo of an installation through winget.
#include "apps/modulo.hpp"

#include "apps/scripts.hpp"

namespace lumo {
namespace {

const TipoDeshacer DESHACER[] = {
    {.tipo = "winget_desinstalar", .script = &scripts::apps::deshacer_winget},
};

const Modulo MODULO{.nombre = "apps", .deshacer = DESHACER};

}  // namespace

const Modulo& apps_modulo() { return MODULO; }

}  // namespace lumo
