// Decoding of the kernel network provider's UDP-send records, shared by the
// real session on Windows and the stand-in on Linux.
#include "plataforma/traza_red.hpp"

namespace lumo::plataforma {
namespace {

std::uint32_t le32(std::span<const std::byte> d, std::size_t en) {
  return std::to_integer<std::uint32_t>(d[en]) | std::to_integer<std::uint32_t>(d[en + 1]) << 8 |
         std::to_integer<std::uint32_t>(d[en + 2]) << 16 | std::to_integer<std::uint32_t>(d[en + 3]) << 24;
}

// An address as the record stores it (network order: first octet first).
std::uint32_t red32(std::span<const std::byte> d, std::size_t en) {
  return std::to_integer<std::uint32_t>(d[en]) << 24 | std::to_integer<std::uint32_t>(d[en + 1]) << 16 |
         std::to_integer<std::uint32_t>(d[en + 2]) << 8 | std::to_integer<std::uint32_t>(d[en + 3]);
}

void poner_le(std::span<std::byte> d, std::size_t en, std::uint64_t v, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) d[en + i] = static_cast<std::byte>(v >> (8 * i) & 0xff);
}

}  // namespace

std::optional<EnvioUdp> traza_red_decodificar(std::uint16_t id, std::span<const std::byte> datos) {
  if (id != TRAZA_RED_UDP_ENVIADO || datos.size() < 12) return std::nullopt;
  return EnvioUdp{le32(datos, 0), red32(datos, 8)};
}

std::array<std::byte, 28> traza_red_registro_udp(std::uint32_t pid, std::uint32_t destino, std::uint32_t bytes) {
  std::array<std::byte, 28> d{};
  poner_le(d, 0, pid, 4);
  poner_le(d, 4, bytes, 4);
  for (std::size_t i = 0; i < 4; ++i) d[8 + i] = static_cast<std::byte>(destino >> (24 - 8 * i) & 0xff);
  // saddr 0.0.0.0, dport 27015 and sport 50000 in network order, seqnum 0, connid 0.
  d[16] = std::byte{0x69};
  d[17] = std::byte{0x87};
  d[18] = std::byte{0xc3};
  d[19] = std::byte{0x50};
  return d;
}

}  // namespace lumo::plataforma
