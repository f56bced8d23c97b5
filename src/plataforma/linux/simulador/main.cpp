// lumo-simulador: stands in for powershell on Linux, with the same protocol.
// It is started as powershell -NoProfile -NonInteractive -Command <reader>,
// reads the whole script on standard input, takes $arg from LUMO_ARG, finds
// the script's name on its last "# lumo-script: <name>" line and answers it
// with the handler registered under that name, from and on the simulated
// Windows' state. Like the script's trap, a failure prints {"__error": ...}.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plataforma/linux/simulador/simulador.hpp"
#include "plataforma/texto.hpp"

namespace lumo::sim {
namespace {

std::map<std::string, Manejador>& manejadores() {
  static std::map<std::string, Manejador> m;
  return m;
}

// Scripts that two files simulate: a mistake of the build, reported on every
// run rather than letting one of them win silently.
std::vector<std::string>& repetidos() {
  static std::vector<std::string> r;
  return r;
}

constexpr std::string_view MARCA = "# lumo-script: ";

// The name on the last marker line, or "".
std::string nombre_del_script(const std::string& texto) {
  std::string nombre;
  std::istringstream lineas(texto);
  for (std::string linea; std::getline(lineas, linea);) {
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    if (!linea.starts_with(MARCA)) continue;
    nombre = linea.substr(MARCA.size());
    while (!nombre.empty() && (nombre.back() == ' ' || nombre.back() == '\t')) nombre.pop_back();
  }
  return nombre;
}

Json error(std::string mensaje) { return {{"__error", std::move(mensaje)}}; }

Json responder(const std::string& texto) {
  if (!repetidos().empty()) return error("El Windows simulado tiene dos simulaciones del script " + repetidos().front() + ".");
  std::string nombre = nombre_del_script(texto);
  if (nombre.empty()) return error("El Windows simulado recibió un script sin la línea \"# lumo-script:\".");
  auto it = manejadores().find(nombre);
  if (it == manejadores().end()) return error("El Windows simulado no conoce el script " + nombre + ".");

  Json arg = nullptr;
  if (const char* v = std::getenv("LUMO_ARG"); v && *v) {
    arg = Json::parse(v, nullptr, false);
    if (arg.is_discarded()) return error("LUMO_ARG no es JSON válido.");
  }

  auto cerrojo = simulado::bloquear();
  if (!cerrojo) return error(cerrojo.error());
  auto estado = simulado::cargar();
  if (!estado) return error(estado.error());
  bool cambiado = false;
  Entorno entorno{*estado, arg, cambiado};
  Json respuesta;
  try {
    respuesta = it->second(entorno);
  } catch (const std::exception& e) {
    // A failing script changes nothing it had not already written; the
    // handlers change the state only once they know they will succeed.
    return error(e.what());
  }
  if (cambiado)
    if (auto r = simulado::guardar(*estado); !r) return error(r.error());
  return respuesta;
}

}  // namespace

Registro::Registro(std::string nombre, Manejador m) {
  if (!manejadores().emplace(nombre, std::move(m)).second) repetidos().push_back(std::move(nombre));
}

Json planes_energia(const Json& estado) {
  Json planes = Json::array();
  auto it = estado.find("planes");
  if (it == estado.end() || !it->is_array()) return planes;
  for (const auto& p : *it) {
    if (!p.is_object()) continue;
    std::string guid = plataforma::ascii_minusculas(p.value("guid", ""));
    planes.push_back({{"guid", guid},
                      {"nombre", p.value("nombre", "")},
                      {"descripcion", ""},
                      {"activo", p.value("activo", false)}});
  }
  return planes;
}

Json nativo(int codigo, std::string salida) { return {{"codigo", codigo}, {"salida", std::move(salida)}}; }

}  // namespace lumo::sim

int main() {
  std::string texto{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  lumo::Json respuesta;
  try {
    respuesta = lumo::sim::responder(texto);
  } catch (const std::exception& e) {
    respuesta = {{"__error", e.what()}};
  }
  std::cout << respuesta.dump(-1, ' ', false, lumo::Json::error_handler_t::replace) << '\n';
  return 0;
}
