// The platform pieces of the tracking on both targets: the decoding of the
// network provider's records and the echo channel, on loopback only.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "plataforma/icmp.hpp"
#include "plataforma/traza_red.hpp"

namespace lumo {
namespace {

using plataforma::EnvioUdp;

constexpr std::uint32_t ip(unsigned a, unsigned b, unsigned c, unsigned d) { return a << 24 | b << 16 | c << 8 | d; }

std::vector<std::byte> bytes(std::initializer_list<int> v) {
  std::vector<std::byte> r;
  for (int x : v) r.push_back(static_cast<std::byte>(x));
  return r;
}

TEST(TrazaRed, RegistroDeEnvioUdp) {
  // A UDPv4 send record: PID 0x0000ABCD, 1200 bytes, to 155.133.246.10 from
  // 192.168.0.2, ports 27015 and 50000.
  const auto grabado = bytes({0xcd, 0xab, 0x00, 0x00, 0xb0, 0x04, 0x00, 0x00, 155, 133, 246, 10, 192, 168, 0, 2,
                              0x69, 0x87, 0xc3, 0x50, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(plataforma::traza_red_decodificar(42, grabado), (EnvioUdp{0xabcd, ip(155, 133, 246, 10)}));
  // The stand-in lays its records out the same way (its source address is 0).
  auto esperado = grabado;
  std::fill(esperado.begin() + 12, esperado.begin() + 16, std::byte{0});
  const auto propio = plataforma::traza_red_registro_udp(0xabcd, ip(155, 133, 246, 10), 1200);
  EXPECT_EQ(std::vector<std::byte>(propio.begin(), propio.end()), esperado);
}

TEST(TrazaRed, OtrosEventosYDatosCortos) {
  const auto doce = bytes({1, 0, 0, 0, 0, 0, 0, 0, 8, 8, 4, 4});
  struct Caso {
    std::uint16_t id;
    std::vector<std::byte> datos;
    std::optional<EnvioUdp> envio;
  };
  for (const Caso& c : std::vector<Caso>{
           {42, doce, EnvioUdp{1, ip(8, 8, 4, 4)}},                       // exactly 12 bytes
           {42, std::vector<std::byte>(doce.begin(), doce.end() - 1), {}},  // 11
           {42, {}, {}},
           {43, doce, {}},  // received, not sent
           {58, doce, {}},  // UDPv6 send
           {10, doce, {}},  // TCP
           {0, doce, {}},
       })
    EXPECT_EQ(plataforma::traza_red_decodificar(c.id, c.datos), c.envio) << c.id << "/" << c.datos.size();
}

TEST(CanalIcmp, EcoEnLoopback) {
  auto canal = plataforma::CanalIcmp::abrir();
  if (!canal) GTEST_SKIP() << "este equipo no deja mandar ICMP: " << canal.error();
  // The channel stays usable across echoes, as the ping thread uses it.
  for (int i = 0; i < 3; ++i) {
    const auto rtt = canal->eco(ip(127, 0, 0, 1), 1000);
    ASSERT_TRUE(rtt) << "echo " << i;
    EXPECT_GE(*rtt, 1u);
    EXPECT_LT(*rtt, 1000u);
  }
}

}  // namespace
}  // namespace lumo
