/*
 * Builds the fixed registry values of two desktop menu entries and tells whether a spec names one
 * of them. The check walks the list the builder returns, so both change together.
 */
#include "ajustes/menu.hpp"

#include <string>

namespace lumo {
namespace {

constexpr std::string_view BASE = "HKCU:\\Software\\Classes\\DesktopBackground\\Shell";

Json spec(std::string_view clave, std::string_view nombre, std::string_view valor) {
  return {{"ruta", std::string(BASE) + "\\" + std::string(clave)},
          {"nombre", nombre},
          {"tipo", "String"},
          {"valor", valor}};
}

}  // namespace

Json ajustes_menu_escritorio() {
  return Json::array({
      spec("OmbrevaleRecovery", "MUIVerb", "Inicio avanzado (Ombrevale)"),
      spec("OmbrevaleRecovery\\command", "", "explorer.exe ms-settings:recovery"),
      spec("OmbrevalePower", "MUIVerb", "Planes de energía (Ombrevale)"),
      spec("OmbrevalePower\\command", "", "control.exe powercfg.cpl"),
  });
}

bool ajustes_menu_es_spec(const Json& s) {
  if (!s.is_object()) return false;
  // A missing ruta or nombre becomes null, which equals none of the texts; tipo and valor are not
  // compared.
  for (const auto& m : ajustes_menu_escritorio())
    if (s.value("ruta", Json()) == m["ruta"] && s.value("nombre", Json()) == m["nombre"]) return true;
  return false;
}

}  // namespace lumo
