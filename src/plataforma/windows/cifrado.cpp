/*
 * Runs libgcrypt's setup once per process, turning secure memory off before declaring
 * initialization finished, and gives each caller that one outcome.
 */
#include "plataforma/windows/cifrado.hpp"

#include <gcrypt.h>

#include <mutex>

namespace lumo::plataforma::win {

bool iniciar_gcrypt() {
  static std::once_flag una;
  static bool listo = false;
  std::call_once(una, [] {
    listo = gcry_check_version(nullptr) != nullptr;
    if (listo) {
      gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
      gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    }
  });
  return listo;
}

}  // namespace lumo::plataforma::win
