// The simulator's core: the handler table, the answer to one script, the
// test aids, and the entry point.
#include "plataforma/linux/simulado/simulado.hpp"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>

namespace lumo::sim {

// A name must be unique across both maps. The first handler stays in place and the name goes to
// repetidos_, which responder checks before anything else.
void Tabla::agregar(std::string_view nombre, Manejador m) {
  if (libres_.contains(nombre) || !manejadores_.emplace(std::string(nombre), std::move(m)).second)
    repetidos_.emplace_back(nombre);
}

void Tabla::agregar_libre(std::string_view nombre, ManejadorLibre m) {
  if (manejadores_.contains(nombre) || !libres_.emplace(std::string(nombre), std::move(m)).second)
    repetidos_.emplace_back(nombre);
}

// The pointer refers to the map's own element. Adding more names does not move it, but it must not
// outlive the table.
const ManejadorLibre* Tabla::buscar_libre(std::string_view nombre) const {
  auto it = libres_.find(nombre);
  return it == libres_.end() ? nullptr : &it->second;
}

const Manejador* Tabla::buscar(std::string_view nombre) const {
  auto it = manejadores_.find(nombre);
  return it == manejadores_.end() ? nullptr : &it->second;
}

std::vector<std::string> Tabla::nombres() const {
  std::vector<std::string> n;
  for (const auto& [nombre, m] : manejadores_) n.push_back(nombre);
  for (const auto& [nombre, m] : libres_) n.push_back(nombre);
  return n;
}

namespace {

constexpr std::string_view MARCA = "# lumo-script: ";

// The name on the last marker line, or "".
std::string nombre_del_script(const std::string& texto) {
  std::string nombre;
  std::istringstream lineas(texto);
  for (std::string linea; std::getline(lineas, linea);) {
    // getline leaves the carriage return of a CRLF line, which would otherwise end up in the
    // script's name.
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    if (!linea.starts_with(MARCA)) continue;
    // Each later marker overwrites the earlier one, so in a text with a library's marker followed
    // by the script's, the script's wins.
    nombre = linea.substr(MARCA.size());
    while (!nombre.empty() && (nombre.back() == ' ' || nombre.back() == '\t')) nombre.pop_back();
  }
  return nombre;
}

Json error(std::string mensaje) { return {{"__error", std::move(mensaje)}}; }

}  // namespace

Json responder(const Tabla& tabla, const std::string& texto) {
  if (!tabla.repetidos().empty())
    return error("El Windows simulado tiene dos simulaciones del script " + tabla.repetidos().front() + ".");
  std::string nombre = nombre_del_script(texto);
  if (nombre.empty()) return error("El Windows simulado recibió un script sin la línea \"# lumo-script:\".");
  const Manejador* manejador = tabla.buscar(nombre);
  const ManejadorLibre* libre = tabla.buscar_libre(nombre);
  if (!manejador && !libre) return error("El Windows simulado no conoce el script " + nombre + ".");

  Json arg = nullptr;
  if (const char* v = std::getenv("LUMO_ARG"); v && *v) {
    // Parsing without exceptions gives a discarded value on bad text. An unset or empty LUMO_ARG
    // leaves arg null instead of failing.
    arg = Json::parse(v, nullptr, false);
    if (arg.is_discarded()) return error("LUMO_ARG no es JSON válido.");
  }
  // Answered before the lock is taken, since such a handler may wait for a long time.
  if (libre) {
    try {
      return (*libre)(arg);
    } catch (const std::exception& e) {
      return error(e.what());
    }
  }

  // Held until the function returns, so loading, handling and saving form one step for other
  // holders of this lock.
  auto cerrojo = simulado::bloquear();
  if (!cerrojo) return error(cerrojo.error());
  auto estado = simulado::cargar();
  if (!estado) return error(estado.error());
  bool cambiado = false;
  // Holds references to the locals of this call, so a handler must not keep it after returning.
  Entorno entorno{*estado, arg, cambiado};
  Json respuesta;
  try {
    respuesta = (*manejador)(entorno);
  } catch (const std::exception& e) {
    // A failing script changes nothing it had not already written; the
    // handlers change the state only once they know they will succeed.
    return error(e.what());
  }
  // Reached only when the handler did not throw. A handler that changes the state but leaves
  // `cambiado` false loses its changes here.
  if (cambiado)
    if (auto r = simulado::guardar(*estado); !r) return error(r.error());
  return respuesta;
}

// Follows the same lock, load and save steps as responder, but reports failures by throwing. An
// exception from `f` skips the save. A handler that responder runs with the lock would ask for it
// a second time here.
Json con_estado(const std::function<Json(Json& estado, bool& cambiado)>& f) {
  auto cerrojo = simulado::bloquear();
  if (!cerrojo) throw Error(cerrojo.error());
  auto estado = simulado::cargar();
  if (!estado) throw Error(estado.error());
  bool cambiado = false;
  Json r = f(*estado, cambiado);
  if (cambiado)
    if (auto g = simulado::guardar(*estado); !g) throw Error(g.error());
  return r;
}

void observar(std::string_view nombre) {
  if (const char* traza = std::getenv("LUMO_SIM_TRAZA"); traza && *traza) {
    std::ofstream f(traza, std::ios::app);
    f << nombre << '\n';
  }
  const char* demora = std::getenv("LUMO_SIM_DEMORA");
  if (!demora) return;
  std::string_view resto(demora);
  while (!resto.empty()) {
    auto coma = resto.find(',');
    // With "a=200,b=50" and the name b, the first part is skipped and the second waits 50 ms. When
    // no comma is left, substr takes the whole rest and the loop ends.
    std::string_view parte = resto.substr(0, coma);
    resto = coma == std::string_view::npos ? std::string_view{} : resto.substr(coma + 1);
    auto igual = parte.find('=');
    if (igual == std::string_view::npos || parte.substr(0, igual) != nombre) continue;
    long ms = std::strtol(std::string(parte.substr(igual + 1)).c_str(), nullptr, 10);
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

int principal(void (*registrar)(Tabla&)) {
  std::string texto{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  Json respuesta;
  // Covers registration too, so an exception while the table is filled is also printed as an
  // answer.
  try {
    Tabla tabla;
    registrar(tabla);
    respuesta = responder(tabla, texto);
  } catch (const std::exception& e) {
    respuesta = {{"__error", e.what()}};
  }
  // Invalid UTF-8 is replaced instead of making dump throw, which matters because this line is
  // outside the try. The exit code is 0 even on failure: the caller must look for "__error".
  std::cout << respuesta.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
  return 0;
}

}  // namespace lumo::sim
