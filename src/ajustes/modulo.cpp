// The tweaks: the undo of a tweak change, and the watch keys it touches.
#include "ajustes/modulo.hpp"

#include "ajustes/catalogo.hpp"
#include "ajustes/deshacer.hpp"
#include "plataforma/json.hpp"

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

// The guardian reads the watched tweaks with one batch read (the list of
// ids) and repairs one with the write-and-verify ({id, valor}).
Resultado<Json> leer_ajustes(const Json& ids) {
  std::vector<std::string> lista;
  if (ids.is_array())
    for (const auto& id : ids)
      if (id.is_string()) lista.push_back(id.get<std::string>());
  return ajustes_leer_varios(lista);
}

Resultado<Json> reparar_ajuste(const Json& arg) {
  const Json valor = arg.is_object() && arg.contains("valor") ? arg["valor"] : Json(nullptr);
  if (auto r = ajustes_escribir_verificar(json_leer_texto(arg, "id"), valor); !r) return fallo(r.error());
  return Json(nullptr);
}

const TipoVigilado VIGILADOS[] = {
    {.tipo = "ajuste",
     .leer = leer_ajustes,
     .reparar = reparar_ajuste,
     .id_de_spec = ajustes_id_de_spec,
     .valor_objetivo = ajustes_valor_objetivo},
};

const Modulo MODULO{.nombre = "ajustes", .deshacer = DESHACER, .vigilados = VIGILADOS};

}  // namespace

const Modulo& ajustes_modulo() { return MODULO; }

}  // namespace lumo
