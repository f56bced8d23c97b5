// Power plans: the undo of a plan switch, a deleted plan and an imported one.
#include "energia/modulo.hpp"

#include "config/config.hpp"
#include "energia/scripts.hpp"
#include "historial/respaldos.hpp"
#include "ps/ps.hpp"

namespace lumo {
namespace {

namespace sc = scripts::energia;

Resultado<void> plan_importado_confiable(const Json& d, const std::filesystem::path& respaldos) {
  if (auto r = historial_archivo_de_respaldo(json_leer_texto(d, "ruta"), respaldos); !r) return fallo(r.error());
  return {};
}

std::vector<std::string> clave_energia(const Json&) { return {"energia"}; }

const TipoDeshacer DESHACER[] = {
    {.tipo = "plan_energia", .script = &sc::deshacer_plan_energia, .claves_guardian = clave_energia},
    {.tipo = "plan_borrar", .script = &sc::deshacer_plan_borrar},
    {.tipo = "plan_importar",
     .script = &ps::antepuesto<sc::comun, sc::deshacer_plan_importar>,
     .usa_respaldos = true,
     .archivos_confiables = plan_importado_confiable},
};

// The guardian reads the plans with the listing script and re-activates the
// watched one with the activation script ({guid}).
Resultado<Json> leer_planes(const Json&) { return ps_ejecutar(sc::listar); }
Resultado<Json> activar_plan(const Json& arg) { return ps_ejecutar(sc::deshacer_plan_energia, arg); }

const TipoVigilado VIGILADOS[] = {
    {.tipo = "energia", .leer = leer_planes, .reparar = activar_plan},
};

const Modulo MODULO{.nombre = "energia", .deshacer = DESHACER, .vigilados = VIGILADOS};

}  // namespace

const Modulo& energia_modulo() { return MODULO; }

}  // namespace lumo
