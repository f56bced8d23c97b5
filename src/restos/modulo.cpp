// Leftovers of uninstalled programs: the undo of their removal (registry
// exports imported back, tasks registered again, files back from the
// Recycle Bin).
#include "restos/modulo.hpp"

#include "config/config.hpp"
#include "historial/respaldos.hpp"
#include "restos/scripts.hpp"

namespace lumo {
namespace {

Resultado<void> restos_confiables(const Json& d, const std::filesystem::path& respaldos) {
  auto entradas = d.find("entradas");
  if (entradas == d.end() || !entradas->is_array()) return {};
  for (const auto& e : *entradas) {
    if (!e.is_object()) continue;
    const std::string clase = json_leer_texto(e, "tipo");
    if (clase != "reg" && clase != "tarea") continue;
    if (auto r = historial_archivo_de_respaldo(json_leer_texto(e, "archivo"), respaldos); !r)
      return fallo(r.error());
  }
  return {};
}

const TipoDeshacer DESHACER[] = {
    {.tipo = "restos",
     .script = &scripts::restos::deshacer,
     .usa_respaldos = true,
     .archivos_confiables = restos_confiables},
};

const Modulo MODULO{.nombre = "restos", .deshacer = DESHACER};

}  // namespace

const Modulo& restos_modulo() { return MODULO; }

}  // namespace lumo
