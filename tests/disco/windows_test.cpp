// The Win32 folder listing and volume queries, under Wine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "comun/carpeta_datos.hpp"
#include "disco/disco.hpp"
#include "plataforma/rutas.hpp"

namespace lumo {
namespace {

namespace fs = std::filesystem;

// Checks the folder analysis against a tree the test writes itself, so it can demand exact byte
// counts, and the volume list against whatever drives the system has, where only plausible values
// can be demanded.
TEST(DiscoWin32, AnalizaUnaCarpetaDeVerdad) {
  prueba::CarpetaDatos c;
  const fs::path r = c.carpeta / "arbol";
  fs::create_directories(r / "sub" / "mas");
  std::ofstream(r / "a.bin", std::ios::binary) << std::string(700, 'a');
  std::ofstream(r / "sub" / "b.bin", std::ios::binary) << std::string(300, 'b');
  std::ofstream(r / "sub" / "mas" / "c.bin", std::ios::binary) << std::string(20, 'c');
  const std::string ruta = plataforma::ruta_a_texto(r);
  auto a = tareas::esperar(disco_analizar(ruta));
  ASSERT_TRUE(a) << a.error();
  // A folder counts everything below it: sub is 300 + 20 = 320, and with the 700 bytes of a.bin
  // the total is 1020.
  EXPECT_EQ((*a)["total"], 1020u);
  ASSERT_EQ((*a)["elementos"].size(), 2u);
  EXPECT_EQ((*a)["elementos"][0]["nombre"], "a.bin");
  EXPECT_EQ((*a)["elementos"][1]["bytes"], 320u);
  EXPECT_EQ((*a)["elementos"][1]["ruta"], ruta + "\\sub");

  auto falta = tareas::esperar(disco_analizar(ruta + "\\no-esta"));
  ASSERT_FALSE(falta);
  EXPECT_TRUE(falta.error().starts_with("No se pudo abrir " + ruta + "\\no-esta: ")) << falta.error();
}

TEST(DiscoWin32, LosVolumenesFijosTienenTamano) {
  const auto v = plataforma::volumenes_fijos();
  ASSERT_FALSE(v.empty()) << "Wine's C: is a fixed drive";
  for (const auto& u : v) {
    // A drive letter and a colon with no backslash, as in "C:". The size check is fatal because
    // the next line reads index 1.
    ASSERT_EQ(u.letra.size(), 2u);
    EXPECT_EQ(u.letra[1], ':');
    EXPECT_GT(u.total, 0u);
    EXPECT_LE(u.libre, u.total);
  }
}

}  // namespace
}  // namespace lumo
