// Simulated Windows for the repair scripts.
//
// "reparacion": {"dism": {"codigo", "salida"}, "sfc": {"codigo", "salida"},
//                "winsock": codigo, "tcpip": codigo}
//   what each tool answers (missing: exit code 0 and no output). The tools
//   run are recorded in "lanzados".
// "dnsCacheFalla": text: Clear-DnsClientCache fails with it.
// "dnsCacheLimpiezas": n, the times Clear-DnsClientCache ran.
#include <regex>
#include <string>
#include <vector>

#include "plataforma/linux/simulado/simulado.hpp"
#include "reparar/scripts.hpp"

namespace lumo::sim {
namespace {

std::string recortar(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// The script's summary: NULs removed, lines trimmed, empty and progress
// lines dropped, the last three joined with one blank.
std::string resumen(std::string salida) {
  std::erase(salida, '\0');
  static const std::regex progreso("^\\[=*\\s*\\d.*");
  std::vector<std::string> lineas;
  std::size_t inicio = 0;
  while (inicio <= salida.size()) {
    auto fin = salida.find('\n', inicio);
    if (fin == std::string::npos) fin = salida.size();
    std::string l = salida.substr(inicio, fin - inicio);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    l = recortar(l);
    if (!l.empty() && !std::regex_match(l, progreso)) lineas.push_back(l);
    inicio = fin + 1;
  }
  std::string r;
  for (std::size_t i = lineas.size() > 3 ? lineas.size() - 3 : 0; i < lineas.size(); ++i)
    r += (r.empty() ? "" : " ") + lineas[i];
  return r;
}

Json windows(Entorno& e) {
  const std::string paso = ps_texto(miembro(e.arg, "paso"));
  Json programa, argumentos;
  if (paso == "dism") {
    programa = "DISM.exe";
    argumentos = {"/Online", "/Cleanup-Image", "/RestoreHealth"};
  } else if (paso == "sfc") {
    programa = "sfc.exe";
    argumentos = {"/scannow"};
  } else {
    throw Error("Paso desconocido.");
  }
  const Json& herramienta = miembro(miembro(e.estado, "reparacion"), paso);
  anotar_lanzado(e.estado, programa, argumentos);
  e.cambiado = true;
  const Json& codigo = miembro(herramienta, "codigo");
  return {{"codigo", codigo.is_number() ? ps_entero(codigo) : 0},
          {"resumen", resumen(ps_texto(miembro(herramienta, "salida")))}};
}

void limpiar_cache(Json& estado) {
  if (const Json& f = miembro(estado, "dnsCacheFalla"); ps_verdadero(f)) throw Error(ps_texto(f));
  estado["dnsCacheLimpiezas"] = estado.value("dnsCacheLimpiezas", 0) + 1;
}

Json red(Entorno& e) {
  const std::string modo = ps_texto(miembro(e.arg, "modo"));
  if (modo != "dns" && modo != "completo") throw Error("Modo desconocido.");
  limpiar_cache(e.estado);
  e.cambiado = true;
  Json pasos = {"Caché de DNS limpia"};
  bool reinicio = false;
  if (modo == "completo") {
    const Json& r = miembro(e.estado, "reparacion");
    auto correr = [&](const char* clave, Json argumentos) {
      anotar_lanzado(e.estado, "netsh", std::move(argumentos));
      const Json& c = miembro(r, clave);
      return c.is_number() ? ps_entero(c) : 0;
    };
    if (correr("winsock", {"winsock", "reset"}) == 0) {
      pasos.push_back("Winsock reiniciado");
      reinicio = true;
    }
    if (correr("tcpip", {"int", "ip", "reset"}) == 0) {
      pasos.push_back("TCP/IP reiniciado");
      reinicio = true;
    }
    anotar_lanzado(e.estado, "ipconfig", {"/registerdns"});
  }
  return {{"pasos", pasos}, {"reiniciar", reinicio}};
}

}  // namespace

void registrar_reparar(Tabla& t) {
  t.agregar(scripts::reparar::windows.nombre, windows);
  t.agregar(scripts::reparar::red.nombre, red);
}

}  // namespace lumo::sim
