// The kernel network provider's UDPv4-send record read plainly, field by
// field as the provider's manifest lays it out, for the fuzz targets.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace lumo::fuzz {

// (pid, destination in host order) of event 42 with at least the first
// three fields (PID, size, daddr); nothing otherwise.
inline std::optional<std::pair<std::uint32_t, std::uint32_t>> udp_enviado(unsigned id, const unsigned char* d,
                                                                          std::size_t n) {
  if (id != 42) return std::nullopt;
  const std::size_t campos[] = {4, 4, 4};  // PID, size, daddr
  std::size_t necesarios = 0;
  for (std::size_t c : campos) necesarios += c;
  if (n < necesarios) return std::nullopt;
  std::uint32_t pid = 0;
  for (int i = 3; i >= 0; --i) pid = pid * 256 + d[i];  // little-endian
  std::uint32_t destino = 0;
  for (int i = 8; i < 12; ++i) destino = destino * 256 + d[i];  // as on the wire
  return std::make_pair(pid, destino);
}

}  // namespace lumo::fuzz
