// Simulated Windows for the undo script of the start-up entries: the
// StartupApproved marks of Run keys and Startup folders, Store apps' startup
// tasks and scheduled tasks.
#include <chrono>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "inicio/scripts.hpp"
#include "plataforma/linux/simulado/simulado.hpp"

namespace lumo::sim {
namespace {

// ---- Start-up entries -------------------------------------------------------

const std::string APROBADO = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved";
const std::string APPX =
    "HKCU\\Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\SystemAppData";

std::optional<std::string> lugar_de_marca(const std::string& tipo, const std::string& ambito) {
  if (tipo == "reg") {
    if (ambito == "HKCU") return "HKCU\\" + APROBADO + "\\Run";
    if (ambito == "HKLM") return "HKLM\\" + APROBADO + "\\Run";
    if (ambito == "HKLM32") return "HKLM\\" + APROBADO + "\\Run32";
  } else if (tipo == "carpeta") {
    if (ambito == "HKCU") return "HKCU\\" + APROBADO + "\\StartupFolder";
    if (ambito == "HKLM") return "HKLM\\" + APROBADO + "\\StartupFolder";
  }
  return std::nullopt;
}

Json deshacer(Entorno& e) {
  Json previos = Json::array(), errores = Json::array();
  for (const auto& c : ps_lista(miembro(e.arg, "cambios"))) {
    const std::string tipo = ps_texto(miembro(c, "tipo")), ambito = ps_texto(miembro(c, "ambito")),
                      clave = ps_texto(miembro(c, "clave"));
    const bool activar = ps_verdadero(miembro(c, "activar"));
    try {
      bool antes = true;
      if (tipo == "reg" || tipo == "carpeta") {
        const auto lugar = lugar_de_marca(tipo, ambito);
        if (!lugar) throw Error("Lugar desconocido.");
        if (const Json* marca = simulado::reg_valor(e.estado, *lugar, clave)) {
          const Json bytes = ps_lista(miembro(*marca, "valor"));
          antes = bytes.empty() || ps_entero(bytes[0]) % 2 == 0;
        }
        Json nueva = Json::array();
        for (int i = 0; i < 12; ++i) nueva.push_back(0);
        nueva[0] = activar ? 2 : 3;
        if (!activar) {
          // The switching time as a Windows file time, little-endian.
          const auto ms =
              std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
          std::uint64_t ft = static_cast<std::uint64_t>(ms) * 10000ULL + 116444736000000000ULL;
          for (int i = 4; i < 12; ++i, ft >>= 8) nueva[i] = static_cast<int>(ft & 0xFF);
        }
        simulado::reg_poner(e.estado, *lugar, clave, "Binary", nueva);
      } else if (tipo == "appx") {
        static const std::regex forma("^[^\\\\/:*?\"<>|]+\\\\[^\\\\/:*?\"<>|]+$");
        if (!std::regex_match(clave, forma)) throw Error("Tarea de la Store inválida.");
        const Json* st = simulado::reg_valor(e.estado, APPX + "\\" + clave, "State");
        if (!st) throw Error("La propiedad State no existe en la ruta " + clave + ".");
        const long long estado = ps_entero(miembro(*st, "valor"));
        if (estado == 4) throw Error("La apagó una directiva de la empresa o de Windows.");
        antes = estado == 2 || estado == 5;
        simulado::reg_poner(e.estado, APPX + "\\" + clave, "State", "DWord", activar ? 2 : 1);
      } else if (tipo == "tarea") {
        Json& lista = tareas(e.estado);
        auto t = buscar_sin_mayus(lista, clave);
        if (t == lista.end()) throw Error("No se encontró la tarea " + clave + ".");
        antes = t->value("habilitada", true);
        (*t)["habilitada"] = activar;
      } else {
        throw Error("Tipo desconocido.");
      }
      previos.push_back({{"tipo", tipo}, {"ambito", ambito}, {"clave", clave}, {"activar", antes}});
      e.cambiado = true;
    } catch (const Error& f) {
      errores.push_back(clave + ": " + f.what());
    }
  }
  return {{"previos", previos}, {"errores", errores}};
}

}  // namespace

void registrar_inicio(Tabla& t) { t.agregar(scripts::inicio::deshacer.nombre, deshacer); }

}  // namespace lumo::sim
