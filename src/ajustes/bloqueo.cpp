#include "ajustes/bloqueo.hpp"

#include <atomic>
#include <exception>

namespace lumo {
namespace {
std::mutex g_ajustes;
std::atomic<bool> g_roto{false};
}  // namespace

GuardiaAjustes::~GuardiaAjustes() {
  // Leaving by an exception means the change may be half done.
  if (cerrojo_.owns_lock() && std::uncaught_exceptions() > excepciones_) g_roto = true;
}

Resultado<GuardiaAjustes> ajustes_bloqueo_tomar() {
  std::unique_lock<std::mutex> c(g_ajustes);
  if (g_roto) return fallo(std::string(TEXTO_BLOQUEO_ROTO));
  return GuardiaAjustes(std::move(c), std::uncaught_exceptions());
}

bool ajustes_bloqueo_roto() { return g_roto; }

}  // namespace lumo
