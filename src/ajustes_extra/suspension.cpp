/*
 * Reads the hibernation state, applies a profile and restores a saved state, using one PowerShell
 * script to query and another to change. The state read before a change serves twice: it goes into
 * the history entry and drives the immediate roll-back. When it comes back later as undo data, its
 * shape is checked before it reaches the script.
 */
#include "ajustes_extra/suspension.hpp"
#include "ajustes_extra/suspension_valores.hpp"

#include <string>

#include "ps/registro.hpp"
#include "ajustes_extra/scripts.hpp"
#include "historial/historial.hpp"
#include "ps/ps.hpp"

namespace lumo {
namespace {

constexpr std::string_view TEXTO_RESPALDO = "Respaldo de energía inválido.";

// Missing and null pass, as the registry may hold no type or size. The string "40" and the
// fraction 40.5 do not.
bool entero_o_nulo(const Json& p, const char* clave) {
  auto it = p.find(clave);
  return it == p.end() || it->is_null() || it->is_number_integer();
}

}  // namespace

Json ajustes_suspension_specs() { return suspension_specs_json(); }

Resultado<Json> ajustes_suspension_estado() {
  return ps_ejecutar(ps_con_registro(scripts::ajustes_extra::suspension_estado));
}

Resultado<void> ajustes_suspension(std::string_view valor) {
  if (valor != "0" && valor != "1") return fallo(std::string(TEXTO_VALOR_NO_PERMITIDO));
  auto previo = ajustes_suspension_estado();
  if (!previo) return fallo(previo.error());
  // Saved before the change: if the entry cannot be stored, the call ends with the system
  // untouched.
  if (auto h = historial_agregar("ajustes", std::string(TEXTO_SUSPENSION_DESCRIPCION) + std::string(valor),
                                 Json{{"tipo", "ajustes"}, {"energia_previo", *previo}});
      !h)
    return fallo(h.error());

  const std::string cambiar = ps_con_registro(scripts::ajustes_extra::suspension_cambiar);
  auto r = ps_ejecutar(cambiar, Json{{"valor", std::string(valor)}});
  if (r) return {};
  // Half-way failures are rolled back to the state read before the change.
  auto vuelta = ps_ejecutar(cambiar, Json{{"valor", std::string(valor)}, {"restaurar", true}, {"previo", *previo}});
  // A successful roll-back still answers a failure, since the requested value is not in force; the
  // original error comes first.
  if (vuelta) return fallo(r.error() + ". Se recuperó la configuración anterior.");
  return fallo(r.error() + ". No se pudo revertir completamente: " + vuelta.error() + ". Usá Restauración para reintentar.");
}

bool ajustes_suspension_es_previo(const Json& previo) {
  if (!previo.is_object()) return false;
  auto items = previo.find("items");
  const Json specs = ajustes_suspension_specs();
  if (items == previo.end() || !items->is_array() || items->size() != specs.size()) return false;
  // Compared position by position, so the five right items in another order are refused, as is any
  // other registry path.
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const Json& it = (*items)[i];
    if (!it.is_object() || !it.contains("spec") || !it.contains("previo")) return false;
    const Json& s = it["spec"];
    const Json& p = it["previo"];
    if (!s.is_object() || s.value("ruta", Json()) != specs[i]["ruta"] || s.value("nombre", Json()) != specs[i]["nombre"])
      return false;
    // Only the presence flag is checked here; the saved value itself is not.
    if (!p.is_object() || !p.value("existe", Json()).is_boolean()) return false;
  }
  // These reach powercfg's command line.
  return previo.value("habilitada", Json()).is_boolean() && entero_o_nulo(previo, "tipo") &&
         entero_o_nulo(previo, "porcentaje");
}

Resultado<void> ajustes_suspension_restaurar(const Json& previo) {
  if (!ajustes_suspension_es_previo(previo)) return fallo(std::string(TEXTO_RESPALDO));
  auto r = ps_ejecutar(ps_con_registro(scripts::ajustes_extra::suspension_cambiar),
                       Json{{"restaurar", true}, {"previo", previo}});
  if (!r) return fallo(r.error());
  return {};
}

}  // namespace lumo
