// Without administrator rights (a process of its own: the answer is cached).
#include <gtest/gtest.h>

#include "ajustes/aplicar.hpp"
#include "ajustes/catalogo.hpp"
#include "maquina.hpp"

namespace lumo {
namespace {

// Pins the order of the refusals when the simulated machine has no administrator rights. One test
// sends each tweak a bad and then a good value through ajuste_aplicar; the other calls
// ajustes_escribir_verificar directly, which answers with the registry's own text.
class Aislada_sin_admin : public prueba::Maquina {
 protected:
  void SetUp() override {
    Maquina::SetUp();
    maquina({{"admin", false}});
  }
};

TEST_F(Aislada_sin_admin, ElValorSeRevisaAntesQueLosPermisos) {
  LUMO_SOLO_AISLADA("sin_admin");
  struct Caso {
    const char* id;
    const char* bueno;
  } casos[] = {{"hags", "1"},       {"foreground", "5"}, {"menus", "default"}, {"vrr", "1"},
               {"windowed", "1"},   {"fullscreen", "1"}, {"sleep", "1"},       {"audio", "1"},
               {"mouse", "1"},      {"sticky", "0"},     {"sysmain", "0"},     {"indexing", "0"},
               {"compression", "0"}, {"desktop", "1"}};
  for (const auto& c : casos) {
    // With the right missing too, "99" still gets the value text, so the value is checked first.
    // Audio names no endpoint, yet its good value gets the administrator text.
    auto malo = ajuste_aplicar({c.id, "99", std::nullopt, std::nullopt});
    ASSERT_FALSE(malo);
    EXPECT_EQ(malo.error(), "Valor no permitido.") << c.id;
    auto bueno = ajuste_aplicar({c.id, c.bueno, std::nullopt, std::nullopt});
    ASSERT_FALSE(bueno);
    EXPECT_EQ(bueno.error(), "Abrí la aplicación como administrador.") << c.id;
  }
  EXPECT_TRUE(historial_listar().empty());
}

TEST_F(Aislada_sin_admin, WindowsRechazaEscribirEnHklm) {
  LUMO_SOLO_AISLADA("sin_admin");
  auto r = ajustes_escribir_verificar("hags", {{"existe", true}, {"valor", 1}, {"tipo", "DWord"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Requested registry access is not allowed.");
  // The same payload passes here, so the refusal above depends on the tweak's target.
  EXPECT_TRUE(ajustes_escribir_verificar("gamemode", {{"existe", true}, {"valor", 1}, {"tipo", "DWord"}}));
}

}  // namespace
}  // namespace lumo
