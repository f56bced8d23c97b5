// Simulated Windows for the undo script of winget installs: area "winget":
// {"instalados": ["<id>"]}.
#include <regex>
#include <string>
#include <vector>

#include "apps/scripts.hpp"
#include "plataforma/linux/simulado/simulado.hpp"

namespace lumo::sim {
namespace {

// ---- winget -----------------------------------------------------------------

// winget's APPINSTALLER_CLI_ERROR_NO_APPLICATIONS_FOUND as $LASTEXITCODE shows it.
constexpr long long WINGET_NO_ENCONTRADO = -1978335212;

Json deshacer(Entorno& e) {
  static const std::regex forma("^[A-Za-z0-9][A-Za-z0-9.+_-]*$");
  const std::string id = ps_texto(miembro(e.arg, "id"));
  if (!std::regex_match(id, forma)) throw Error("Programa inválido.");
  Json& w = area_objeto(e.estado, "winget");
  Json& instalados = w["instalados"];
  if (!instalados.is_array()) instalados = Json::array();
  for (auto it = instalados.begin(); it != instalados.end(); ++it)
    if (igual_sin_mayus(ps_texto(*it), id)) {
      instalados.erase(it);
      e.cambiado = true;
      return {{"ok", true}};
    }
  throw Error("No se pudo desinstalar (código " + std::to_string(WINGET_NO_ENCONTRADO) + ").");
}

}  // namespace

void registrar_apps_instalar(Tabla& t);  // simulado/instalar.cpp

void registrar_apps(Tabla& t) {
  registrar_apps_instalar(t);
  t.agregar(scripts::apps::deshacer_winget.nombre, deshacer);
}

}  // namespace lumo::sim
