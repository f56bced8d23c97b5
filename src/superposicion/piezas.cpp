/*
 * Holds one process-wide set of callbacks behind a mutex; reading copies the set, so callers
 * invoke the callbacks without the lock.
 */
#include "superposicion/piezas.hpp"

#include <mutex>

namespace lumo {
namespace {

std::mutex cerrojo;
PiezasSuperposicion& piezas() {
  static PiezasSuperposicion p;
  return p;
}

}  // namespace

void superposicion_piezas_fijar(PiezasSuperposicion p) {
  std::lock_guard l(cerrojo);
  piezas() = std::move(p);
}

PiezasSuperposicion superposicion_piezas() {
  std::lock_guard l(cerrojo);
  return piezas();
}

}  // namespace lumo
