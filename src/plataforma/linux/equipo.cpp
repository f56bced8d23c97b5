// The hardware id on Linux: the simulated Windows' MachineGuid when its
// state holds one, else the machine's own id. $LUMO_RAIZ_EQUIPO moves the
// root the two files are read under (the tests' own folders).
#include <sodium.h>

#include <fstream>
#include <iterator>

#include "plataforma/entorno.hpp"
#include "plataforma/equipo.hpp"
#include "plataforma/registro_windows.hpp"

namespace lumo::plataforma {
namespace {

// A file that is not there or that this user may not read holds no id (the
// DMI UUID is readable only by root on most systems).
Resultado<std::optional<std::string>> archivo(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  if (!f) return std::optional<std::string>();
  std::string texto;
  texto.resize(4096);
  f.read(texto.data(), static_cast<std::streamsize>(texto.size()));
  texto.resize(static_cast<std::size_t>(f.gcount()));
  return std::optional<std::string>(std::move(texto));
}

}  // namespace

Resultado<std::string> id_equipo() {
  std::string raiz = "/";
  if (auto r = entorno_leer("LUMO_RAIZ_EQUIPO"); r && !r->empty()) raiz = *r + "/";
  const FuenteIdEquipo fuentes[] = {
      {"MachineGuid",
       []() -> Resultado<std::optional<std::string>> {
         return reg_leer_texto(Colmena::hklm, "SOFTWARE\\Microsoft\\Cryptography", "MachineGuid", 256);
       }},
      {"/etc/machine-id", [raiz] { return archivo(raiz + "etc/machine-id"); }},
      {"product_uuid", [raiz] { return archivo(raiz + "sys/class/dmi/id/product_uuid"); }},
  };
  return id_equipo_de(fuentes);
}

Resultado<std::array<std::uint8_t, 32>> hmac_sha256(std::string_view clave, std::string_view mensaje) {
  std::array<std::uint8_t, 32> mac{};
  if (sodium_init() < 0) return fallo("No se pudo iniciar la biblioteca de cifrado.");
  crypto_auth_hmacsha256_state estado;
  crypto_auth_hmacsha256_init(&estado, reinterpret_cast<const unsigned char*>(clave.data()), clave.size());
  crypto_auth_hmacsha256_update(&estado, reinterpret_cast<const unsigned char*>(mensaje.data()), mensaje.size());
  crypto_auth_hmacsha256_final(&estado, mac.data());
  return mac;
}

}  // namespace lumo::plataforma
