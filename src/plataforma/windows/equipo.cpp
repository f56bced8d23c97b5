// The hardware id on Windows: MachineGuid under
// HKLM\SOFTWARE\Microsoft\Cryptography, read with RegGetValueW.
#include <gcrypt.h>

#include <algorithm>

#include "plataforma/equipo.hpp"
#include "plataforma/registro_windows.hpp"
#include "plataforma/windows/cifrado.hpp"

namespace lumo::plataforma {

Resultado<std::string> id_equipo() {
  // Each source pairs a name with a reader, and id_equipo_de does the choosing. Windows has a
  // single source.
  const FuenteIdEquipo fuentes[] = {
      {"MachineGuid",
       []() -> Resultado<std::optional<std::string>> {
         return reg_leer_texto(Colmena::hklm, "SOFTWARE\\Microsoft\\Cryptography", "MachineGuid", 256);
       }},
  };
  return id_equipo_de(fuentes);
}

// Computes the HMAC of mensaje under clave. The library must be started before any other libgcrypt
// call.
Resultado<std::array<std::uint8_t, 32>> hmac_sha256(std::string_view clave, std::string_view mensaje) {
  if (!win::iniciar_gcrypt()) return fallo("No se pudo iniciar la biblioteca de cifrado.");
  gcry_md_hd_t h = nullptr;
  if (gcry_md_open(&h, GCRY_MD_SHA256, GCRY_MD_FLAG_HMAC) != 0) return fallo("No se pudo calcular el identificador.");
  std::array<std::uint8_t, 32> mac{};
  // The key has to be set before the message is written.
  bool ok = gcry_md_setkey(h, clave.data(), clave.size()) == 0;
  if (ok) {
    gcry_md_write(h, mensaje.data(), mensaje.size());
    const unsigned char* r = gcry_md_read(h, GCRY_MD_SHA256);
    ok = r != nullptr;
    // r points into memory owned by the handle, so the 32 bytes are copied before gcry_md_close
    // frees it.
    if (ok) std::copy(r, r + mac.size(), mac.begin());
  }
  gcry_md_close(h);
  if (!ok) return fallo("No se pudo calcular el identificador.");
  return mac;
}

}  // namespace lumo::plataforma
