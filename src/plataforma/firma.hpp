// Ed25519 signatures (the self-update's installer): libsodium on Linux,
// libgcrypt on Windows.
#pragma once
#include <string>
#include <string_view>

namespace lumo::plataforma {

// Whether `firma` (64 bytes) is a valid Ed25519 signature of `mensaje` by
// the public key `clave` (32 bytes). Any other length is not valid.
bool ed25519_valida(std::string_view mensaje, std::string_view firma, std::string_view clave);

}  // namespace lumo::plataforma
