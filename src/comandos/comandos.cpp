/*
 * Looks up a page command by name in the binding list and runs it, on the calling thread or as a
 * launched task. Both paths turn an exception that escapes the command into a failure text, so the
 * request's responder gets an answer whether the command returns or throws.
 */
#include "comandos/comandos.hpp"

#include <exception>
#include <string>
#include <unordered_map>

#include "comandos/enlace.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {
namespace {

using comandos::Argumentos;
using comandos::Enlace;
using Responder = std::function<void(Resultado<Json>)>;

const Enlace* buscar(std::string_view nombre) {
  // Built on the first call and only read after it. The keys and pointers refer to the binding
  // array itself, so that array must have static storage.
  static const auto indice = [] {
    std::unordered_map<std::string_view, const Enlace*> m;
    for (const auto& e : comandos::enlaces()) m.emplace(e.nombre, &e);
    return m;
  }();
  auto it = indice.find(nombre);
  return it == indice.end() ? nullptr : it->second;
}

// What escapes a command is a fault of ours: it is reported as a panic and
// the page still gets an answer instead of waiting forever.
Resultado<Json> fallo_interno(const std::string& comando, std::exception_ptr e) {
  const std::string que = plataforma::texto_excepcion(e);
  plataforma::panico_informar("comando " + comando + ": " + que);
  return fallo("Falló el comando " + comando + " por un error interno: " + que);
}

tareas::Tarea<void> correr(plataforma::Host& app, comandos::FnTarea f, Argumentos args, Responder responder) {
  // Copied first because args is moved into the command, and the name is still needed if it
  // throws.
  const std::string comando = args.comando();
  Resultado<Json> r = fallo(std::string());
  std::exception_ptr error;
  try {
    r = co_await f(app, std::move(args));
  } catch (...) {
    error = std::current_exception();
  }
  if (error) r = fallo_interno(comando, error);
  responder(std::move(r));
}

}  // namespace

bool comando_despachar(plataforma::Host& app, plataforma::Peticion peticion) {
  const Enlace* e = buscar(peticion.comando);
  if (!e) return false;
  Argumentos args(peticion.comando, std::move(peticion.argumentos));
  if (e->sync) {
    Resultado<Json> r = fallo(std::string());
    try {
      r = e->sync(app, args);
    } catch (...) {
      r = fallo_interno(peticion.comando, std::current_exception());
    }
    peticion.responder(std::move(r));
    return true;
  }
  // app travels by reference, so the host must outlive the task.
  tareas::lanzar(correr(app, e->tarea, std::move(args), std::move(peticion.responder)));
  return true;
}

}  // namespace lumo
