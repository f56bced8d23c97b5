// A real folder tree under the disk root of the Linux stand-in, with symbolic
// links (the junctions of this machine), and the drive list through the
// simulated Windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "comun/carpeta_datos.hpp"
#include "disco/disco.hpp"
#include "plataforma/entorno.hpp"
#include "plataforma/rutas.hpp"

namespace lumo {
namespace {

namespace fs = std::filesystem;

class DiscoReal : public prueba::EnCarpetaDatos {
 protected:
  fs::path raiz;
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    raiz = carpeta / "discos";
    plataforma::entorno_poner("LUMO_DISCOS", plataforma::ruta_a_texto(raiz));
  }
  static void archivo(const fs::path& p, std::size_t bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << std::string(bytes, 'x');
  }
};

TEST_F(DiscoReal, UnArbolConEnlacesNoSaleDeSiMismo) {
  // D:\Juegos: a file, a game folder with a nested link to a large folder
  // outside, a link at the top level to the same folder and a link to a file.
  const fs::path juegos = raiz / "D" / "Juegos";
  const fs::path afuera = raiz / "D" / "Afuera";
  archivo(afuera / "grande.bin", 50000);
  archivo(juegos / "notas.txt", 100);
  archivo(juegos / "Juego" / "datos.pak", 3000);
  archivo(juegos / "Juego" / "niveles" / "uno.pak", 400);
  fs::create_directory_symlink(afuera, juegos / "Juego" / "enlace");
  fs::create_directory_symlink(afuera, juegos / "Atajo");
  fs::create_symlink(afuera / "grande.bin", juegos / "grande.lnk");
  fs::create_directories(juegos / "Vacia");

  auto r = tareas::esperar(disco_analizar("D:\\Juegos"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["padre"], "D:\\");
  EXPECT_EQ((*r)["total"], 3500u);
  ASSERT_EQ((*r)["elementos"].size(), 3u) << r->dump();
  EXPECT_EQ((*r)["elementos"][0],
            (Json{{"nombre", "Juego"}, {"ruta", "D:\\Juegos\\Juego"}, {"bytes", 3400}, {"carpeta", true}}));
  EXPECT_EQ((*r)["elementos"][1],
            (Json{{"nombre", "notas.txt"}, {"ruta", "D:\\Juegos\\notas.txt"}, {"bytes", 100}, {"carpeta", false}}));
  EXPECT_EQ((*r)["elementos"][2]["nombre"], "Vacia");

  // Lower-case drive letters and forward slashes reach the same folder.
  auto otra = tareas::esperar(disco_analizar("d:/Juegos/Juego"));
  ASSERT_TRUE(otra) << otra.error();
  EXPECT_EQ((*otra)["total"], 3400u);
}

TEST_F(DiscoReal, LosPuntosNoSalenDeLaUnidad) {
  archivo(raiz / "D" / "a" / "uno.bin", 10);
  archivo(raiz / "fuera.bin", 999);      // beside the drives, not on any
  archivo(carpeta / "secreto.bin", 77);  // outside the disk root
  for (const char* ruta : {"D:\\..\\..", "D:\\a\\..\\..\\..\\.", "D:\\.\\"}) {
    auto r = tareas::esperar(disco_analizar(ruta));
    ASSERT_TRUE(r) << ruta << ": " << r.error();
    EXPECT_EQ((*r)["total"], 10u) << ruta << " " << r->dump();
    ASSERT_EQ((*r)["elementos"].size(), 1u) << ruta;
    EXPECT_EQ((*r)["elementos"][0]["nombre"], "a");
  }
  auto a = tareas::esperar(disco_analizar("D:\\a\\..\\a"));
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ((*a)["total"], 10u);
}

TEST_F(DiscoReal, UnaCarpetaQueNoExisteDaElTextoDelSistema) {
  fs::create_directories(raiz / "C");
  auto r = tareas::esperar(disco_analizar("C:\\NoEsta"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No se pudo abrir C:\\NoEsta: No such file or directory");
  auto sin_unidad = tareas::esperar(disco_analizar("\\\\servidor\\compartida"));
  ASSERT_FALSE(sin_unidad);
  EXPECT_TRUE(sin_unidad.error().starts_with("No se pudo abrir \\\\servidor\\compartida: ")) << sin_unidad.error();
}

TEST_F(DiscoReal, LasUnidadesSonLasCarpetasDeLaRaiz) {
  auto vacio = tareas::esperar(discos_unidades());
  ASSERT_TRUE(vacio) << vacio.error();
  EXPECT_EQ(*vacio, Json::array()) << "no drive folder: still an array";

  fs::create_directories(raiz / "C");
  fs::create_directories(raiz / "D");
  fs::create_directories(raiz / "notas");  // not a drive
  archivo(raiz / "E", 10);                 // a file, not a drive
  auto r = tareas::esperar(discos_unidades());
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->size(), 2u) << r->dump();
  EXPECT_EQ((*r)[0]["letra"], "C:");
  EXPECT_EQ((*r)[1]["letra"], "D:");
  for (const auto& u : *r) {
    EXPECT_GT(u["total"].get<std::uint64_t>(), 0u);
    EXPECT_LE(u["libre"].get<std::uint64_t>(), u["total"].get<std::uint64_t>());
  }
}

}  // namespace
}  // namespace lumo
