/*
 * Looks up files in the generated asset table. The exact search is binary, so the table must stay
 * sorted by path; the resolver calls it with up to four candidates and reports each miss before
 * trying the next.
 */
#include "activos/activos.hpp"

#include <algorithm>
#include <string>

#include "activos/tabla.hpp"

namespace lumo {

std::span<const Activo> activos_todos() { return activos_generados::tabla(); }

std::span<const std::string_view> activos_hashes_scripts() { return activos_generados::hashes_scripts(); }

const Activo* activo_buscar(std::string_view ruta) {
  auto tabla = activos_generados::tabla();
  auto it = std::lower_bound(tabla.begin(), tabla.end(), ruta,
                             [](const Activo& a, std::string_view r) { return a.ruta < r; });
  if (it == tabla.end() || it->ruta != ruta) return nullptr;
  return &*it;
}

const Activo* activo_resolver(std::string_view ruta, const std::function<void(std::string_view)>& al_faltar) {
  const std::string pedida(ruta);
  // For "/ayuda" the tries are "/ayuda", "/ayuda.html", "/ayuda/index.html" and "/index.html".
  const std::string intentos[] = {pedida, pedida + ".html", pedida + "/index.html", "/index.html"};
  for (const auto& r : intentos) {
    if (const Activo* a = activo_buscar(r)) return a;
    if (al_faltar) al_faltar(r);
  }
  return nullptr;
}

}  // namespace lumo
