// Mouse acceleration and sticky keys through SystemParametersInfoW: the
// simulated machine on Linux, the real call under Wine.
#include <gtest/gtest.h>

#include <vector>

#include "comun/estado_simulado.hpp"
#include "ajustes_input/input.hpp"
#include "plataforma/entrada.hpp"

namespace lumo {
namespace {

// Exercises the reading and writing of the two input preferences below the tweak commands. Bad
// backups must fail with their own texts; good ones go through off, on and restore, each followed
// by a new reading. The checks compare with the values found at the start, not with fixed ones, so
// they also hold on a real system under Wine.
class Entrada : public prueba::EstadoSimulado {};

struct CasoRespaldo {
  const char* id;
  Json respaldo;
  const char* error;
};

// A hand-edited backup fails before any system call.
TEST_F(Entrada, RespaldoInvalidoNoLlegaAWindows) {
  // A list that is missing or does not have three elements fails as a whole, while a wrong element
  // is named by its role. Numbers are not converted: 6.5, "10" and true are all refused.
  // 4294967296 is 2^32, one more than 32 bits can hold.
  const CasoRespaldo casos[] = {
      {"mouse", {{"datos", {6, 10}}}, "Respaldo del mouse inválido."},
      {"mouse", {{"datos", {6, 10, 1, 0}}}, "Respaldo del mouse inválido."},
      {"mouse", {{"valor", 1}}, "Respaldo del mouse inválido."},
      {"mouse", {{"datos", {6.5, 10, 1}}}, "Umbral inválido"},
      {"mouse", {{"datos", {6, "10", 1}}}, "Umbral inválido"},
      {"mouse", {{"datos", {6, 10, true}}}, "Aceleración inválida"},
      {"sticky", {{"flags", -1}}, "Respaldo de teclado inválido."},
      {"sticky", {{"flags", "510"}}, "Respaldo de teclado inválido."},
      {"sticky", {{"flags", 4294967296}}, "Respaldo de teclado inválido."},
      {"sticky", Json::array(), "Respaldo de teclado inválido."},
      {"teclado", {{"flags", 510}}, "Preferencia de entrada desconocida."},
  };
  for (const auto& c : casos)
    for (auto modo : {ModoInput::apagar, ModoInput::restaurar})
      EXPECT_EQ(ajustes_input_aplicar(c.id, c.respaldo, modo).error(), c.error) << c.id << " " << c.respaldo.dump();
  // Ids are case-sensitive.
  EXPECT_EQ(ajustes_input_leer("Mouse").error(), "Preferencia de entrada desconocida.");
}

// Switch off, switch on and restore, reading back each time. Wine does not
// implement SPI_SETSTICKYKEYS, so under Wine only the mouse makes the trip;
// the sticky-keys write is covered on the simulated machine.
TEST_F(Entrada, IdaYVueltaDeLasPreferencias) {
#ifdef _WIN32
  const std::vector<const char*> ids = {"mouse"};
#else
  const std::vector<const char*> ids = {"mouse", "sticky"};
#endif
  for (const char* id : ids) {
    auto antes = ajustes_input_leer(id);
    ASSERT_TRUE(antes) << antes.error();
    ASSERT_EQ((*antes)["existe"], true);
    for (auto modo : {ModoInput::apagar, ModoInput::encender}) {
      // Both modes start from the first reading, so the values they must keep come from there and
      // not from the previous step.
      auto r = ajustes_input_aplicar(id, *antes, modo);
      ASSERT_TRUE(r) << id << ": " << r.error();
      auto ahora = ajustes_input_leer(id);
      ASSERT_TRUE(ahora);
      EXPECT_EQ((*ahora)["valor"], static_cast<int>(modo)) << id;
      if (std::string(id) == "mouse") {
        EXPECT_EQ((*ahora)["datos"][0], (*antes)["datos"][0]);
        EXPECT_EQ((*ahora)["datos"][1], (*antes)["datos"][1]);
      } else {
        // Setting bit 4 on both sides takes the shortcut out of the comparison: 506 | 4 and 510 |
        // 4 are both 510. A change in another bit still fails.
        EXPECT_EQ((*ahora)["flags"].get<std::uint32_t>() | 4u, (*antes)["flags"].get<std::uint32_t>() | 4u);
      }
    }
    auto vuelta = ajustes_input_aplicar(id, *antes, ModoInput::restaurar);
    ASSERT_TRUE(vuelta) << id << ": " << vuelta.error();
    EXPECT_EQ(ajustes_input_leer(id).value(), *antes);
  }
}

TEST_F(Entrada, LecturaDelAtajoDeTeclasEspeciales) {
  auto r = ajustes_input_leer("sticky");
  ASSERT_TRUE(r) << r.error();
  const auto flags = (*r)["flags"].get<std::uint32_t>();
  EXPECT_EQ(*r, (Json{{"existe", true}, {"valor", (flags & 4u) ? 1 : 0}, {"flags", flags}}));
}

TEST_F(Entrada, TamanoEquivocadoFallaConElTextoDeWindows) {
  // The size of 4 does not cover the two-field structure, so the call must fail. The error has to
  // be longer than the fixed prefix, which shows that a system description follows it.
  plataforma::TeclasEspeciales t{4, 0};
  auto r = ajustes_input_spi(plataforma::SPI_LEER_TECLAS_ESPECIALES, 4, &t, 0);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with(TEXTO_INPUT_SPI)) << r.error();
  EXPECT_GT(r.error().size(), TEXTO_INPUT_SPI.size());
}

}  // namespace
}  // namespace lumo
