// Simulated Windows for the program installer's scripts. Area "winget":
//   "instalados": ["<id>"]        packages installed from the winget source
//   "falta": bool                 winget is not on the PC
//   "exportFalla": bool           winget export fails (no ids answered)
//   "codigos": {"<id>": n}        the exit code winget install gives for it
// Display names come from the Uninstall keys of the registry and the Store
// packages of the area "appx" (names, or objects with "nombre").
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "apps/scripts.hpp"
#include "plataforma/linux/simulado/simulado.hpp"
#include "plataforma/texto.hpp"

namespace lumo::sim {
namespace {

constexpr long long YA_INSTALADO = -1978335135;

const char* const DESINSTALAR[] = {
    "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
};

Json& instalados(Json& w) {
  Json& l = w["instalados"];
  if (!l.is_array()) l = Json::array();
  return l;
}

Json estado(Entorno& e) {
  Json& w = area_objeto(e.estado, "winget");
  Json ids = Json::array();
  if (!ps_verdadero(miembro(w, "falta")) && !ps_verdadero(miembro(w, "exportFalla")))
    for (const auto& id : instalados(w)) ids.push_back(ps_texto(id));
  std::vector<std::string> nombres;
  for (const char* base : DESINSTALAR)
    for (const auto& sub : simulado::reg_subclaves(e.estado, base))
      if (const Json* v = simulado::reg_valor(e.estado, std::string(base) + "\\" + sub, "DisplayName"))
        if (const std::string n = ps_texto(miembro(*v, "valor")); !n.empty()) nombres.push_back(n);
  for (const auto& a : ps_lista(miembro(e.estado, "appx")))
    nombres.push_back(a.is_object() ? ps_texto(miembro(a, "nombre")) : ps_texto(a));
  // Sort-Object -Unique: ordered and without repeats, both without regard to case.
  std::stable_sort(nombres.begin(), nombres.end(), [](const std::string& a, const std::string& b) {
    return plataforma::ascii_minusculas(a) < plataforma::ascii_minusculas(b);
  });
  nombres.erase(std::unique(nombres.begin(), nombres.end(),
                            [](const std::string& a, const std::string& b) { return igual_sin_mayus(a, b); }),
                nombres.end());
  return {{"ids", ids}, {"nombres", nombres}};
}

Json instalar(Entorno& e) {
  static const std::regex forma("^[A-Za-z0-9][A-Za-z0-9.+_-]*$");
  const std::string id = ps_texto(miembro(e.arg, "id"));
  if (id.size() > 128 || !std::regex_match(id, forma)) throw Error("Programa inválido.");
  Json& w = area_objeto(e.estado, "winget");
  if (ps_verdadero(miembro(w, "falta")))
    throw Error(
        "No se encontró winget en la PC. Instalá el Instalador de aplicaciones desde Microsoft Store y probá de nuevo.");
  anotar_lanzado(e.estado, "winget",
                 {"install", "--id", id, "-e", "--source", "winget", "--silent", "--accept-package-agreements",
                  "--accept-source-agreements", "--disable-interactivity"});
  e.cambiado = true;
  long long codigo = 0;
  bool ya = false;
  for (const auto& i : instalados(w)) ya = ya || igual_sin_mayus(ps_texto(i), id);
  if (const Json& c = miembro(miembro(w, "codigos"), id); c.is_number())
    codigo = ps_entero(c);
  else if (ya)
    codigo = YA_INSTALADO;
  const bool ya_estaba = codigo == -1978335189 || codigo == YA_INSTALADO;
  if (codigo == -1978335138)
    throw Error(
        "No se pudo instalar: algo en la PC (antivirus, VPN o proxy) está interceptando la conexión con Microsoft. "
        "Pausalo y probá de nuevo.");
  if (codigo != 0 && !ya_estaba) throw Error("No se pudo instalar (código " + std::to_string(codigo) + ").");
  if (codigo == 0 && !ya) instalados(w).push_back(id);
  return {{"yaEstaba", ya_estaba}};
}

}  // namespace

void registrar_apps_instalar(Tabla& t) {
  t.agregar(scripts::apps::instalar_estado.nombre, estado);
  t.agregar(scripts::apps::instalar.nombre, instalar);
}

}  // namespace lumo::sim
