// The tweaks' lock: released on every normal path, broken for good when its
// holder leaves by an exception; and the timer never waits for it.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>

#include "ajustes/bloqueo.hpp"
#include "ajustes/catalogo.hpp"
#include "ajustes/deshacer.hpp"
#include "ajustes/aplicar.hpp"
#include "ajustes/timer.hpp"
#include "aislada.hpp"
#include "comun/carpeta_datos.hpp"

namespace lumo {
namespace {

TEST(Bloqueo, SeSueltaAlSalir) {
  if (ajustes_bloqueo_roto()) GTEST_SKIP() << "otro proceso de prueba rompió el cerrojo";
  { auto g = ajustes_bloqueo_tomar(); ASSERT_TRUE(g); }
  auto otra = std::async(std::launch::async, [] { return ajustes_bloqueo_tomar().has_value(); });
  ASSERT_EQ(otra.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_TRUE(otra.get());
  EXPECT_FALSE(ajustes_bloqueo_roto());
}

// The timer has its own lock: while a tweak change holds the tweaks' lock
// (across a PowerShell run), the window's thread still gets the timer state.
TEST(Bloqueo, ElTemporizadorNoEspera) {
  auto g = ajustes_bloqueo_tomar();
  if (!g) GTEST_SKIP() << g.error();
  auto timer = std::async(std::launch::async, [] { return ajustes_timer(std::nullopt); });
  ASSERT_EQ(timer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  auto r = timer.get();
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->is_number());
}

class Aislada_bloqueo_roto : public prueba::EnCarpetaDatos {};

TEST_F(Aislada_bloqueo_roto, UnaExcepcionDentroLoRompe) {
  LUMO_SOLO_AISLADA("bloqueo_roto");
  try {
    auto g = ajustes_bloqueo_tomar();
    ASSERT_TRUE(g);
    throw std::runtime_error("falla a mitad de un cambio");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(ajustes_bloqueo_roto());
  const std::string roto = "poisoned lock: another task failed inside";
  auto w = ajustes_escribir_verificar("hags", {{"existe", true}, {"valor", 1}, {"tipo", "DWord"}});
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error(), roto);
  auto a = ajuste_aplicar({"hags", "1", std::nullopt, std::nullopt});
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error(), roto);
  auto d = ajustes_deshacer({{"tipo", "ajustes"}, {"spec", *ajustes_spec("hags")}, {"previo", {{"existe", false}}}});
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error(), roto);
  // An unknown id is refused before the lock is even taken.
  auto u = ajustes_escribir_verificar("nada", {{"existe", false}});
  ASSERT_FALSE(u);
  EXPECT_EQ(u.error(), "Ajuste automático no reconocido.");
}

}  // namespace
}  // namespace lumo
