// The timer resolution command over the platform's timer calls (the
// simulated machine on Linux, winmm under Wine).
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>

#include "ajustes/bloqueo.hpp"
#include "ajustes/timer.hpp"
#include "comun/estado_simulado.hpp"
#include "plataforma/temporizador.hpp"

namespace lumo {
namespace {

class Timer : public prueba::EstadoSimulado {};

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

// A tweak change may hold the tweaks' lock across a whole PowerShell run; the
// timer, answered on the window's thread, must not wait for it.
TEST_F(Timer, NoEsperaAUnCambioDeAjusteEnCurso) {
  std::optional<Resultado<GuardiaAjustes>> cambio(ajustes_bloqueo_tomar());
  ASSERT_TRUE(*cambio);
  auto respuesta = std::async(std::launch::async, [] { return ajustes_timer(1); });
  const auto listo = respuesta.wait_for(std::chrono::seconds(30));
  cambio.reset();  // a timer that waited for the lock can end now
  ASSERT_EQ(listo, std::future_status::ready);
  EXPECT_EQ(respuesta.get().value(), 1);
  EXPECT_EQ(ajustes_timer(0).value(), 0);
}

#ifndef _WIN32
// A failed call leaves the period as it was.
TEST_F(Timer, FallosDeWindowsNoCambianElPeriodo) {
  poner_estado({{"temporizador", {{"minimo", 2}}}});
  EXPECT_EQ(ajustes_timer(1).error(), TEXTO_TIMER_NO_ADMITE);
  EXPECT_EQ(ajustes_timer(std::nullopt).value(), 0);

  poner_estado(Json::object());
  ASSERT_EQ(ajustes_timer(1).value(), 1);
  // Windows no longer knows the request (timeEndPeriod fails).
  Json e = estado();
  e["temporizador"]["periodos"] = Json::array();
  poner_estado(e);
  EXPECT_EQ(ajustes_timer(0).error(), TEXTO_TIMER_NO_LIBERA);
  EXPECT_EQ(ajustes_timer_periodo(), 1u);
  e["temporizador"]["periodos"] = Json::array({1});
  poner_estado(e);
  EXPECT_EQ(ajustes_timer(0).value(), 0);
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
