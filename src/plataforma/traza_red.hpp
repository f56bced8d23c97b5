// The real-time trace of the UDP datagrams that processes send over IPv4,
// which the game-server detection tallies per destination.
//
// Windows: an event-trace session named "OmbrevaleLumoRed" in real-time
// mode with the kernel network provider (Microsoft-Windows-Kernel-Network,
// level 4, keyword 0x10 = IPv4) and a consumer thread in ProcessTrace.
// Needs administrator rights; without them the session does not start.
// Linux: nothing traces another process's datagrams without privileges, so
// the session plays the senders scripted in the simulated Windows' state
// (area "trazaRed"), each turned into the event record Windows would deliver
// and read by the same decoder:
//   "trazaRed": [ {"pid": 4321, "destino": "155.133.246.10", "cadaMs": 10},
//                 {"id": 42, "datos": "<hex of the user data>", "cadaMs": 50} ]
// A session on a machine whose "admin" is false does not start either.
//
// Addresses are IPv4 in host order, the first octet in the high byte.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "plataforma/resultado.hpp"

namespace lumo::plataforma {

inline constexpr std::string_view TRAZA_RED_SESION = "OmbrevaleLumoRed";
// Event id of "UDP datagram sent over IPv4" in the kernel network provider.
inline constexpr std::uint16_t TRAZA_RED_UDP_ENVIADO = 42;

struct EnvioUdp {
  std::uint32_t pid = 0;
  std::uint32_t destino = 0;
  friend bool operator==(const EnvioUdp&, const EnvioUdp&) = default;
};

// One event record of the provider: only id 42 with at least 12 bytes of
// user data counts. The process id is the little-endian u32 at offset 0, the
// destination the address at offset 8, stored as on the wire (first octet
// first).
std::optional<EnvioUdp> traza_red_decodificar(std::uint16_t id, std::span<const std::byte> datos);

// The user data of such a record as Windows lays it out (pid, size, daddr,
// saddr, dport, sport, seqnum, connid: 28 bytes, little-endian), for the
// stand-in session and the tests.
std::array<std::byte, 28> traza_red_registro_udp(std::uint32_t pid, std::uint32_t destino, std::uint32_t bytes = 64);

// Called on the consumer thread for every decoded datagram.
using AlEnviarUdp = std::function<void(const EnvioUdp&)>;

// Ends a session of the same name left over by an earlier run, starts the
// session and its consumer thread. The failure text says why it could not
// start (no rights, provider not enabled ...); nothing then runs.
[[nodiscard]] Resultado<void> traza_red_iniciar(AlEnviarUdp al_enviar);
// Stops the session by its name and waits for the consumer thread to end;
// harmless when nothing runs. After it returns no callback is running or
// will run.
void traza_red_parar();

}  // namespace lumo::plataforma
