// The timer resolution command over the platform's timer calls (the
// simulated machine on Linux, winmm under Wine).
#include <gtest/gtest.h>

#include "ajustes/timer.hpp"
#include "entorno.hpp"
#include "plataforma/temporizador.hpp"

namespace lumo {
namespace {

class Timer : public prueba::Maquina {};

TEST_F(Timer, PideUnaVezYSueltaLoQueTiene) {
  ASSERT_EQ(ajustes_timer(0).value(), 0);  // nothing held: answers 0 and calls nothing
  EXPECT_EQ(ajustes_timer(std::nullopt).value(), 0);
  EXPECT_EQ(ajustes_timer(1).value(), 1);
  EXPECT_EQ(ajustes_timer(1).value(), 1);
  EXPECT_EQ(ajustes_timer(std::nullopt).value(), 1);
  EXPECT_EQ(ajustes_timer_periodo(), 1u);
  EXPECT_EQ(ajustes_timer(2).error(), TEXTO_TIMER_NO_PERMITIDO);
  EXPECT_EQ(ajustes_timer_periodo(), 1u);
  EXPECT_EQ(ajustes_timer(0).value(), 0);
  EXPECT_EQ(ajustes_timer_periodo(), 0u);
#ifndef _WIN32
  // One timeBeginPeriod for the two requests, one timeEndPeriod, nothing held.
  const Json t = estado()["temporizador"];
  EXPECT_EQ(t["pedidos"], 1);
  EXPECT_EQ(t["soltados"], 1);
  EXPECT_EQ(t["periodos"], Json::array());
#endif
}

#ifndef _WIN32
TEST_F(Timer, WindowsQueNoAdmiteUnMilisegundo) {
  poner_estado({{"temporizador", {{"minimo", 2}}}});
  EXPECT_EQ(ajustes_timer(1).error(), TEXTO_TIMER_NO_ADMITE);
  EXPECT_EQ(ajustes_timer(std::nullopt).value(), 0);
}
#endif

// The calls themselves (winmm under Wine).
TEST_F(Timer, PedirYSoltarElPeriodo) {
  EXPECT_EQ(plataforma::temporizador_pedir(1), plataforma::TEMPORIZADOR_OK);
  EXPECT_EQ(plataforma::temporizador_soltar(1), plataforma::TEMPORIZADOR_OK);
  EXPECT_EQ(plataforma::temporizador_pedir(0), plataforma::TEMPORIZADOR_NO_PUEDE);
}

}  // namespace
}  // namespace lumo
