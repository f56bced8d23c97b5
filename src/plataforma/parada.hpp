// The stop of a background thread that uses the window host: the host is
// destroyed once its loop returned, so on the exit event such a thread is
// told to stop, and the exit waits for the pass it is in the middle of
// (the host's calls fail at once by then instead of waiting for the loop).
#pragma once
#include <atomic>
#include <functional>
#include <mutex>

#include "plataforma/periodico.hpp"

namespace lumo::plataforma {

class Parada {
 public:
  // The thread's sleep: false once the stop was asked.
  Dormir dormir(Dormir base) {
    return [this, base = std::move(base)](std::chrono::milliseconds d) {
      return !parar_.load() && base(d) && !parar_.load();
    };
  }
  // Runs `f` unless the stop was asked.
  void pasada(const std::function<void()>& f) {
    std::lock_guard l(turno_);
    if (!parar_.load()) f();
  }
  // Asks the stop and waits for the pass in progress; afterwards no pass runs.
  void detener() {
    parar_.store(true);
    std::lock_guard l(turno_);
  }

 private:
  std::atomic<bool> parar_{false};
  std::mutex turno_;
};

}  // namespace lumo::plataforma
