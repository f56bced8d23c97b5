// The schedule of the program's periodic background threads.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "plataforma/periodico.hpp"

namespace lumo::plataforma {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// A fake sleep that records what the thread asked for and stops it on the
// fourth sleep: first wait, pass, wait, pass, wait, pass, stop.
TEST(Periodico, PrimeraEsperaYLuegoCadaIntervalo) {
  for (const Programa p : {Programa{120s, 1800s}, Programa{50ms, 50ms}, Programa{8s, 2s}}) {
    std::vector<milliseconds> pedidos;
    int pasadas = 0;
    periodico_correr(
        p,
        [&](milliseconds d) {
          pedidos.push_back(d);
          return pedidos.size() < 4;
        },
        [&] { ++pasadas; });
    EXPECT_EQ(pedidos, (std::vector<milliseconds>{p.primera, p.entre, p.entre, p.entre}));
    EXPECT_EQ(pasadas, 3);
  }
}

TEST(Periodico, UnaPasadaQueLanzaNoTerminaElHilo) {
  int suenos = 0, pasadas = 0;
  periodico_correr(
      Programa{5s, 5s}, [&](milliseconds) { return ++suenos < 3; },
      [&] {
        ++pasadas;
        throw std::runtime_error("falla");
      });
  EXPECT_EQ(pasadas, 2);
}

TEST(Periodico, ElSuenoRealTerminaAlDetener) {
  auto dormir = dormir_real();
  // periodicos_detener() wakes every sleeper for good; the wait of an hour
  // ends at once.
  periodicos_detener();
  EXPECT_FALSE(dormir(std::chrono::hours(1)));
}

}  // namespace
}  // namespace lumo::plataforma
