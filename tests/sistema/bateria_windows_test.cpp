// The battery driver query under Wine: it answers (a battery with both
// capacities, or nothing) without failing, and the command always answers.
#include <gtest/gtest.h>

#include "comun/carpeta_datos.hpp"
#include "sistema/informacion.hpp"

namespace lumo {
namespace {

TEST(BateriaWin32, LaConsultaAlDriverNoFalla) {
  const auto b = plataforma::bateria_listar();
  if (b) {
    EXPECT_GT(b->diseno, 0u);
    EXPECT_GT(b->actual, 0u);
  }
  const Json j = bateria_json(plataforma::DatosBateria{"F", "M", "LION", 10, 9, 1, true});
  EXPECT_EQ(j, (Json{{"hay", true}, {"fabricante", "F"}, {"modelo", "M"}, {"quimica", "LION"}, {"diseno", 10},
                     {"actual", 9}, {"ciclos", 1}, {"relativa", true}}));
}

}  // namespace
}  // namespace lumo
