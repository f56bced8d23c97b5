// The tweaks' lock: one process-wide lock held by everything that changes a
// tweak (apply, revert, the guardian's write-and-verify), including across
// the PowerShell runs of that change. A holder that leaves by an exception
// breaks the lock for the rest of the process; later takers then get
// TEXTO_BLOQUEO_ROTO instead of the lock.
//
// Lock order: the guardian's own lock may be taken while this one is held,
// never the reverse.
#pragma once
#include <mutex>
#include <string_view>

#include "plataforma/resultado.hpp"

namespace lumo {

inline constexpr std::string_view TEXTO_BLOQUEO_ROTO = "poisoned lock: another task failed inside";

class GuardiaAjustes {
 public:
  GuardiaAjustes(GuardiaAjustes&&) noexcept = default;
  GuardiaAjustes& operator=(GuardiaAjustes&&) = delete;
  GuardiaAjustes(const GuardiaAjustes&) = delete;
  ~GuardiaAjustes();

 private:
  friend Resultado<GuardiaAjustes> ajustes_bloqueo_tomar();
  GuardiaAjustes(std::unique_lock<std::mutex> cerrojo, int excepciones)
      : cerrojo_(std::move(cerrojo)), excepciones_(excepciones) {}
  std::unique_lock<std::mutex> cerrojo_;
  int excepciones_;  // std::uncaught_exceptions() when taken
};

// Waits for the lock. Fails with TEXTO_BLOQUEO_ROTO when it is broken.
[[nodiscard]] Resultado<GuardiaAjustes> ajustes_bloqueo_tomar();

// Whether an earlier holder left by an exception.
bool ajustes_bloqueo_roto();

}  // namespace lumo
