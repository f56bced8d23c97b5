// Keys and beeps of the simulated Windows.
#include <gtest/gtest.h>

#include "../entorno.hpp"
#include "plataforma/linux/windows_simulado.hpp"
#include "plataforma/teclado.hpp"

namespace lumo::prueba {
namespace {

using Teclado = EntornoPlataforma;

// A failed ASSERT here only leaves this helper. The test is marked as failed but goes on.
void poner(const Json& estado) {
  auto r = simulado::guardar(estado);
  ASSERT_TRUE(r) << r.error();
}

// ASSERT can't be used in a function that returns a value, so a failed load is noted and an empty
// object returned, which callers can still index.
Json leer_estado() {
  auto e = simulado::cargar();
  EXPECT_TRUE(e);
  return e ? *e : Json::object();
}

TEST_F(Teclado, TeclasAbajoSegunElEstado) {
  EXPECT_EQ(plataforma::tecla_estado(plataforma::VK_F9_TECLA), 0) << "no area: every key up";
  poner({{"teclas", {plataforma::VK_F9_TECLA, plataforma::VK_TAB_TECLA}}});
  // 0x8000 is the high bit of the 16-bit key state, which Windows sets while a key is down.
  EXPECT_EQ(plataforma::tecla_estado(plataforma::VK_F9_TECLA), 0x8000);
  EXPECT_TRUE(plataforma::tecla_abajo(plataforma::VK_TAB_TECLA));
  EXPECT_FALSE(plataforma::tecla_abajo(plataforma::VK_INICIO_TECLA));
  poner({{"teclas", "F9"}});
  EXPECT_FALSE(plataforma::tecla_abajo(plataforma::VK_F9_TECLA)) << "a malformed area holds no key";
}

TEST_F(Teclado, PitidosQuedanAnotados) {
  ASSERT_TRUE(plataforma::pitido(880, 160));
  ASSERT_TRUE(plataforma::pitido(660, 160));
  // Declared with auto to make a copy: the state it comes from is a temporary that ends with this
  // statement.
  auto p = leer_estado()["pitidos"];
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0]["hz"], 880);
  EXPECT_EQ(p[0]["ms"], 160);
  EXPECT_EQ(p[1]["hz"], 660);
  // With the two before, 122 beeps are made, so the oldest 22 fall out, the 880 and 660 ones among
  // them.
  for (int i = 0; i < 120; ++i) ASSERT_TRUE(plataforma::pitido(440, 10));
  p = leer_estado()["pitidos"];
  EXPECT_EQ(p.size(), 100u) << "the newest 100 are kept";
  EXPECT_EQ(p.back()["hz"], 440);
}

TEST_F(Teclado, PitidosQueFallan) {
  EXPECT_FALSE(plataforma::pitido(20, 160)) << "below Beep's range";
  EXPECT_FALSE(plataforma::pitido(40000, 160)) << "above it";
  poner({{"pitidoFalla", true}});
  auto r = plataforma::pitido(880, 160);
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().empty());
  // A beep that fails leaves no entry, not even an empty list.
  EXPECT_FALSE(leer_estado().contains("pitidos"));
}

}  // namespace
}  // namespace lumo::prueba
