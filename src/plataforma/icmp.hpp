// ICMP echo and the time of a TCP connection, for the connection test, the
// latency figures and whatever else measures the way to a server.
//
// Addresses are IPv4 in host order, the first octet in the high byte
// (1.2.3.4 is 0x01020304).
//
// Windows: IcmpCreateFile / IcmpSendEcho (32 zero data bytes, the TTL in the
// IP options, an 88-byte reply buffer), Winsock for TCP.
// Linux: an ICMP datagram socket (net.ipv4.ping_group_range must allow our
// group), else a raw ICMP socket (root), and the time exceeded notices read
// from the socket; a non-blocking connect for TCP.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "plataforma/resultado.hpp"

namespace lumo::plataforma {

struct Eco {
  enum class Tipo { respuesta, tiempo_excedido };
  Tipo tipo;
  std::uint32_t direccion;  // who answered: the destination, or the hop where the TTL ran out
  std::uint32_t rtt_ms;     // whole milliseconds, at least 1
};

// One echo with that TTL; nothing when no answer came in time, when the
// answer was of another kind (unreachable, ...) or when no echo can be sent.
std::optional<Eco> icmp_eco(std::uint32_t direccion, std::uint8_t ttl, std::uint32_t plazo_ms);

// Whether this machine lets the program send echoes at all.
bool icmp_disponible();

// A channel for a series of echoes (the game server's ping every two
// seconds): the ICMP handle or socket is opened once and closed when the
// channel is destroyed. One thread at a time uses a channel.
class CanalIcmp {
 public:
  // Failure: the system's description (no ICMP for this program).
  [[nodiscard]] static Resultado<CanalIcmp> abrir();
  CanalIcmp(CanalIcmp&&) noexcept;
  CanalIcmp& operator=(CanalIcmp&&) noexcept;
  CanalIcmp(const CanalIcmp&) = delete;
  CanalIcmp& operator=(const CanalIcmp&) = delete;
  ~CanalIcmp();

  // One echo of 32 zero bytes with the system's TTL and no IP options: the
  // round trip in whole milliseconds (at least 1) when the destination
  // answered with success, nothing on a time-out or any other answer.
  std::optional<std::uint32_t> eco(std::uint32_t direccion, std::uint32_t plazo_ms);

  struct Datos;

 private:
  explicit CanalIcmp(std::unique_ptr<Datos> d);
  std::unique_ptr<Datos> d_;
};

// Opens a TCP connection and closes it at once: the milliseconds it took
// (nearest whole, at least 1), or nothing when it failed or timed out.
std::optional<std::uint32_t> tcp_conectar(std::uint32_t direccion, std::uint16_t puerto, std::uint32_t plazo_ms);

}  // namespace lumo::plataforma
