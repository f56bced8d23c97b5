// The memory counters and ICMP / TCP timing of this machine (Linux here,
// Wine for the Windows build): real calls, loopback only.
#include <gtest/gtest.h>

#include <asio.hpp>

#include "plataforma/icmp.hpp"
#include "plataforma/memoria.hpp"

namespace lumo::plataforma {
namespace {

constexpr std::uint32_t LOOPBACK = 0x7f000001;

TEST(Memoria, EstadoFisicoCoherente) {
  const auto e = memoria_estado();
  ASSERT_TRUE(e);
  // 64 << 20 is 67108864 bytes, so a total given in kilobytes or pages would fall short on an
  // ordinary machine.
  EXPECT_GT(e->total, 64ull << 20);
  EXPECT_LE(e->disponible, e->total);
}

TEST(Memoria, ListasCoherentesConElTotal) {
  const auto l = memoria_listas();
  if (!l) GTEST_SKIP() << "Las listas de memoria no se pueden leer acá: Windows las da solo a un administrador y Wine no "
                        "implementa esa consulta.";
  const auto e = memoria_estado();
  ASSERT_TRUE(e);
  // The standby pages come as several counts, which are added up before they are compared with the
  // total.
  std::uint64_t espera = 0;
  for (auto n : l->espera) espera += n;
  // The lists count pages and the total counts bytes, hence the 4096 for each page.
  EXPECT_LE((l->paginas_cero + l->paginas_libres + espera) * 4096, e->total);
  EXPECT_GT(l->paginas_cero + l->paginas_libres, 0u);
}

TEST(Icmp, EcoAlLoopback) {
  if (!icmp_disponible())
    GTEST_SKIP() << "El sistema no deja abrir sockets ICMP (net.ipv4.ping_group_range no incluye este grupo y no "
                    "hay permiso para sockets crudos).";
  const auto r = icmp_eco(LOOPBACK, 64, 1000);
#ifdef _WIN32
  if (!r) GTEST_SKIP() << "IcmpSendEcho no recibió respuesta del loopback: Wine no pudo mandar el eco con este núcleo.";
#endif
  ASSERT_TRUE(r);
  EXPECT_EQ(r->tipo, Eco::Tipo::respuesta);
  EXPECT_EQ(r->direccion, LOOPBACK);
  // A loopback echo usually takes well under a millisecond, so the time has to be rounded up to 1
  // and not down to 0.
  EXPECT_GE(r->rtt_ms, 1u);
  EXPECT_LE(r->rtt_ms, 1000u);
}

TEST(Tcp, ConectarAUnPuertoQueEscuchaYAUnoCerrado) {
  asio::io_context io;
  // Port 0 lets the system pick a free port. No accept is needed, since the system completes the
  // connection for a listening socket.
  asio::ip::tcp::acceptor abierto(io, {asio::ip::make_address_v4("127.0.0.1"), 0});
  const auto puerto = abierto.local_endpoint().port();
  const auto ms = tcp_conectar(LOOPBACK, puerto, 1000);
  ASSERT_TRUE(ms);
  EXPECT_GE(*ms, 1u);
  EXPECT_LE(*ms, 1000u);

  // Borrows a port from the system and releases it when the block ends, so the connection below
  // goes to a number where this test no longer listens.
  std::uint16_t libre = 0;
  {
    asio::ip::tcp::acceptor cerrado(io, {asio::ip::make_address_v4("127.0.0.1"), 0});
    libre = cerrado.local_endpoint().port();
  }
  EXPECT_FALSE(tcp_conectar(LOOPBACK, libre, 1000));
}

}  // namespace
}  // namespace lumo::plataforma
