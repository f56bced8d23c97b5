// Small pieces the tweak branches share.
#pragma once
#include <optional>
#include <string_view>

#include "plataforma/resultado.hpp"
#include "ps/registro.hpp"

namespace lumo {

// The first element that is an object whose member `id` is a text equal to `id`.
inline std::optional<Json> buscar_por_id(const Json::array_t& lista, std::string_view id) {
  for (const Json& e : lista) {
    if (!e.is_object()) continue;
    auto it = e.find("id");
    if (it != e.end() && it->is_string() && it->get_ref<const std::string&>() == id) return e;
  }
  return std::nullopt;
}

// A reading that failed inside an answer that gathers many: {error: true, motivo}.
inline Json ajustes_error_item(std::string_view motivo) {
  return Json{{"error", true}, {"motivo", std::string(motivo)}};
}

}  // namespace lumo
