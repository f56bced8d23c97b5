// Reading members of JSON values that come from outside (state files, the
// page, script answers), where any member may be missing or of another type.
#pragma once
#include <string>
#include <string_view>

#include "plataforma/resultado.hpp"

namespace lumo {

// The member `clave` of an object, or null (also when `o` is not an object).
inline const Json& json_miembro(const Json& o, std::string_view clave) {
  static const Json nulo = nullptr;
  if (!o.is_object()) return nulo;
  auto it = o.find(clave);
  return it == o.end() ? nulo : *it;
}

// The member `clave` of an object when it is a JSON text, else "".
inline std::string json_leer_texto(const Json& o, std::string_view clave) {
  const Json& m = json_miembro(o, clave);
  return m.is_string() ? m.get<std::string>() : std::string();
}

}  // namespace lumo
