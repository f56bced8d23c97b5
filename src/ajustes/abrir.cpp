/*
 * Opens the Windows Settings page that belongs to a tweak. The id is matched against a fixed
 * table, and an id without an entry ends in an error before PowerShell is called.
 */
#include "ajustes/abrir.hpp"

#include <array>
#include <utility>

#include "ajustes/scripts.hpp"
#include "ps/ps.hpp"

namespace lumo {
namespace {

// Several ids may share a page. The array size must equal the number of entries: too small does
// not compile, and too large leaves empty pairs at the end that would match an empty id.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> PAGINAS{{
    {"vrr", "ms-settings:display-advancedgraphics"},
    {"hags", "ms-settings:display-advancedgraphics"},
    {"windowed", "ms-settings:display-advancedgraphics"},
    {"fullscreen", "ms-settings:display-graphics"},
    {"sleep", "ms-settings:powersleep"},
    {"standby", "ms-settings:powersleep"},
    {"mouse", "ms-settings:mousetouchpad"},
    {"throttling", "ms-settings:mousetouchpad"},
    {"audio", "ms-settings:sound"},
    {"sticky", "ms-settings:easeofaccess-keyboard"},
    {"ctfmon", "ms-settings:typing"},
    {"gamebar", "ms-settings:gaming-gamebar"},
    {"gamemode", "ms-settings:gaming-gamemode"},
    {"indexing", "ms-settings:search-permissions"},
}};

}  // namespace

std::optional<std::string_view> ajustes_abrir_pagina(std::string_view id) {
  for (const auto& [clave, pagina] : PAGINAS)
    if (clave == id) return pagina;
  return std::nullopt;
}

tareas::Tarea<Resultado<Json>> ajustes_abrir(std::string id) {
  auto pagina = ajustes_abrir_pagina(id);
  if (!pagina) co_return fallo(std::string(TEXTO_SIN_PANTALLA));
  // Only an address of the table above reaches Start-Process.
  Json arg = Json::object();
  arg["destino"] = std::string(*pagina);
  auto r = co_await ps_ejecutar_async(scripts::ajustes::abrir_pagina, std::move(arg));
  // An empty result would not tell the page why, so the script's error text is passed on.
  if (!r) co_return fallo(r.error());
  co_return Json(nullptr);
}

}  // namespace lumo
