/*
 * Runs a task on a pthread with a chosen stack size and waits for it, and names the calling thread
 * for the kernel.
 */
#include <pthread.h>

#include <exception>

#include "plataforma/archivos.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/interno.hpp"

namespace lumo::plataforma {

void interno::nombrar_hilo_sistema(const std::string& nombre) {
  // The kernel keeps at most 15 bytes; the full name stays in hilo_nombre().
  pthread_setname_np(pthread_self(), nombre.substr(0, 15).c_str());
}

namespace {

struct Encargo {
  std::string nombre;
  std::function<void()> cuerpo;
  std::exception_ptr error;
};

void* correr(void* p) {
  auto* e = static_cast<Encargo*>(p);
  hilo_nombrar(e->nombre);
  try {
    e->cuerpo();
  } catch (...) {
    // An exception must not leave a pthread start routine, so it is kept here and rethrown in the
    // caller after the join.
    e->error = std::current_exception();
  }
  return nullptr;
}

}  // namespace

Resultado<void> hilo_con_pila(std::string nombre, std::size_t bytes, std::function<void()> cuerpo) {
  // The task lives on the caller's stack; this holds because pthread_join returns only once correr
  // has finished with it.
  Encargo encargo{std::move(nombre), std::move(cuerpo), nullptr};
  pthread_attr_t attr;
  if (int r = pthread_attr_init(&attr); r != 0) return fallo(descripcion_error(r));
  int r = pthread_attr_setstacksize(&attr, bytes);
  pthread_t hilo{};
  if (r == 0) r = pthread_create(&hilo, &attr, correr, &encargo);
  pthread_attr_destroy(&attr);
  if (r != 0) return fallo(descripcion_error(r));
  pthread_join(hilo, nullptr);
  if (encargo.error) std::rethrow_exception(encargo.error);
  return {};
}

}  // namespace lumo::plataforma
