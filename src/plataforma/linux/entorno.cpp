/*
 * Reads and changes the process environment, counting each change made through entorno_poner and
 * entorno_quitar so that the state cache knows when to look up its file's path again.
 */
#include "plataforma/entorno.hpp"

#include <atomic>
#include <cstdlib>
#include <string>

#include "plataforma/linux/estado_cacheado.hpp"

namespace lumo::plataforma {
namespace {

std::atomic<std::uint64_t> cambios_del_entorno{0};

}  // namespace

std::uint64_t linux_::entorno_generacion() { return cambios_del_entorno.load(std::memory_order_acquire); }

std::optional<std::string> entorno_leer(std::string_view nombre) {
  const char* v = std::getenv(std::string(nombre).c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

void entorno_poner(std::string_view nombre, std::string_view valor) {
  ::setenv(std::string(nombre).c_str(), std::string(valor).c_str(), 1);
  // Counted after the change, with release: a thread that acquires the new count also finds the
  // new value.
  cambios_del_entorno.fetch_add(1, std::memory_order_release);
}

void entorno_quitar(std::string_view nombre) {
  ::unsetenv(std::string(nombre).c_str());
  cambios_del_entorno.fetch_add(1, std::memory_order_release);
}

std::vector<std::string> argumentos_del_proceso(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace lumo::plataforma
