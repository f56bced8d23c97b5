// The display calls under Wine: the listing never fails and is consistent;
// a device that does not exist is reported as unplugged.
#include <gtest/gtest.h>

#include "revision/pantallas.hpp"

namespace lumo {
namespace {

TEST(PantallasWin32, ListadoCoherente) {
  const Json l = revision_listar_pantallas();
  ASSERT_TRUE(l.is_array());
  for (const auto& p : l) {
    EXPECT_TRUE(p["dispositivo"].get<std::string>().starts_with("\\\\.\\")) << p.dump();
    EXPECT_GE(p["hzMax"].get<std::uint32_t>(), p["hz"].get<std::uint32_t>()) << p.dump();
    EXPECT_GT(p["ancho"].get<std::uint32_t>(), 0u);
    EXPECT_TRUE(p["principal"].is_boolean());
    EXPECT_TRUE(p["monitor"].is_string());
  }
}

TEST(PantallasWin32, DispositivoQueNoExiste) {
  auto r = revision_cambiar_frecuencia("\\\\.\\DISPLAY97", 60);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Esa pantalla ya no está conectada.");
}

}  // namespace
}  // namespace lumo
