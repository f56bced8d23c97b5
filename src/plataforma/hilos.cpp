// Thread names, the panic hook and protected thread bodies (both targets).
#include "plataforma/hilos.hpp"

#include <cstdio>
#include <mutex>
#include <thread>

#include "plataforma/interno.hpp"

namespace lumo::plataforma {
namespace {

thread_local std::string nombre_actual;

void gancho_inicial(std::string_view ubicacion, std::string_view hilo, std::string_view mensaje) {
  std::string linea = "PANIC ";
  linea += ubicacion;
  linea += " (hilo ";
  linea += hilo.empty() ? std::string_view("sin nombre") : hilo;
  linea += "): ";
  linea += mensaje;
  linea += "\n";
  std::fwrite(linea.data(), 1, linea.size(), stderr);
  std::fflush(stderr);
}

// Built on first use, so a panic reported while other files' statics are still being initialised
// already finds a working mutex; gancho() relies on the same rule.
std::mutex& candado_gancho() {
  static std::mutex m;
  return m;
}

GanchoPanico& gancho() {
  static GanchoPanico g = gancho_inicial;
  return g;
}

}  // namespace

std::string hilo_nombre() { return nombre_actual; }

void hilo_nombrar(std::string nombre) {
  // The system call reads the name first because the move below leaves it unspecified.
  interno::nombrar_hilo_sistema(nombre);
  nombre_actual = std::move(nombre);
}

GanchoPanico panico_instalar(GanchoPanico nuevo) {
  std::lock_guard bloqueo(candado_gancho());
  GanchoPanico anterior = std::move(gancho());
  gancho() = std::move(nuevo);
  return anterior;
}

// The result is a view into `archivo`, so that text must outlive it. The folders are tried in list
// order and the first one found wins: "/home/u/src/app/src/ps/ps.cpp" gives "src/ps/ps.cpp", and
// "/a/src/tests/x.cpp" gives "src/tests/x.cpp". A path with none of them comes back whole, and
// null gives "".
std::string_view archivo_fuente(const char* archivo) {
  std::string_view a = archivo ? archivo : "";
  // The last "src/" or "tests/" folder of the path starts the tree's own part.
  for (std::string_view raiz : {std::string_view("/src/"), std::string_view("\\src\\"),
                                std::string_view("/tests/"), std::string_view("\\tests\\")}) {
    if (auto p = a.rfind(raiz); p != std::string_view::npos) return a.substr(p + 1);
  }
  return a;
}

void panico_informar(std::string_view mensaje, std::source_location donde) {
  std::string ubicacion(archivo_fuente(donde.file_name()));
  ubicacion += ":";
  ubicacion += std::to_string(donde.line());
  GanchoPanico g;
  {
    // The hook is copied under the lock and called outside it, so a hook may itself install
    // another or report a panic without deadlocking on this non-recursive mutex.
    std::lock_guard bloqueo(candado_gancho());
    g = gancho();
  }
  try {
    if (g) g(ubicacion, nombre_actual, mensaje);
  } catch (...) {
    // The hook itself failed: the panic can only go to standard error.
    gancho_inicial(ubicacion, nombre_actual, mensaje);
  }
}

std::string texto_excepcion(std::exception_ptr e) {
  if (!e) return "sin detalle";
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "sin detalle";
  }
}

bool proteger(const std::function<void()>& cuerpo, std::source_location donde) {
  try {
    cuerpo();
    return true;
  } catch (...) {
    panico_informar(texto_excepcion(std::current_exception()), donde);
    return false;
  }
}

void hilo_lanzar(std::string nombre, std::function<void()> cuerpo, std::source_location donde) {
  // The closure takes `nombre` before std::thread can throw, so the failure message needs its own
  // copy.
  std::string copia = nombre;
  try {
    std::thread([nombre = std::move(nombre), cuerpo = std::move(cuerpo), donde]() mutable {
      // Naming comes first so that a panic reported by proteger carries this thread's name.
      hilo_nombrar(std::move(nombre));
      proteger(cuerpo, donde);
    }).detach();
  } catch (...) {
    // The system refused a thread: the feature it was for does not run.
    panico_informar("No se pudo crear el hilo " + copia + ": " + texto_excepcion(std::current_exception()), donde);
  }
}

}  // namespace lumo::plataforma
