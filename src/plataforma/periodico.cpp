#include "plataforma/periodico.hpp"

#include <condition_variable>
#include <mutex>

#include "plataforma/hilos.hpp"

namespace lumo::plataforma {
namespace {

// Never destroyed: the threads still sleep on it while the process exits, and
// destroying a condition variable with waiters blocks the exit.
struct Sueno {
  std::mutex cerrojo;
  std::condition_variable cv;
  bool detenidos = false;
};
Sueno& sueno() {
  static Sueno* s = new Sueno;
  return *s;
}

}  // namespace

void periodico_correr(const Programa& programa, const Dormir& dormir, const std::function<void()>& pasada) {
  if (!dormir(programa.primera)) return;
  for (;;) {
    proteger(pasada);
    if (!dormir(programa.entre)) return;
  }
}

Dormir dormir_real() {
  return [](std::chrono::milliseconds d) {
    Sueno& s = sueno();
    std::unique_lock l(s.cerrojo);
    return !s.cv.wait_for(l, d, [&s] { return s.detenidos; });
  };
}

void periodicos_detener() {
  Sueno& s = sueno();
  {
    std::lock_guard l(s.cerrojo);
    s.detenidos = true;
  }
  s.cv.notify_all();
}

}  // namespace lumo::plataforma
