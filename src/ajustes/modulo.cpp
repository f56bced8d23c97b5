// The tweaks: the undo of a tweak change, and the watch keys it touches.
#include "ajustes/modulo.hpp"

#include "ajustes/catalogo.hpp"
#include "ajustes/deshacer.hpp"

namespace lumo {
namespace {

// A service the tweak switched, and the catalogue tweak whose registry value
// the data holds (specs outside the catalogue give no key).
std::vector<std::string> claves_ajustes(const Json& d) {
  std::vector<std::string> claves;
  if (auto s = d.find("servicio"); s != d.end() && s->is_string()) claves.push_back("servicio:" + s->get<std::string>());
  if (auto spec = d.find("spec"); spec != d.end() && spec->is_object())
    if (auto id = ajustes_id_de_spec(*spec)) claves.push_back("ajuste:" + *id);
  return claves;
}

const TipoDeshacer DESHACER[] = {
    {.tipo = "ajustes", .revertir = ajustes_deshacer, .claves_guardian = claves_ajustes},
};

const Modulo MODULO{.nombre = "ajustes", .deshacer = DESHACER};

}  // namespace

const Modulo& ajustes_modulo() { return MODULO; }

}  // namespace lumo
