#include <sodium.h>

#include "plataforma/firma.hpp"

namespace lumo::plataforma {

// Checks a detached Ed25519 signature over raw bytes with libsodium; a failed sodium_init also
// answers false.
bool ed25519_valida(std::string_view mensaje, std::string_view firma, std::string_view clave) {
  // libsodium gets bare pointers and reads 64 and 32 bytes, so other lengths must stop here.
  if (firma.size() != crypto_sign_BYTES || clave.size() != crypto_sign_PUBLICKEYBYTES) return false;
  if (sodium_init() < 0) return false;
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(firma.data()),
                                     reinterpret_cast<const unsigned char*>(mensaje.data()), mensaje.size(),
                                     reinterpret_cast<const unsigned char*>(clave.data())) == 0;
}

}  // namespace lumo::plataforma
