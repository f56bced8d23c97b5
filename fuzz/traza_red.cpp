// The network trace's record decoding: the first two bytes of the input are
// the event id (little-endian), the rest the record's user data. Agrees with
// a plain reading of the record's fields; depends only on the first 12
// bytes; the stand-in session's own records read back to what they carry.
#include <cstdint>
#include <span>

#include "comun/exigir.hpp"
#include "comun/traza_red_independiente.hpp"
#include "plataforma/traza_red.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  using lumo::plataforma::EnvioUdp;
  if (largo < 2) return 0;
  const std::uint16_t id = static_cast<std::uint16_t>(datos[0] | datos[1] << 8);
  const std::span<const std::byte> usuario(reinterpret_cast<const std::byte*>(datos + 2), largo - 2);
  const auto envio = lumo::plataforma::traza_red_decodificar(id, usuario);
  const auto otro = lumo::fuzz::udp_enviado(id, datos + 2, largo - 2);
  LUMO_EXIGIR(envio.has_value() == otro.has_value(), "decodifica los mismos registros que la lectura campo por campo");
  if (!envio) return 0;
  LUMO_EXIGIR(envio->pid == otro->first && envio->destino == otro->second, "el mismo proceso y el mismo destino");
  LUMO_EXIGIR(lumo::plataforma::traza_red_decodificar(id, usuario.first(12)) == envio,
              "solo cuentan los primeros 12 bytes");
  const auto propio = lumo::plataforma::traza_red_registro_udp(envio->pid, envio->destino);
  LUMO_EXIGIR(lumo::plataforma::traza_red_decodificar(42, propio) == envio,
              "un registro del reemplazo se lee como lo que lleva");
  return 0;
}
