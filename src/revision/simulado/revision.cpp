// Simulated Windows for the review's scripts. Game mode is a registry value;
// the rest is the area "equipo":
//   {"AutomaticManagedPagefile": bool, "archivosPaginacion": n (page files
//    configured or in use), "memoria": [module], "placas": [card],
//    "baterias": [{"BatteryStatus": n}], "ramGb": n,
//    "eventos": {"limitado", "hardware", "video", "apagones"},
//    "medios": {"C": "NVMe" | "SSD" | "HDD"}, "sinAlmacenamiento": bool}
// Drive sizes are those of the disk folders (plataforma/discos.hpp); the
// system drive is C.
#include <regex>
#include <string>
#include <vector>

#include "plataforma/discos.hpp"
#include "plataforma/linux/simulado/simulado.hpp"
#include "revision/scripts.hpp"

namespace lumo::sim {
namespace {

constexpr const char* GAMEBAR = "HKCU\\Software\\Microsoft\\GameBar";
constexpr const char* ESQUEMAS = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes";

Json modo_juego(Entorno& e) {
  Json previo = nullptr;
  if (const Json* v = simulado::reg_valor(e.estado, GAMEBAR, "AutoGameModeEnabled")) previo = ps_int32((*v)["valor"]);
  const Json& valor = miembro(e.arg, "valor");
  if (valor.is_null()) {
    simulado::reg_borrar_valor(e.estado, GAMEBAR, "AutoGameModeEnabled");
  } else {
    simulado::reg_poner(e.estado, GAMEBAR, "AutoGameModeEnabled", "DWord", ps_int32(valor));
  }
  e.cambiado = true;
  return {{"ok", true}, {"previo", previo}};
}

Json paginacion(Entorno& e) {
  Json& equipo = area_objeto(e.estado, "equipo");
  const bool previo = ps_verdadero(miembro(equipo, "AutomaticManagedPagefile"));
  equipo["AutomaticManagedPagefile"] = ps_verdadero(miembro(e.arg, "valor"));
  e.cambiado = true;
  return {{"ok", true}, {"previo", previo}};
}

Json entrada_disco(const Json& equipo, const std::string& letra) {
  Json r = {{"letra", letra + ":"}, {"libre", 0}, {"total", 0}, {"medio", ""}};
  // A drive that does not exist leaves Win32_LogicalDisk empty, and [int64]
  // of nothing is 0, as here.
  for (const auto& v : plataforma::volumenes_fijos())
    if (v.letra == letra + ":") {
      r["libre"] = v.libre;
      r["total"] = v.total;
    }
  if (!ps_verdadero(miembro(equipo, "sinAlmacenamiento"))) {
    const Json& medios = miembro(equipo, "medios");
    const Json& m = miembro(medios, letra);
    if (m.is_string()) r["medio"] = m;
  }
  return r;
}

Json datos(Entorno& e) {
  const Json equipo = area_objeto(e.estado, "equipo");
  // "cimFallido": the mandatory CIM queries fail with that text.
  if (const Json& f = miembro(equipo, "cimFallido"); f.is_string()) throw Error(f.get<std::string>());
  Json discos = Json::array();
  static const std::regex una_letra("^[A-Z]$");
  for (const auto& l : ps_lista(miembro(e.arg, "letras"))) {
    const std::string t = ps_texto(l);
    if (std::regex_match(t, una_letra)) discos.push_back(entrada_disco(equipo, t));
  }
  Json modo = nullptr;
  if (const Json* v = simulado::reg_valor(e.estado, GAMEBAR, "AutoGameModeEnabled")) modo = ps_int32((*v)["valor"]);
  std::string plan;
  if (const Json* v = simulado::reg_valor(e.estado, ESQUEMAS, "ActivePowerScheme")) plan = ps_texto((*v)["valor"]);
  const Json baterias = ps_lista(miembro(equipo, "baterias"));
  bool en_bateria = false;
  for (const auto& b : baterias)
    if (ps_entero(miembro(b, "BatteryStatus")) == 1) en_bateria = true;
  Json eventos = {{"limitado", 0}, {"hardware", 0}, {"video", 0}, {"apagones", 0}};
  const Json& ev = miembro(equipo, "eventos");
  for (auto& [k, v] : eventos.items())
    if (miembro(ev, k).is_number_integer()) v = std::min<long long>(200, ps_entero(miembro(ev, k)));
  const bool paginacion = ps_verdadero(miembro(equipo, "AutomaticManagedPagefile")) ||
                          ps_entero(miembro(equipo, "archivosPaginacion")) > 0;
  return {{"memoria", ps_lista(miembro(equipo, "memoria"))},
          {"placas", ps_lista(miembro(equipo, "placas"))},
          {"bateria", !baterias.empty()},
          {"enBateria", en_bateria},
          {"disco", entrada_disco(equipo, "C")},
          {"discosJuegos", discos},
          {"modoJuego", modo},
          {"plan", plan},
          {"paginacion", paginacion},
          {"ramGb", ps_entero(miembro(equipo, "ramGb"))},
          {"eventos", eventos}};
}

}  // namespace

void registrar_revision(Tabla& t) {
  t.agregar(scripts::revision::modo_juego.nombre, modo_juego);
  t.agregar(scripts::revision::paginacion.nombre, paginacion);
  t.agregar(scripts::revision::datos.nombre, datos);
}

}  // namespace lumo::sim
