#include "ajustes/timer.hpp"

#include <atomic>
#include <exception>
#include <mutex>

#include "ajustes/bloqueo.hpp"
#include "plataforma/temporizador.hpp"

namespace lumo {
namespace {

// The period has its own lock: the tweaks' lock may be held for a whole
// PowerShell run, and this command runs on the window's thread.
std::mutex cerrojo_timer;
std::atomic<bool> timer_roto{false};
std::atomic<std::uint32_t> periodo{0};

// Marks the lock broken when its holder leaves by an exception.
struct Guardia {
  std::unique_lock<std::mutex> cerrojo{cerrojo_timer};
  int excepciones = std::uncaught_exceptions();
  ~Guardia() {
    if (std::uncaught_exceptions() > excepciones) timer_roto = true;
  }
};

}  // namespace

Resultado<Json> ajustes_timer(std::optional<std::uint32_t> valor) {
  Guardia guardia;
  if (timer_roto || ajustes_bloqueo_roto()) return fallo(std::string(TEXTO_BLOQUEO_ROTO));
  const std::uint32_t actual = periodo.load();
  if (!valor) return Json(actual);
  if (*valor == 0) {
    if (actual != 0 && plataforma::temporizador_soltar(actual) != plataforma::TEMPORIZADOR_OK)
      return fallo(std::string(TEXTO_TIMER_NO_LIBERA));
    periodo = 0;
    return Json(0);
  }
  if (*valor == 1) {
    if (actual == 1) return Json(1);
    if (plataforma::temporizador_pedir(1) != plataforma::TEMPORIZADOR_OK) return fallo(std::string(TEXTO_TIMER_NO_ADMITE));
    periodo = 1;
    return Json(1);
  }
  return fallo(std::string(TEXTO_TIMER_NO_PERMITIDO));
}

std::uint32_t ajustes_timer_periodo() { return periodo.load(); }

}  // namespace lumo
